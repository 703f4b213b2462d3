#pragma once
// The progress of a list download on standard error: the job's text line, rewritten in place on a
// terminal and not shown otherwise (nor with --quiet).
#include "download/IDownloadProgressView.h"

namespace cli {

class CliDownloadProgress : public IDownloadProgressView {
public:
    void SetControlText(int controlId, const QString& text) override;
    void SetProgressPosition(int, int) override {}
    void CloseProgressDialog() override;

private:
    bool m_shown = false;
};

} // namespace cli
