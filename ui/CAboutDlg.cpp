#include "ui/CAboutDlg.h"

#include "res/resource.h"
#include "ui/CHoverButton.h"
#include "ui/DialogUnits.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>

namespace {

constexpr QSize kDialogSizeDu(242, 155);

} // namespace

QUrl CAboutDlg::MakerSiteUrl() {
    return QUrl(QStringLiteral("https://luchuan.example.net/proxylist/"));
}

QUrl CAboutDlg::AuthorSiteUrl() {
    return QUrl(QStringLiteral("https://tarnwick.example.org/"));
}

QString CAboutDlg::AuthorMailAddress() {
    return QStringLiteral("author@tarnwick.example.org");
}

QString CAboutDlg::IntroductionText() {
    return tr("    塔恩维克是一个免费的小工具，能让您快速、方便地切换代理服务器。它会自动从鹭川网站(%1)"
              "下载并更新您的代理列表；您也可以把网页上的代理直接拖到程序的窗口上，或者从文本文件导入。"
              "来源多了，随时都有快速的代理可用。")
        .arg(MakerSiteUrl().toString());
}

QString CAboutDlg::AuthorText() {
    return tr("    本软件由塔恩维克的开发者编写。欢迎访问作者的网站，也欢迎来信交流(%1  %2)。")
        .arg(AuthorSiteUrl().toString(), AuthorMailAddress());
}

CAboutDlg::CAboutDlg(QWidget* parent) : CSkinDialog(parent) {
    const QFont font = DialogFont();
    setFont(font);
    setWindowTitle(tr("关于“塔恩维克”"));
    setFixedSize(DialogUnitsToPixels(font, kDialogSizeDu));

    auto place = [&font](QWidget* widget, const QRect& dialogUnits) {
        widget->setGeometry(DialogUnitsToPixels(font, dialogUnits));
    };
    auto* group = new QGroupBox(tr("软件简介"), this);
    place(group, QRect(5, 5, 160, 140));
    // The introduction shows its text as typed (an ampersand is no mnemonic).
    auto* introduction = new QLabel(IntroductionText(), this);
    introduction->setTextFormat(Qt::PlainText);
    introduction->setWordWrap(true);
    introduction->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(introduction, QRect(10, 20, 150, 74));
    auto* author = new QLabel(AuthorText(), this);
    author->setTextFormat(Qt::PlainText);
    author->setWordWrap(true);
    author->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(author, QRect(10, 95, 150, 40));

    struct Button {
        int id;
        const char* text; // marked in the context "CAboutDlg"
        QRect dialogUnits;
        void (CAboutDlg::*handler)();
    };
    const Button buttons[] = {{IDC_BUTTON_OK, QT_TRANSLATE_NOOP("CAboutDlg", "关闭窗口"),
                               QRect(175, 125, 60, 18), &CAboutDlg::accept},
                              {IDC_ABOUT_MAKER_SITE, QT_TRANSLATE_NOOP("CAboutDlg", "鹭川网站"),
                               QRect(175, 10, 60, 18), &CAboutDlg::OnMakerSite},
                              {IDC_ABOUT_AUTHOR_SITE, QT_TRANSLATE_NOOP("CAboutDlg", "作者网站"),
                               QRect(175, 35, 60, 18), &CAboutDlg::OnAuthorSite}};
    for (const Button& b : buttons) {
        auto* button = new CHoverButton(tr(b.text), this);
        button->setObjectName(QStringLiteral("control%1").arg(b.id));
        place(button, b.dialogUnits);
        connect(button, &QPushButton::clicked, this, b.handler);
        m_controls.insert(b.id, button);
    }
}

QWidget* CAboutDlg::Control(int id) const {
    return m_controls.value(id);
}

void CAboutDlg::OnMakerSite() {
    // Whether a browser opened it is not looked at: with none, nothing is shown.
    QDesktopServices::openUrl(MakerSiteUrl());
}

void CAboutDlg::OnAuthorSite() {
    QDesktopServices::openUrl(AuthorSiteUrl());
}
