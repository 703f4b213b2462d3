// Another program for the drag and drop tests: a small window that starts a drag as soon as the
// left button is pressed in it, offering either plain text (the second argument, with "\n" for line
// breaks) or a file. Prints "ready <window id>" once shown and "done <action>" after each drag.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    DragSource(bool file, QString payload) : m_file(file), m_payload(std::move(payload)) {
        setWindowTitle(QStringLiteral("drag source"));
        setGeometry(420, 420, 160, 100);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        auto* mime = new QMimeData;
        if (m_file)
            mime->setUrls({QUrl::fromLocalFile(m_payload)});
        else
            mime->setText(m_payload);
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        std::printf("done %d\n", static_cast<int>(action));
        std::fflush(stdout);
    }

private:
    bool m_file;
    QString m_payload;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool file = args.value(1) == QLatin1String("file");
    QString payload = args.value(2);
    payload.replace(QLatin1String("\\n"), QLatin1String("\n"));
    DragSource source(file, payload);
    source.show();
    std::printf("ready 0x%llx\n", static_cast<unsigned long long>(source.winId()));
    std::fflush(stdout);
    return app.exec();
}
