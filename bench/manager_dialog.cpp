// Speed and memory of the manager dialog with 100,000 rows: showing it, scrolling to the end, a
// click on a column header and selecting every row, each measured until the list has been painted
// again. Runs offscreen unless a display is chosen with QT_QPA_PLATFORM.
#include "common/ProcessUsage.h"

#include "app/ProgramState.h"
#include "res/resource.h"
#include "ui/CProxyManagerDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRows = 100000;
constexpr double kLimitMs = 200.0;
constexpr double kMemoryLimitMb = 120.0;

double milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

QString line(int i) {
    static const char* types[] = {"", "@HTTP", "@SOCKS5", "@HTTPS"};
    return QStringLiteral("%1.%2.%3.%4:%5%6 ;北京市 电信")
        .arg(1 + (i * 7) % 223)
        .arg((i >> 8) & 0xFF)
        .arg(i & 0xFF)
        .arg(i % 250)
        .arg(80 + i % 7)
        .arg(QLatin1String(types[i % 4]));
}

// Until what the user sees has been drawn: pending events, then a paint of the list.
void painted(QTableView* view) {
    QCoreApplication::processEvents();
    view->viewport()->repaint();
}

struct Figures {
    double show = 0, scroll = 0, sort = 0, selectAll = 0;
    double memoryMb = 0;
};

Figures measure() {
    Figures f;
    const qint64 before = testsupport::ResidentKiB();
    ProgramState state;
    CProxyManagerDlg dlg(state);
    dlg.Create();
    for (int i = 0; i < kRows; ++i)
        state.Model().AddProxy(line(i), i % 10 == 0);
    state.Model().UpdateStatusText();
    QCoreApplication::processEvents();
    auto* view = qobject_cast<QTableView*>(dlg.Control(IDC_PROXY_LIST));

    f.show = milliseconds([&] {
        dlg.show();
        if (!QTest::qWaitForWindowExposed(&dlg))
            std::printf("the dialog was not shown\n");
        painted(view);
    });
    f.scroll = milliseconds([&] {
        view->scrollToBottom();
        painted(view);
    });
    QHeaderView* header = view->horizontalHeader();
    f.sort = milliseconds([&] {
        const QPoint centre(header->sectionViewportPosition(0) + 20, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
        painted(view);
    });
    f.selectAll = milliseconds([&] {
        view->setFocus();
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        painted(view);
    });
    if (state.Model().SelectedRows().size() != kRows || state.Model().SortState(0) != 1)
        std::printf("the dialog did not do what was asked\n");
    f.memoryMb = double(testsupport::ResidentKiB() - before) / 1024.0;
    dlg.hide();
    return f;
}

void row(const char* what, double ms) {
    std::printf("  %-40s %8.1f ms   %s (limit %.0f ms)\n", what, ms, ms < kLimitMs ? "ok" : "TOO SLOW",
                kLimitMs);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_DIRS", dir.filePath(QStringLiteral("none")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The best of three dialogs, so that one slow run does not distort the figures; memory is the
    // first dialog's, before anything was freed and reused.
    Figures f = measure();
    const double memory = f.memoryMb;
    for (int run = 0; run < 2; ++run) {
        const Figures again = measure();
        f.show = std::min(f.show, again.show);
        f.scroll = std::min(f.scroll, again.scroll);
        f.sort = std::min(f.sort, again.sort);
        f.selectAll = std::min(f.selectAll, again.selectAll);
    }
    std::printf("manager dialog with %d rows (best of three)\n", kRows);
    row("show the dialog", f.show);
    row("scroll to the end", f.scroll);
    row("header click: sort by address", f.sort);
    row("select all rows (Ctrl+A)", f.selectAll);
    std::printf("  %-40s %8.1f MB   %s (limit %.0f MB)\n", "memory of the dialog with its rows", memory,
                memory < kMemoryLimitMb ? "ok" : "TOO MUCH", kMemoryLimitMb);
    return 0;
}
