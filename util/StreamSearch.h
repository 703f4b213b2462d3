#pragma once
// Looks for a byte string in a stream that arrives in chunks, holding no more of the stream than
// the needle's length minus one between chunks, so memory stays bounded whatever the size.
#include <QByteArray>

#include <cstddef>

class StreamSearch {
public:
    explicit StreamSearch(const QByteArray& needle) : m_needle(needle), m_found(needle.isEmpty()) {}

    void Feed(const char* data, std::size_t size);
    // An empty needle is always found, even in an empty stream.
    bool Found() const { return m_found; }
    qint64 BytesSeen() const { return m_seen; }

private:
    QByteArray m_needle;
    QByteArray m_tail; // the last needle-length-minus-one bytes seen
    bool m_found;
    qint64 m_seen = 0;
};
