#pragma once
// The fuzzer's bytes read as a sequence of choices: numbers, picks from a list, texts. Reading past
// the end gives zeros and empty texts, so every input, however short, is a valid sequence.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size);

    bool AtEnd() const { return m_position >= m_bytes.size(); }
    quint8 Byte();
    quint32 Number32();
    // A number in 0..count-1 (0 when count is 0).
    quint32 Below(quint32 count);
    bool Flag() { return (Byte() & 1) != 0; }
    // Up to maxBytes raw bytes, the count taken from the input first.
    QByteArray Bytes(int maxBytes);
    // The rest of the input.
    QByteArray Rest();
    // A text of up to maxChars characters of valid Unicode: mostly ASCII, with line breaks,
    // controls, Chinese characters and characters outside the basic plane mixed in.
    QString Text(int maxChars);
    // One of `choices`, or (when `freeText` is set, one time in four) a text of its own.
    QString Pick(const QStringList& choices, bool freeText = false, int maxChars = 16);

private:
    QByteArray m_bytes;
    qsizetype m_position = 0;
};
