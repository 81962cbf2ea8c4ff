// Turns the compiler's output bytes into text as they arrive. Reads cut the
// stream anywhere, so an incomplete UTF-8 sequence or a "\r" waiting for its
// "\n" is carried over to the next piece instead of being lost.
#pragma once

#include <string>
#include <string_view>

class OrvikOutputDecoder {
public:
    // The text of these bytes and of what was carried over, without what must
    // wait for the next piece.
    std::wstring Decode(std::string_view bytes);
    // The text of what is still carried over, at the end of the stream.
    std::wstring Finish();

private:
    void Append(std::wstring* text, wchar_t c);

    std::string m_carry;
    bool m_pending_cr = false;
};

// Windows-1252 for a byte that is not part of valid UTF-8; U+FFFD for its
// five undefined bytes.
wchar_t Windows1252Character(unsigned char byte);
