#pragma once
// The about dialog (template IDD_ABOUT): what the program is, who made it, and buttons that open the
// proxy-list website and the author's website in the browser. Short-lived and modal.
#include "ui/CSkinDialog.h"

#include <QHash>
#include <QUrl>

class CAboutDlg : public CSkinDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // The two addresses the buttons open, and the author's mail address.
    static QUrl MakerSiteUrl();
    static QUrl AuthorSiteUrl();
    static QString AuthorMailAddress();
    // The two paragraphs of the "软件简介" box.
    static QString IntroductionText();
    static QString AuthorText();

    // The control with dialog number `id` (IDC_BUTTON_OK, IDC_ABOUT_MAKER_SITE, IDC_ABOUT_AUTHOR_SITE);
    // null for any other.
    QWidget* Control(int id) const;

    // IDC_ABOUT_MAKER_SITE and IDC_ABOUT_AUTHOR_SITE: the address goes to the desktop's browser;
    // the dialog stays open.
    void OnMakerSite();
    void OnAuthorSite();

private:
    QHash<int, QWidget*> m_controls;
};
