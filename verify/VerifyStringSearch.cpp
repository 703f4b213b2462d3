#include "verify/VerifyStringSearch.h"

#include "util/CodePage936.h"

// Each form counts only where it begins a character of its encoding, so that "ABC" is not found
// inside the code page 936 bytes of "丄BC" (81 41 42 43): the UTF-8 search does not match after
// a broken UTF-8 sequence, and the code page 936 search, made for ASCII strings too, keeps to its
// own characters.
VerifyStringSearch::VerifyStringSearch(const QString& verifyString)
    : m_utf8(verifyString.toUtf8(), StreamSearch::Boundaries::Utf8) {
    m_codePage936.emplace(ToCodePage936(verifyString), StreamSearch::Boundaries::CodePage936);
}

void VerifyStringSearch::Feed(const char* data, std::size_t size) {
    m_utf8.Feed(data, size);
    if (m_codePage936)
        m_codePage936->Feed(data, size);
}

bool VerifyStringSearch::Found() const {
    return m_utf8.Found() || (m_codePage936 && m_codePage936->Found());
}
