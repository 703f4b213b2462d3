/*
 * Checks UTF-8 one byte at a time: a lead byte sets how many continuation bytes must follow and
 * which range the next one may take. This state lives in the members, so a sequence may span
 * calls, and once a byte fails, later input is ignored.
 */
#include "util/Utf8Validator.h"

void Utf8Validator::Feed(QByteArrayView bytes) {
    for (const char c : bytes) {
        if (m_invalid)
            return;
        const auto b = static_cast<unsigned char>(c);
        if (m_pending > 0) {
            if (b < m_low || b > m_high) {
                m_invalid = true;
                return;
            }
            --m_pending;
            // Later continuation bytes take the full range again: after F4 8F the third byte may
            // be 80 to BF.
            m_low = 0x80;
            m_high = 0xBF;
            continue;
        }
        if (b < 0x80)
            continue;
        // The first continuation byte's range excludes overlong forms, surrogates and values
        // above U+10FFFF.
        m_low = 0x80;
        m_high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            m_pending = 1;
        } else if (b == 0xE0) {
            m_pending = 2;
            m_low = 0xA0;
        } else if (b == 0xED) {
            m_pending = 2;
            m_high = 0x9F;
        } else if (b >= 0xE1 && b <= 0xEF) {
            m_pending = 2;
        } else if (b == 0xF0) {
            m_pending = 3;
            m_low = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            m_pending = 3;
        } else if (b == 0xF4) {
            m_pending = 3;
            m_high = 0x8F;
        } else {
            // Reached by a stray continuation byte (80 to BF), C0, C1 and F5 to FF.
            m_invalid = true;
        }
    }
}
