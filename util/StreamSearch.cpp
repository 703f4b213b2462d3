/*
 * Searches the seam between the kept tail and the new chunk, then the chunk itself, and saves a
 * fresh tail for the next call.
 */
#include "util/StreamSearch.h"

#include <QByteArrayView>

#include <algorithm>

void StreamSearch::Feed(const char* data, std::size_t size) {
    m_seen += static_cast<qint64>(size);
    // An empty needle starts out as found, so keep below is never -1.
    if (m_found || size == 0) {
        return;
    }
    const QByteArrayView chunk(data, static_cast<qsizetype>(size));
    const qsizetype keep = m_needle.size() - 1;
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
        // With a 5-byte needle keep is 4: tail "abc" and chunk "de" leave "bcde".
        m_tail += chunk.toByteArray();
        m_tail = m_tail.right(keep);
    }
}
