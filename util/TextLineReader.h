#pragma once
// Reads a text file line by line without holding it whole. A file that is valid UTF-8, or that
// starts with a UTF-8 byte-order mark, is read as UTF-8 (the mark skipped); any other as code
// page 936. A line ends at LF, and a CR right before the LF goes with the line end.
#include <QByteArray>
#include <QFile>
#include <QString>

class TextLineReader {
public:
    enum class Encoding { Utf8, CodePage936 };

    // A line longer than this is cut there; the rest up to its line end is dropped, so that a
    // binary file without line ends cannot make the reader hold it whole.
    static constexpr qsizetype kMaxLineBytes = 1 << 20;

    // Opens the file and decides its encoding (one pass over the file). False when it is not a
    // regular file or cannot be opened or read.
    bool Open(const QString& path);
    // The next line without its line end; false at the end of the file or on a read error.
    bool ReadLine(QString& line);
    void Close() { m_file.close(); }
    Encoding FileEncoding() const { return m_encoding; }

private:
    bool DetectEncoding();
    bool Fill(); // false at the end of the file or on a read error
    QString Decode(QByteArrayView bytes) const;

    QFile m_file;
    Encoding m_encoding = Encoding::Utf8;
    QByteArray m_buffer;
    qsizetype m_position = 0;
};
