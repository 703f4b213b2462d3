#include "ui/TrayIcon.h"

#include "res/ResIcons.h"
#include "res/StringTable.h"
#include "res/resource.h"

#include <QCursor>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {}

TrayIcon::~TrayIcon() {
    delete m_icon;
}

void TrayIcon::Add() {
    if (m_icon)
        return;
    m_icon = new QSystemTrayIcon(this);
    m_icon->setToolTip(LoadResString(IDS_APP_TITLE));
    SetImage(IDR_MAINFRAME);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            OnTrayNotify(WM_LBUTTONDBLCLK);
        else if (reason == QSystemTrayIcon::Context)
            OnTrayNotify(WM_RBUTTONDOWN);
    });
    // Where the desktop has no tray the icon simply does not appear.
    m_icon->show();
}

void TrayIcon::Remove() {
    m_alternateShown = false;
    if (!m_icon)
        return;
    m_icon->hide();
    delete m_icon;
    m_icon = nullptr;
    m_iconId = 0;
}

void TrayIcon::SetImage(int iconId) {
    m_iconId = iconId;
    if (m_icon)
        m_icon->setIcon(LoadResIcon(iconId));
}

void TrayIcon::BlinkStep(bool verifying) {
    if (m_alternateShown) {
        m_alternateShown = false;
        SetImage(IDR_MAINFRAME);
    } else if (verifying) {
        m_alternateShown = true;
        SetImage(IDI_TRAY_ALTERNATE);
    }
}

void TrayIcon::OnTrayNotify(int mouseMessage) {
    if (mouseMessage == WM_LBUTTONDBLCLK)
        Q_EMIT managerRequested();
    else if (mouseMessage == WM_RBUTTONDOWN)
        Q_EMIT mainMenuRequested(QCursor::pos());
}
