#include "ui/QtMessageBoxHandler.h"

#include "util/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <utility>

namespace {

QMessageBox::Icon iconFor(unsigned flags) {
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int showBox(const QString& text, const QString& caption, unsigned flags) {
    QMessageBox box(iconFor(flags), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    const std::pair<QMessageBox::StandardButton, const char*> labels[] = {
        {QMessageBox::Ok, QT_TRANSLATE_NOOP("QtMessageBoxHandler", "确定")},
        {QMessageBox::Cancel, QT_TRANSLATE_NOOP("QtMessageBoxHandler", "取消")},
        {QMessageBox::Yes, QT_TRANSLATE_NOOP("QtMessageBoxHandler", "是")},
        {QMessageBox::No, QT_TRANSLATE_NOOP("QtMessageBoxHandler", "否")}};
    for (const auto& [which, label] : labels)
        if (QAbstractButton* button = box.button(which))
            button->setText(QCoreApplication::translate("QtMessageBoxHandler", label));
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

} // namespace

void InstallQtMessageBoxHandler() {
    SetMessageBoxHandler(showBox);
}
