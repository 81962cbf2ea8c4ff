#include "common/utf8.h"

#include <cstdint>
#include <cstring>

std::size_t AsciiPrefix(const unsigned char* p, std::size_t size)
{
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, p + i, 8);
        if (chunk & 0x8080808080808080ull)
            break;
    }
    while (i < size && p[i] < 0x80)
        ++i;
    return i;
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
        const unsigned char lead = p[i];
        std::size_t tail = 0;
        // The second byte's range is narrower after E0, ED, F0 and F4: that
        // is what rules out overlong forms, surrogates and code points above
        // U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            tail = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            tail = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            tail = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (size - i <= tail || p[i + 1] < low || p[i + 1] > high)
            return false;
        for (std::size_t k = 2; k <= tail; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += tail + 1;
    }
    return true;
}
