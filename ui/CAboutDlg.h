#pragma once
// The about dialog (template 135): what the program is, who made it, and buttons that open the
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

    // The control with dialog number `id` (1, 1018, 1019); null for any other.
    QWidget* Control(int id) const;

    // Buttons 1018 and 1019: the address goes to the desktop's browser; the dialog stays open.
    void OnMakerSite();
    void OnAuthorSite();

private:
    QHash<int, QWidget*> m_controls;
};
