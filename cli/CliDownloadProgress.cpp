#include "cli/CliDownloadProgress.h"

#include "cli/CliOutput.h"

#include <cstdio>

namespace cli {

void CliDownloadProgress::SetControlText(int, const QString& text) {
    if (!CliOutput::StderrIsTerminal() || CliOutput::IsQuiet())
        return;
    std::fputs(("\r\033[K" + text.toUtf8()).constData(), stderr);
    std::fflush(stderr);
    m_shown = true;
}

void CliDownloadProgress::CloseProgressDialog() {
    if (!m_shown)
        return;
    std::fputs("\n", stderr);
    std::fflush(stderr);
    m_shown = false;
}

} // namespace cli
