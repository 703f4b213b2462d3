#pragma once
// Tells whether a byte stream, fed in pieces of any size, is well-formed UTF-8: no overlong forms,
// no surrogates, nothing above U+10FFFF, no sequence cut off at the end.
#include <QByteArrayView>

class Utf8Validator {
public:
    void Feed(QByteArrayView bytes);
    // True when everything fed so far is valid and no sequence is left open.
    bool IsValid() const { return !m_invalid && m_pending == 0; }
    bool HasFailed() const { return m_invalid; }

private:
    bool m_invalid = false;
    int m_pending = 0; // continuation bytes still expected
    unsigned char m_low = 0x80;
    unsigned char m_high = 0xBF;
};
