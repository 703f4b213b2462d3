#pragma once
// The data of one verify job that the worker and the scheduler share: the result codes of a site
// probe, one destination site of a job and what its probe recorded.
#include <QString>

// Result of probing one destination site through the proxy under test.
enum VerifyResultCode : int {
    VR_NOT_VERIFIED = 0,         // not probed (the job ended before this site)
    VR_NO_HANDLE = 1,            // the session, connection or request could not be created
    VR_UNSUPPORTED = 2,          // this scheme cannot be probed through this type of proxy
    VR_BAD_URL = 3,              // the site URL does not parse
    VR_CONNECT_FAILED = 4,       // connecting, sending or reading failed (ends the job early)
    VR_PROTOCOL_UNAVAILABLE = 5, // set by no probe; has a text of its own in the evaluation
    VR_SEND_FAILED = 6,          // set by no probe (a failed send is code 4); has a text
    VR_BAD_PASSWORD = 7,         // the FTP server refused the user or password
    VR_MISMATCH = 8,             // the page arrived but lacks the verify string
    VR_OK = 9,                   // the page contains the verify string, or the FTP login succeeded
    VR_CERT_UNTRUSTED = 10,      // an https:// site's certificate is not trusted: the proxy (or
                                 // something behind it) answered for the site and can read the page
};

constexpr int kMaxJobSites = 5; // sites per job; later ones are dropped
constexpr int kNoSlot = 99999;  // the slot of a job that belongs to no scheduler slot
constexpr double kUnmeasuredSeconds = 50.0;

// One destination site of a job.
struct VerifySite {
    QString url;          // exactly as configured, with an optional user:password@ before the host
    QString verifyString; // text the page must contain (http:// and https:// sites only)
};

// What a job recorded for one of its sites: the result code 0..10 and the time of a success.
struct SiteOutcome {
    int result = VR_NOT_VERIFIED;
    double seconds = kUnmeasuredSeconds; // time of the probe; 50.0 until measured
};
