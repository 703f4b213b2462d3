#include "util/StreamSearch.h"

#include <QByteArrayView>

#include <algorithm>

namespace {

bool IsContinuation(unsigned char b) {
    return b >= 0x80 && b <= 0xBF;
}

// Continuation bytes a UTF-8 lead byte announces; -1 for a byte that begins no character.
int Utf8Continuations(unsigned char b) {
    if (b < 0x80)
        return 0;
    if (b >= 0xC2 && b <= 0xDF)
        return 1;
    if (b >= 0xE0 && b <= 0xEF)
        return 2;
    if (b >= 0xF0 && b <= 0xF4)
        return 3;
    return -1;
}

} // namespace

StreamSearch::StreamSearch(const QByteArray& needle, Boundaries boundaries)
    : m_needle(needle), m_boundaries(boundaries), m_found(needle.isEmpty()) {}

void StreamSearch::MarkStarts(const char* data, std::size_t size, std::vector<char>& starts) {
    if (m_boundaries == Boundaries::CodePage936) {
        MarkCodePage936Starts(data, size, starts);
        return;
    }
    const std::size_t first = starts.size();
    starts.resize(first + size);
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        if (m_utf8Pending > 0) {
            if (IsContinuation(b)) {
                starts[first + i] = false;
                if (--m_utf8Pending == 0)
                    m_utf8Broken = false;
                continue;
            }
            m_utf8Pending = 0; // the sequence broke off: this byte begins anew
            m_utf8Broken = true;
        }
        starts[first + i] = !m_utf8Broken;
        const int continuations = Utf8Continuations(b);
        m_utf8Pending = std::max(continuations, 0);
        m_utf8Broken = continuations < 0;
    }
}

// The scanner settles the second and third bytes of a four-byte sequence only at its fourth byte:
// they are the last Unsettled() bytes of the kept tail and stay kUnsettled until then.
void StreamSearch::MarkCodePage936Starts(const char* data, std::size_t size, std::vector<char>& starts) {
    std::size_t next = starts.size() - static_cast<std::size_t>(m_codePage936.Unsettled());
    starts.resize(starts.size() + size, kUnsettled);
    for (std::size_t i = 0; i < size; ++i) {
        const CodePage936Scanner::Settled step = m_codePage936.Next(static_cast<unsigned char>(data[i]));
        for (int k = 0; k < step.count; ++k)
            starts[next++] = step.starts[static_cast<std::size_t>(k)] ? kStart : kNoStart;
    }
}

void StreamSearch::Feed(const char* data, std::size_t size) {
    m_seen += static_cast<qint64>(size);
    if (m_found || size == 0) {
        return;
    }
    const QByteArrayView chunk(data, static_cast<qsizetype>(size));
    const qsizetype keep = m_needle.size() - 1;
    if (m_boundaries == Boundaries::Bytes) {
        // A match that straddles the previous chunk and this one.
        if (!m_tail.isEmpty()) {
            const QByteArray joined = m_tail + chunk.first(std::min(keep, chunk.size())).toByteArray();
            if (joined.contains(m_needle)) {
                m_found = true;
                return;
            }
        }
        if (chunk.indexOf(m_needle) >= 0) {
            m_found = true;
            return;
        }
        if (chunk.size() >= keep) {
            m_tail = chunk.last(keep).toByteArray();
        } else {
            m_tail += chunk.toByteArray();
            m_tail = m_tail.right(keep);
        }
        return;
    }

    std::vector<char> joinedStarts = m_tailStarts;
    MarkStarts(data, size, joinedStarts);
    const QByteArray joined = m_tail + chunk.toByteArray();
    for (qsizetype at = joined.indexOf(m_needle); at >= 0; at = joined.indexOf(m_needle, at + 1)) {
        if (joinedStarts[static_cast<std::size_t>(at)] == kStart) {
            m_found = true;
            return;
        }
    }
    // A match at an unsettled byte is looked at again once the byte is settled.
    const qsizetype unsettled = m_boundaries == Boundaries::CodePage936 ? m_codePage936.Unsettled() : 0;
    const qsizetype kept = std::min(std::max(keep, unsettled), joined.size());
    m_tail = joined.right(kept);
    m_tailStarts.assign(joinedStarts.end() - kept, joinedStarts.end());
}
