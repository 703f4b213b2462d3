#pragma once
// Looks for a byte string in a stream that arrives in chunks, holding no more of the stream than
// the needle's length minus one between chunks, so memory stays bounded whatever the size.
// A match may be required to begin on a character boundary of the stream's encoding.
#include "util/CodePage936Scanner.h"

#include <QByteArray>

#include <cstddef>
#include <vector>

class StreamSearch {
public:
    enum class Boundaries {
        Bytes,       // a match may begin anywhere
        Utf8,        // at a UTF-8 character that does not follow a broken sequence
        CodePage936, // at a code page 936 (GB18030) character
    };

    explicit StreamSearch(const QByteArray& needle, Boundaries boundaries = Boundaries::Bytes);

    void Feed(const char* data, std::size_t size);
    // An empty needle is always found, even in an empty stream.
    bool Found() const { return m_found; }
    qint64 BytesSeen() const { return m_seen; }

private:
    enum : char { kNoStart = 0, kStart = 1, kUnsettled = 2 };
    // Appends whether each byte of the chunk may begin a match, carrying the decoder over chunks.
    void MarkStarts(const char* data, std::size_t size, std::vector<char>& starts);
    // The same for code page 936, whose scanner settles some bytes only later: it also settles
    // the bytes of starts still kUnsettled.
    void MarkCodePage936Starts(const char* data, std::size_t size, std::vector<char>& starts);

    QByteArray m_needle;
    Boundaries m_boundaries;
    QByteArray m_tail;              // the last needle-length-minus-one bytes seen, or the unsettled ones
    std::vector<char> m_tailStarts; // whether each of them may begin a match: kNoStart, kStart, kUnsettled
    bool m_found;
    qint64 m_seen = 0;
    // Decoder state across chunks.
    int m_utf8Pending = 0;     // continuation bytes still expected
    bool m_utf8Broken = false; // the previous character was a broken sequence
    CodePage936Scanner m_codePage936;
};
