#pragma once
// The program's icon in the desktop's tray (ID_TRAY_ICON): IDR_MAINFRAME with the tip
// IDS_APP_TITLE and the proxy in use, alternating with IDI_TRAY_ALTERNATE on the IDT_TRAY_BLINK ticks while a
// verification runs. Its callback (WM_TRAY_NOTIFY) turns a double click (a StatusNotifierItem
// host's activation) into a request for the manager and a right click into a request for the main
// menu at the pointer; the owner decides
// when the icon is there and what the requests do.
#include <QObject>
#include <QPoint>

class QSystemTrayIcon;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Adds the icon (IDR_MAINFRAME, ToolTip()) unless it is there; nothing is said when the
    // desktop has no tray (on Wayland no icon is made then).
    void Add();
    // Deletes the icon, added or not; the blink starts over with the next verification.
    void Remove();
    // One IDT_TRAY_BLINK tick: back to IDR_MAINFRAME after an IDI_TRAY_ALTERNATE tick, else
    // IDI_TRAY_ALTERNATE while `verifying`. So the icon is IDR_MAINFRAME again at most one tick
    // after a verification.
    void BlinkStep(bool verifying);
    // The tip names the proxy in use: "塔恩维克", then "正在使用代理：X" or "不使用代理".
    void SetProxyInUse(const QString& proxy);
    QString ToolTip() const;
    // A balloon from the icon, where there is one.
    void ShowMessage(const QString& summary, const QString& body);
    // The tray callback: WM_LBUTTONDBLCLK asks for the manager, WM_RBUTTONDOWN for the main menu
    // at the pointer; every other mouse message is ignored.
    void OnTrayNotify(int mouseMessage);

    // True when the session bus has a StatusNotifierItem watcher with a host registered: Qt's
    // tray icon is then an item on the bus rather than an X11 tray window.
    static bool StatusNotifierHostPresent();

    // The icon on the tray; null while there is none.
    QSystemTrayIcon* Icon() const { return m_icon; }
    // The icon shown (IDR_MAINFRAME or IDI_TRAY_ALTERNATE); 0 before the first is set.
    int IconId() const { return m_iconId; }

Q_SIGNALS:
    void managerRequested();
    void mainMenuRequested(const QPoint& globalPosition);

private:
    void SetImage(int iconId);

    QSystemTrayIcon* m_icon = nullptr;
    int m_iconId = 0;
    QString m_proxyInUse;
    bool m_alternateShown = false;
};
