#include "common/FreshRegistry.h"
#include "common/TestRegistry.h"
#include "skin/FrameImage.h"

#include "app/ProgramState.h"
#include "res/resource.h"
#include "ui/CAboutDlg.h"
#include "ui/CDownloadProgressDlg.h"
#include "ui/CDownloadSettingsDlg.h"
#include "ui/CFramedEdit.h"
#include "ui/CHoverButton.h"
#include "ui/CProxyManagerDlg.h"
#include "ui/CRunSettingsDlg.h"
#include "ui/CSkinDialog.h"
#include "ui/CVerifySettingsDlg.h"
#include "ui/CVerifySiteDlg.h"

#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using testsupport::Pixel;
using testsupport::RenderedWidget;

namespace {

// One of the program's dialogs with the way to find its controls by number.
struct Subject {
    CSkinDialog* dialog = nullptr;
    std::function<QWidget*(int)> control;
};

template <typename Dialog> Subject subject(Dialog& dialog) {
    return {&dialog, [&dialog](int id) { return dialog.Control(id); }};
}

// The dialog's own controls, not those of the dialogs it owns.
template <typename Control> QList<Control*> ownControls(QWidget& dialog) {
    QList<Control*> own;
    for (Control* control : dialog.findChildren<Control*>())
        if (control->window() == &dialog)
            own.append(control);
    return own;
}

QString describe(QRgb colour) {
    return QStringLiteral("(%1, %2, %3)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

} // namespace

// Every dialog of the program wears the one painted frame and the drawn controls.
class TestDialogFrames : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;
    std::unique_ptr<ProgramState> m_state;
    std::unique_ptr<CProxyManagerDlg> m_manager;
    std::unique_ptr<CAboutDlg> m_about;
    std::unique_ptr<CVerifySiteDlg> m_site;

    Subject find(const QString& name) {
        if (name == QLatin1String("manager"))
            return subject(*m_manager);
        if (name == QLatin1String("download settings"))
            return subject(m_manager->DownloadSettingsDlg());
        if (name == QLatin1String("download progress"))
            return subject(m_manager->DownloadProgressDlg());
        if (name == QLatin1String("about"))
            return subject(*m_about);
        if (name == QLatin1String("verify settings"))
            return subject(m_manager->VerifySettingsDlg());
        if (name == QLatin1String("verify site"))
            return subject(*m_site);
        return subject(m_manager->RunSettingsDlg());
    }

private Q_SLOTS:
    void init() {
        m_registry = std::make_unique<testsupport::FreshRegistry>();
        m_state = std::make_unique<ProgramState>();
        m_manager = std::make_unique<CProxyManagerDlg>(*m_state);
        QVERIFY(m_manager->Create());
        m_about = std::make_unique<CAboutDlg>(m_manager.get());
        m_site = std::make_unique<CVerifySiteDlg>(m_manager.get());
    }
    void cleanup() {
        m_site.reset();
        m_about.reset();
        m_manager.reset();
        m_state.reset();
        m_registry.reset();
    }

    void eachDialog_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("framedEdits");
        QTest::newRow("102") << "manager" << QList<int>{IDC_PROXY_EDIT};
        QTest::newRow("133") << "download settings" << QList<int>{IDC_DL_INTERVAL};
        QTest::newRow("134") << "download progress" << QList<int>{};
        QTest::newRow("135") << "about" << QList<int>{};
        QTest::newRow("137") << "verify settings" << QList<int>{};
        QTest::newRow("139") << "verify site"
                             << QList<int>{IDC_SITE_URL, IDC_SITE_USER, IDC_SITE_PASSWORD,
                                           IDC_SITE_VERIFY_STRING};
        QTest::newRow("140") << "run settings" << QList<int>{};
    }
    // Shown, the dialog is frameless and painted: the rings run all round it uncovered, the band
    // holds the title in white and only the close glyph; every control lies in the client area;
    // every push button is a drawn one; the framed edit fields are the ones the dialog names.
    void eachDialog() {
        QFETCH(QString, name);
        QFETCH(QList<int>, framedEdits);
        const Subject s = find(name);
        CSkinDialog& dlg = *s.dialog;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(dlg.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!dlg.HasMinimizeBox() && !dlg.HasMaximizeBox());
        QVERIFY(!dlg.windowTitle().isEmpty());

        const QImage image = RenderedWidget(dlg);
        const int w = dlg.width(), h = dlg.height();
        const SkinFrame frame = dlg.Frame();
        const auto expect = [&](int x, int y, QRgb colour) {
            QVERIFY2(Pixel(image, x, y) == colour, qPrintable(QStringLiteral("pixel (%1, %2) is %3, not %4")
                                                                  .arg(x)
                                                                  .arg(y)
                                                                  .arg(describe(Pixel(image, x, y)))
                                                                  .arg(describe(colour))));
        };
        for (int x = 0; x < w; ++x) {
            expect(x, 0, SkinFrame::kCaptionBlue);
            expect(x, h - 1, SkinFrame::kCaptionBlue);
            if (x >= 2 && x < w - 2)
                expect(x, h - 3, SkinFrame::kLightBlue);
        }
        for (int y = frame.Top(); y < h - 2; ++y) {
            expect(1, y, SkinFrame::kCaptionBlue);
            expect(2, y, SkinFrame::kLightBlue);
            expect(w - 3, y, SkinFrame::kLightBlue);
        }
        expect(w - 18, 9, SkinFrame::kGlyphBlue);  // the close glyph
        expect(w - 54, 17, SkinFrame::kWhite);     // no minimize glyph
        expect(w - 36, 9, SkinFrame::kWhite);      // no maximize glyph
        expect(w - 4, 3, SkinFrame::kCaptionBlue); // the corner pixel
        int titlePixels = 0;
        const QRect clip = frame.TitleClip();
        for (int y = clip.top(); y <= clip.bottom(); ++y)
            for (int x = clip.left(); x <= clip.right(); ++x)
                titlePixels += Pixel(image, x, y) == SkinFrame::kWhite;
        QVERIFY2(titlePixels > 20, "no title in the band");

        const QRect client = frame.ClientRect();
        const QList<QWidget*> controls = dlg.ClientArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QVERIFY(!controls.isEmpty());
        for (QWidget* control : controls) {
            if (control->isHidden())
                continue;
            const QRect placed(control->mapTo(&dlg, QPoint(0, 0)), control->size());
            QVERIFY2(client.contains(placed), qPrintable(control->objectName()));
        }
        QCOMPARE(dlg.ClientArea()->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(dlg.ClientArea()->palette().color(QPalette::Base), QColor(Qt::white));

        for (QPushButton* button : ownControls<QPushButton>(dlg))
            QVERIFY2(qobject_cast<CHoverButton*>(button), qPrintable(button->text()));
        QCOMPARE(ownControls<CFramedEdit>(dlg).size(), framedEdits.size());
        for (int id : framedEdits)
            QVERIFY2(qobject_cast<CFramedEdit*>(s.control(id)), qPrintable(QString::number(id)));
    }
};
TARNWICK_TEST(TestDialogFrames)

#include "tst_dialogframes.moc"
