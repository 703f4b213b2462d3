#pragma once
// The verification counters that the list's status line shows while a run is going on.
// The verify scheduler implements it.
class IVerifyCounters {
public:
    virtual ~IVerifyCounters() = default;
    virtual int runningJobs() const = 0;
    virtual int verifiedCount() const = 0;
    virtual int availableCount() const = 0;
    virtual int remainingCount() const = 0;
};
