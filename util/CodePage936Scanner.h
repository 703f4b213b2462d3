#pragma once
// Walks code page 936 bytes (GB18030, its superset: one byte below 0x80, two bytes lead 0x81..0xFE
// with 0x40..0x7E or 0x80..0xFE, four bytes lead, 0x30..0x39, 0x81..0xFE, 0x30..0x39 up to
// U+10FFFF) one at a time, in pieces of any size, and tells where characters begin.
// A byte from 0x80 up followed by a digit opens a four-byte sequence, judged once its four bytes
// are there, so its second and third bytes stay unsettled until the fourth arrives. A sequence
// that is no character is one broken byte, its first: the bytes after it are read again, and a
// byte that cannot continue a two-byte sequence begins a character of its own.
// FromCodePage936 decodes by this walk, one U+FFFD for each broken byte.
#include <array>

class CodePage936Scanner {
public:
    // The bytes one step settles, oldest first: whether each begins a character (a broken byte
    // begins one too).
    struct Settled {
        int count = 0;
        std::array<bool, 3> starts{};
    };

    // Takes the next byte and settles what it decides: the bytes held back before it, then itself
    // unless it is held back too.
    Settled Next(unsigned char byte) {
        if (m_state == State::Start && byte < 0x80)
            return Settled{1, {true}}; // ASCII, the common case, without a call
        return NextSlow(byte);
    }
    // Bytes taken but not settled yet (0..2), the last ones taken; none of them begins a character
    // when the bytes end here.
    int Unsettled() const;
    // True when the bytes so far end inside a character (an incomplete sequence at the end): its
    // bytes from its first on are one broken sequence.
    bool InCharacter() const { return m_state != State::Start; }

private:
    enum class State { Start, Second, Third, Fourth };
    Settled NextSlow(unsigned char byte);
    void Step(unsigned char byte, Settled& settled);
    void StepFromStart(unsigned char byte, Settled& settled);

    State m_state = State::Start;
    std::array<unsigned char, 3> m_held{}; // the open sequence's bytes
};
