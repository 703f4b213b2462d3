#pragma once
// What the floating window's list holds after it has read the system proxy at start, checked the
// same way wherever a test starts the window.
#include "proxy/ProxyListModel.h"

#include <QString>
#include <QTest>

namespace testsupport {

// An empty entry: the list stays empty. Otherwise the list holds that one entry, ticked.
inline void VerifyStartEntry(const ProxyListModel& model, const QString& entry) {
    if (entry.isEmpty()) {
        QCOMPARE(model.Count(), 0);
        return;
    }
    QCOMPARE(model.Count(), 1);
    QCOMPARE(model.GetProxyText(0, false), entry);
    QVERIFY(model.IsChecked(0));
}

} // namespace testsupport
