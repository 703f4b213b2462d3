#include "verify/VerifyStringSearch.h"

#include "util/CodePage936.h"

VerifyStringSearch::VerifyStringSearch(const QString& verifyString) : m_utf8(verifyString.toUtf8()) {
    const QByteArray codePage936 = ToCodePage936(verifyString);
    if (codePage936 != verifyString.toUtf8())
        m_codePage936.emplace(codePage936);
}

void VerifyStringSearch::Feed(const char* data, std::size_t size) {
    m_utf8.Feed(data, size);
    if (m_codePage936)
        m_codePage936->Feed(data, size);
}

bool VerifyStringSearch::Found() const {
    return m_utf8.Found() || (m_codePage936 && m_codePage936->Found());
}
