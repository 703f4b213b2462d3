#pragma once
// The window of the list download job: hidden between jobs, shown for a download the user asked
// for, centred over the manager. It shows "正在连接服务器..." when it appears, then the job's progress line
// after every block, with a thin bar under the text: its position when the length of the list is known, a
// busy bar while it is not. The transfer runs off the user interface thread, so the program keeps reacting;
// Enter, Escape and the close box hide the window, and the job goes on and ends as usual.
#include "download/IDownloadProgressView.h"
#include "ui/CSkinDialog.h"
#include "ui/DialogTemplate.h"

class ListDownloader;
class QLabel;
class QProgressBar;

class CDownloadProgressDlg : public CSkinDialog, public IDownloadProgressView {
    Q_OBJECT
public:
    explicit CDownloadProgressDlg(ListDownloader& downloader, QWidget* parent = nullptr);
    ~CDownloadProgressDlg() override;

    // Makes the text and the bar and becomes the job's view (once; stays hidden). From then on a
    // download the user asks for shows the window centred over its owner.
    bool Create();

    static const QList<DialogTemplate::Item>& Template();
    static QSize TemplateSize();           // in dialog units
    static QRect ProgressBarDialogUnits(); // the bar under the text
    QWidget* Control(int id) const;
    // Every control of the template, in its order (the bar is none of them).
    const QList<QWidget*>& TemplateWidgets() const { return m_template.Widgets(); }
    QLabel* ProgressText() const;
    QProgressBar* ProgressBar() const { return m_bar; }

    // IDownloadProgressView
    void SetControlText(int controlId, const QString& text) override;
    void SetProgressPosition(int controlId, int position) override;
    void CloseProgressDialog() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ListDownloader& m_downloader;
    DialogTemplate m_template;
    QProgressBar* m_bar = nullptr;
    bool m_created = false;
};
