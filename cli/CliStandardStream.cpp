#include "cli/CliStandardStream.h"

#include "cli/CliOutput.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace cli {

CliStandardStream::CliStandardStream(Direction direction)
    : m_direction(direction),
      m_path(m_dir.filePath(direction == Direction::Input ? QStringLiteral("stdin")
                                                          : QStringLiteral("stdout"))) {
    m_previous = SetMessageBoxHandler([this](const QString& text, const QString& caption, unsigned flags) {
        QString named = text;
        named.replace(m_path, ShownName());
        return m_previous ? m_previous(named, caption, flags) : int(IDOK);
    });
}

CliStandardStream::~CliStandardStream() {
    SetMessageBoxHandler(std::move(m_previous));
}

QString CliStandardStream::ShownName() const {
    return m_direction == Direction::Input ? QCoreApplication::translate("CliStandardStream", "标准输入")
                                           : QCoreApplication::translate("CliStandardStream", "标准输出");
}

bool CliStandardStream::ReadStandardInput() {
    QFile in;
    QFile copy(m_path);
    if (!m_dir.isValid() || !in.open(stdin, QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)) {
        CliOutput::Error(QCoreApplication::translate("CliStandardStream", "无法读取标准输入"));
        return false;
    }
    char block[65536];
    for (;;) {
        const qint64 got = in.read(block, sizeof block);
        if (got < 0) {
            CliOutput::Error(QCoreApplication::translate("CliStandardStream", "无法读取标准输入"));
            return false;
        }
        if (got == 0)
            break;
        if (copy.write(block, got) != got) {
            CliOutput::Error(
                QCoreApplication::translate("CliStandardStream", "无法读取标准输入：临时文件写入失败"));
            return false;
        }
    }
    return copy.flush();
}

bool CliStandardStream::WriteStandardOutput() {
    QFile written(m_path);
    if (!written.open(QIODevice::ReadOnly)) {
        CliOutput::Error(QCoreApplication::translate("CliStandardStream", "无法写入标准输出"));
        return false;
    }
    std::fflush(stdout);
    char block[65536];
    for (;;) {
        const qint64 got = written.read(block, sizeof block);
        if (got <= 0)
            break;
        if (std::fwrite(block, 1, size_t(got), stdout) != size_t(got))
            break;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        CliOutput::Error(QCoreApplication::translate("CliStandardStream", "无法写入标准输出"));
        return false;
    }
    return true;
}

} // namespace cli
