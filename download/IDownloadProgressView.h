#pragma once
// What a download job needs of the window that shows it: the text and progress controls, and
// closing the window when the job ends. The download progress dialog implements it; tests record
// the calls. Every call arrives on the thread that owns the job.
#include <QString>

class IDownloadProgressView {
public:
    virtual ~IDownloadProgressView() = default;

    // Sets the text of control `controlId` and shows it at once.
    virtual void SetControlText(int controlId, const QString& text) = 0;
    // Sets the position (0..100) of the progress bar `controlId`.
    virtual void SetProgressPosition(int controlId, int position) = 0;
    // Closes the window as a dialog with result 1, which hides it; it stays created for the next job.
    virtual void CloseProgressDialog() = 0;
};
