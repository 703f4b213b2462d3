// Builds a location file ("wry.dll") for the program from a CSV list of address ranges:
//   tarnwick-mklocation ranges.csv wry.dll
// Each CSV line is "start,end,region,area" (UTF-8, dotted IPv4 addresses, the end inclusive);
// blank lines and lines starting with "#" are skipped. "-" reads the list from standard input.
#include "proxy/LocationFileBuilder.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "tarnwick-mklocation: %s\n", message.toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: tarnwick-mklocation RANGES.csv OUTPUT\n");
        return 2;
    }
    QFile input;
    const bool opened = args[1] == QLatin1String("-")
                            ? input.open(stdin, QIODevice::ReadOnly)
                            : (input.setFileName(args[1]), input.open(QIODevice::ReadOnly));
    if (!opened)
        return fail(QStringLiteral("cannot read %1: %2").arg(args[1], input.errorString()));
    const QString text = QString::fromUtf8(input.readAll());

    QList<LocationRange> ranges;
    QString error;
    QByteArray file;
    if (!ParseLocationCsv(text, ranges, error) || !BuildLocationFile(ranges, file, error))
        return fail(error);

    QSaveFile output(args[2]);
    if (!output.open(QIODevice::WriteOnly) || output.write(file) != file.size() || !output.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(args[2], output.errorString()));
    std::printf("%lld ranges written to %s\n", static_cast<long long>(ranges.size()), qPrintable(args[2]));
    return 0;
}
