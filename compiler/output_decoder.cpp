#include "compiler/output_decoder.h"

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Windows-1252 0x80-0x9F; 0 marks the undefined bytes.
constexpr wchar_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Length of the UTF-8 sequence a lead byte starts; 0 for a byte that
// cannot start one.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether the byte may follow the lead at its second place (strict UTF-8:
// no overlong forms, no surrogates, nothing above U+10FFFF).
bool SecondByteFits(unsigned char lead, unsigned char second)
{
    switch (lead) {
    case 0xE0:
        return second >= 0xA0 && second <= 0xBF;
    case 0xED:
        return second >= 0x80 && second <= 0x9F;
    case 0xF0:
        return second >= 0x90 && second <= 0xBF;
    case 0xF4:
        return second >= 0x80 && second <= 0x8F;
    default:
        return second >= 0x80 && second <= 0xBF;
    }
}

// How many bytes from `at` form a valid sequence: its length when complete,
// 0 when they cannot, or -1 when they could but the text ends first.
int ValidSequence(std::string_view bytes, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const std::size_t length = SequenceLength(lead);
    if (length == 0)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= bytes.size())
            return -1;
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        const bool fits = k == 1 ? SecondByteFits(lead, next) : (next & 0xC0) == 0x80;
        if (!fits)
            return 0;
    }
    return static_cast<int>(length);
}

wchar_t DecodeSequence(std::string_view bytes, std::size_t at, std::size_t length)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    unsigned value = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k)
        value = (value << 6) | (static_cast<unsigned char>(bytes[at + k]) & 0x3F);
    return static_cast<wchar_t>(value);
}

bool IsPlainAscii(unsigned char byte)
{
    return byte != 0 && byte != '\r' && byte < 0x80;
}

} // namespace

wchar_t Windows1252Character(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        const wchar_t c = kHighControls[byte - 0x80];
        return c != 0 ? c : kReplacement;
    }
    return static_cast<wchar_t>(byte);
}

void OrvikOutputDecoder::Append(std::wstring* text, wchar_t c)
{
    // "\r\n" is one line break in the plate, even when a read splits it.
    if (m_pending_cr) {
        m_pending_cr = false;
        if (c == L'\n') {
            text->push_back(L'\n');
            return;
        }
        text->push_back(L'\r');
    }
    if (c == L'\r') {
        m_pending_cr = true;
        return;
    }
    // A text control ends its text at a NUL; the rest of the output must show.
    text->push_back(c == 0 ? kReplacement : c);
}

std::wstring OrvikOutputDecoder::Decode(std::string_view piece)
{
    std::string joined;
    std::string_view bytes = piece;
    if (!m_carry.empty()) {
        joined = m_carry + std::string(piece);
        m_carry.clear();
        bytes = joined;
    }
    std::wstring text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Most output is plain ASCII; copy such runs without looking back.
        std::size_t run = at;
        while (run < bytes.size() && IsPlainAscii(static_cast<unsigned char>(bytes[run])))
            ++run;
        if (run > at) {
            if (m_pending_cr)
                Append(&text, static_cast<wchar_t>(bytes[at++]));
            const std::size_t old_size = text.size();
            text.resize(old_size + (run - at));
            for (std::size_t k = 0; at + k < run; ++k)
                text[old_size + k] = static_cast<wchar_t>(bytes[at + k]);
            at = run;
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            Append(&text, static_cast<wchar_t>(byte));
            ++at;
            continue;
        }
        const int length = ValidSequence(bytes, at);
        if (length < 0) {
            m_carry.assign(bytes.substr(at));
            break;
        }
        if (length == 0) {
            Append(&text, Windows1252Character(byte));
            ++at;
            continue;
        }
        Append(&text, DecodeSequence(bytes, at, static_cast<std::size_t>(length)));
        at += static_cast<std::size_t>(length);
    }
    return text;
}

std::wstring OrvikOutputDecoder::Finish()
{
    std::wstring text;
    for (const char byte : m_carry)
        Append(&text, Windows1252Character(static_cast<unsigned char>(byte)));
    m_carry.clear();
    if (m_pending_cr) {
        m_pending_cr = false;
        text.push_back(L'\r');
    }
    return text;
}
