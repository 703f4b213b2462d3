#pragma once
// Walks code page 936 bytes (GB18030, its superset: one byte below 0x80, two bytes lead 0x81..0xFE
// with 0x40..0x7E or 0x80..0xFE, four bytes lead, 0x30..0x39, 0x81..0xFE, 0x30..0x39) one at a
// time, in pieces of any size, and tells where characters begin. A byte that cannot continue the
// open sequence begins a character of its own; the bytes before it were a broken one.
class CodePage936Scanner {
public:
    // Takes the next byte; true when it begins a character (also a byte that is no character).
    bool Next(unsigned char byte);
    // True when the bytes so far end inside a character (an incomplete sequence at the end).
    bool InCharacter() const { return m_state != State::Start; }

private:
    enum class State { Start, Second, Third, Fourth };
    State m_state = State::Start;
};
