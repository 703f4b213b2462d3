#pragma once
// A property of a fuzz target: when it does not hold, the target says which and aborts, so that
// libFuzzer keeps the input that broke it.
#include "util/MessageBox.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

inline void FuzzRequire(bool holds, const char* property, const QString& detail = {}) {
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n%s\n", property, detail.toUtf8().constData());
    std::abort();
}

// The program's message boxes, answered with OK and counted, so that a target can check what the
// program said and how often.
inline int& MessageBoxesShown() {
    static int count = 0;
    return count;
}
inline void CountMessageBoxes() {
    SetMessageBoxHandler([](const QString&, const QString&, unsigned) {
        ++MessageBoxesShown();
        return int(IDOK);
    });
}
