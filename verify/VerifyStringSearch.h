#pragma once
// Looks for a site's verify string in a page as it arrives: in UTF-8 and, when the string holds
// characters beyond ASCII, also in code page 936 (GBK), the encoding many Chinese pages still use.
// A match counts only where it begins a character of the encoding searched.
#include "util/StreamSearch.h"

#include <QString>

#include <optional>

class VerifyStringSearch {
public:
    explicit VerifyStringSearch(const QString& verifyString);

    void Feed(const char* data, std::size_t size);
    // An empty verify string is always found.
    bool Found() const;

private:
    StreamSearch m_utf8;
    std::optional<StreamSearch> m_codePage936;
};
