#include "util/CodePage936Scanner.h"

namespace {

bool IsLead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

bool IsDigitByte(unsigned char b) {
    return b >= 0x30 && b <= 0x39;
}

} // namespace

bool CodePage936Scanner::Next(unsigned char byte) {
    switch (m_state) {
    case State::Second:
        if ((byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE)) {
            m_state = State::Start;
            return false;
        }
        if (IsDigitByte(byte)) {
            m_state = State::Third;
            return false;
        }
        break;
    case State::Third:
        if (IsLead(byte)) {
            m_state = State::Fourth;
            return false;
        }
        break;
    case State::Fourth:
        if (IsDigitByte(byte)) {
            m_state = State::Start;
            return false;
        }
        break;
    case State::Start:
        break;
    }
    m_state = IsLead(byte) ? State::Second : State::Start;
    return true;
}
