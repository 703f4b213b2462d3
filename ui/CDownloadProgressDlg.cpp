#include "ui/CDownloadProgressDlg.h"

#include "download/ListDownloader.h"
#include "res/StringTable.h"
#include "res/resource.h"
#include "ui/DialogUnits.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>

namespace {

using Kind = DialogTemplate::Kind;

} // namespace

const QList<DialogTemplate::Item>& CDownloadProgressDlg::Template() {
    static const QList<DialogTemplate::Item> controls = {
        {IDC_DL_PROGRESS_TEXT,
         Kind::Static,
         QT_TRANSLATE_NOOP("CDownloadProgressDlg", "正在连接服务器..."),
         {8, 10, 225, 10}},
    };
    return controls;
}

QSize CDownloadProgressDlg::TemplateSize() {
    return {242, 29};
}

QRect CDownloadProgressDlg::ProgressBarDialogUnits() {
    return {8, 22, 225, 3};
}

CDownloadProgressDlg::CDownloadProgressDlg(ListDownloader& downloader, QWidget* parent)
    : CSkinDialog(parent), m_downloader(downloader) {}

CDownloadProgressDlg::~CDownloadProgressDlg() {
    if (m_created)
        m_downloader.Job().SetView(nullptr);
}

bool CDownloadProgressDlg::Create() {
    if (m_created)
        return true;
    m_created = true;
    setModal(false);
    m_template.Build(*this, staticMetaObject.className(), tr("正在从指定站点下载代理列表(请耐心等待)"),
                     TemplateSize(), Template());
    QLabel* text = ProgressText();
    text->setAlignment(Qt::AlignCenter);
    text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("control%1").arg(IDC_DL_PROGRESS_BAR));
    m_bar->setTextVisible(false);
    m_bar->setGeometry(DialogUnitsToPixels(font(), ProgressBarDialogUnits()));
    m_bar->setRange(0, 0);
    m_downloader.Job().SetView(this);
    connect(&m_downloader, &ListDownloader::interactiveDownloadStarting, this,
            [this] { ShowCentred(*this); });
    return true;
}

QWidget* CDownloadProgressDlg::Control(int id) const {
    return id == IDC_DL_PROGRESS_BAR ? m_bar : m_template.Control(id);
}

QLabel* CDownloadProgressDlg::ProgressText() const {
    return m_template.ControlAs<QLabel>(IDC_DL_PROGRESS_TEXT);
}

void CDownloadProgressDlg::SetControlText(int controlId, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(Control(controlId))) {
        label->setText(text);
        label->repaint();
    }
}

void CDownloadProgressDlg::SetProgressPosition(int controlId, int position) {
    if (controlId != IDC_DL_PROGRESS_BAR || !m_bar)
        return;
    if (m_bar->maximum() == 0)
        m_bar->setRange(0, 100); // the length is known: from busy to a position
    m_bar->setValue(qBound(0, position, 100));
}

void CDownloadProgressDlg::CloseProgressDialog() {
    done(1);
}

void CDownloadProgressDlg::showEvent(QShowEvent* event) {
    CSkinDialog::showEvent(event);
    if (event->spontaneous())
        return;
    ProgressText()->setText(LoadResString(IDS_CONNECTING));
    m_bar->setRange(0, 0);
    m_bar->reset();
}

void CDownloadProgressDlg::keyPressEvent(QKeyEvent* event) {
    // The window has no buttons: Enter hides it as Escape does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        reject();
        return;
    }
    CSkinDialog::keyPressEvent(event);
}
