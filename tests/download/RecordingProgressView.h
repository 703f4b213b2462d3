/*
 * Keeps the calls in one log that shows their order across kinds, with texts and positions also
 * stored as bare values for direct checks.
 */
#pragma once
// A progress view that writes down every call, in order, for the download tests.
#include "download/IDownloadProgressView.h"

#include <QStringList>

#include <functional>

class RecordingProgressView : public IDownloadProgressView {
public:
    void SetControlText(int controlId, const QString& text) override {
        log.append(QStringLiteral("text %1: %2").arg(controlId).arg(text));
        texts.append(text);
    }
    void SetProgressPosition(int controlId, int position) override {
        log.append(QStringLiteral("position %1: %2").arg(controlId).arg(position));
        positions.append(position);
    }
    void CloseProgressDialog() override {
        log.append(QStringLiteral("close"));
        // The hook is optional and runs after the close is logged, so it can already see that
        // entry.
        if (onClose)
            onClose();
    }

    QStringList log;
    QStringList texts;
    QList<int> positions;
    std::function<void()> onClose;
};
