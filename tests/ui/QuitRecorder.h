#pragma once
// Records the main window's quit requests, with their exit codes, instead of ending the test run,
// for as long as it lives.
#include "ui/CFloatWnd.h"

#include <QList>

class QuitRecorder {
public:
    QList<int> codes;
    QuitRecorder() : m_previous(CFloatWnd::SetQuitFunction([this](int code) { codes << code; })) {}
    ~QuitRecorder() { CFloatWnd::SetQuitFunction(m_previous); }
    QuitRecorder(const QuitRecorder&) = delete;
    QuitRecorder& operator=(const QuitRecorder&) = delete;

private:
    CFloatWnd::QuitFunction m_previous;
};
