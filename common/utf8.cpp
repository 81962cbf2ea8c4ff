/*
 * Validates UTF-8 strictly: IsValidUtf8 alternates between skipping ASCII runs with AsciiPrefix
 * and decoding one multi-byte character with NextUtf8Character. It fails at the first character
 * that decodes to length 0.
 */
#include "common/utf8.h"

#include <cstdint>
#include <cstring>

std::size_t AsciiPrefix(const unsigned char* p, std::size_t size)
{
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t chunk;
        // memcpy reads eight bytes with no alignment demand. The mask holds each byte's high bit,
        // so any set bit marks a non-ASCII byte, which the byte loop below then locates.
        std::memcpy(&chunk, p + i, 8);
        if (chunk & 0x8080808080808080ull)
            break;
    }
    while (i < size && p[i] < 0x80)
        ++i;
    return i;
}

char32_t NextUtf8Character(const unsigned char* p, std::size_t i, std::size_t end,
                           std::size_t* size)
{
    const unsigned char lead = p[i];
    std::size_t tail = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t code = 0;
    // Lead bytes C0, C1, F5 and above, and stray continuation bytes all leave tail at 0 and are
    // rejected below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        tail = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        tail = 2;
        code = lead & 0x0F;
        // Narrowing the second byte's range rejects overlong forms (after E0 and F0), surrogates
        // (after ED) and code points above U+10FFFF (after F4).
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        tail = 3;
        code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    *size = 0;
    // The lead byte needs tail more bytes before end.
    if (tail == 0 || end - i <= tail || p[i + 1] < low || p[i + 1] > high)
        return 0;
    for (std::size_t k = 1; k <= tail; ++k) {
        if ((p[i + k] & 0xC0) != 0x80)
            return 0;
        // Example: E2 82 AC builds 0x2, then 0x82, then 0x20AC.
        code = code << 6 | (p[i + k] & 0x3F);
    }
    *size = tail + 1;
    return code;
}

bool IsValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        i += AsciiPrefix(p + i, size - i);
        if (i == size)
            break;
        std::size_t length = 0;
        NextUtf8Character(p, i, size, &length);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}
