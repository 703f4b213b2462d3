#include "util/CodePage936Scanner.h"

#include <cstddef>

namespace {

bool IsLead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

bool IsDigitByte(unsigned char b) {
    return b >= 0x30 && b <= 0x39;
}

bool IsTrail(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
}

void Add(CodePage936Scanner::Settled& settled, bool start) {
    settled.starts[static_cast<std::size_t>(settled.count++)] = start;
}

// The four-byte sequences that are characters: 81 30 81 30 .. 84 31 A4 39 for the BMP outside the
// two-byte table, 90 30 81 30 .. E3 32 9A 35 for U+10000..U+10FFFF.
bool IsFourByteCharacter(unsigned char b1, unsigned char b2, unsigned char b3, unsigned char b4) {
    if (!IsLead(b1) || !IsDigitByte(b2) || !IsLead(b3) || !IsDigitByte(b4))
        return false;
    const long index = (((b1 - 0x81L) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
    constexpr long kBmpCount = 39420;
    constexpr long kSupplementaryFirst = 15L * 10 * 126 * 10; // 90 30 81 30
    constexpr long kSupplementaryCount = 0x100000;
    return index < kBmpCount ||
           (index >= kSupplementaryFirst && index < kSupplementaryFirst + kSupplementaryCount);
}

} // namespace

CodePage936Scanner::Settled CodePage936Scanner::NextSlow(unsigned char byte) {
    Settled settled;
    Step(byte, settled);
    return settled;
}

int CodePage936Scanner::Unsettled() const {
    switch (m_state) {
    case State::Third:
        return 1;
    case State::Fourth:
        return 2;
    case State::Start:
    case State::Second:
        break;
    }
    return 0;
}

void CodePage936Scanner::StepFromStart(unsigned char byte, Settled& settled) {
    Add(settled, true);
    if (byte >= 0x80) {
        m_held[0] = byte;
        m_state = State::Second;
    } else {
        m_state = State::Start;
    }
}

void CodePage936Scanner::Step(unsigned char byte, Settled& settled) {
    switch (m_state) {
    case State::Start:
        StepFromStart(byte, settled);
        return;
    case State::Second:
        if (IsDigitByte(byte)) {
            m_held[1] = byte;
            m_state = State::Third;
            return;
        }
        if (IsLead(m_held[0]) && IsTrail(byte)) {
            Add(settled, false);
            m_state = State::Start;
            return;
        }
        // The first byte was broken; this one begins anew.
        StepFromStart(byte, settled);
        return;
    case State::Third:
        m_held[2] = byte;
        m_state = State::Fourth;
        return;
    case State::Fourth:
        if (IsFourByteCharacter(m_held[0], m_held[1], m_held[2], byte)) {
            Add(settled, false);
            Add(settled, false);
            Add(settled, false);
            m_state = State::Start;
            return;
        }
        // Only the first byte was broken: the digit after it is a character, and the two bytes
        // after that are read again.
        Add(settled, true);
        const unsigned char third = m_held[2];
        m_state = State::Start;
        Step(third, settled);
        Step(byte, settled);
        return;
    }
}
