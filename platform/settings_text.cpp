#include "platform/settings_text.h"

#include "platform/windows1252.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

template <typename Char> bool IsBreak(Char c)
{
    return c == '\n' || c == '\r' || c == '\0';
}

// Calls `line` for each run between breaks and `brk` for each break, in order.
template <typename Char, typename Line, typename Break>
void ForEachLine(std::basic_string_view<Char> text, Line line, Break brk)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsBreak(text[i]))
            continue;
        if (i > start)
            line(text.substr(start, i - start));
        if (i < text.size())
            brk(text[i]);
        start = i + 1;
    }
}

// Appends the bytes' characters; false when they are not strict UTF-8.
bool DecodeUtf8(std::string_view bytes, std::wstring& out)
{
    const std::size_t kept = out.size();
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out += static_cast<wchar_t>(lead);
            ++i;
            continue;
        }
        std::size_t extra = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, code = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, code = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, code = lead & 0x07, least = 0x10000;
        } else {
            out.resize(kept);
            return false;
        }
        if (bytes.size() - i <= extra) {
            out.resize(kept);
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                out.resize(kept);
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.resize(kept);
            return false;
        }
        out += static_cast<wchar_t>(code);
        i += extra + 1;
    }
    return true;
}

void DecodeWindows1252(std::string_view bytes, std::wstring& out)
{
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += static_cast<wchar_t>(byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80]
                                                                : byte);
    }
}

// A line as the store reads it: UTF-8 when it is, else Windows-1252.
std::wstring DecodeLine(std::string_view bytes)
{
    std::wstring text;
    if (!DecodeUtf8(bytes, text))
        DecodeWindows1252(bytes, text);
    return text;
}

void AppendUtf8(std::string& out, wchar_t c)
{
    auto code = static_cast<char32_t>(c);
    // wxString can hold what UTF-8 cannot; a line is never lost for it.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The converted text into the caller's buffer, as wxMBConv promises it.
template <typename Char>
size_t CopyOut(Char* dst, size_t dst_len, const std::basic_string<Char>& text)
{
    if (dst) {
        if (text.size() > dst_len)
            return wxCONV_FAILED;
        std::copy(text.begin(), text.end(), dst);
    }
    return text.size();
}

} // namespace

size_t OrvikSettingsConv::ToWChar(wchar_t* dst, size_t dst_len, const char* src,
                                  size_t src_len) const
{
    std::string_view input(src, src_len == wxNO_LEN ? std::strlen(src) + 1 : src_len);
    if (input.starts_with(kBom))
        input.remove_prefix(kBom.size());
    std::wstring text;
    text.reserve(input.size());
    ForEachLine(
        input, [&text](std::string_view line) { text += DecodeLine(line); },
        [&text](char c) { text += static_cast<wchar_t>(c); });
    return CopyOut(dst, dst_len, text);
}

size_t OrvikSettingsConv::FromWChar(char* dst, size_t dst_len, const wchar_t* src,
                                    size_t src_len) const
{
    const std::wstring_view input(src, src_len == wxNO_LEN ? std::wcslen(src) + 1 : src_len);
    std::string bytes;
    bytes.reserve(input.size());
    ForEachLine(
        input,
        [this, &bytes](std::wstring_view line) {
            if (m_kept) {
                const auto found = m_kept->find(std::wstring(line));
                if (found != m_kept->end()) {
                    bytes += found->second;
                    return;
                }
            }
            for (wchar_t c : line)
                AppendUtf8(bytes, c);
        },
        [&bytes](wchar_t c) { bytes += static_cast<char>(c); });
    return CopyOut(dst, dst_len, bytes);
}

OrvikSettingsText CheckSettingsText(std::string_view bytes)
{
    OrvikSettingsText result;
    if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
        bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
        result.refusal = "it starts with a UTF-32 byte-order mark";
        return result;
    }
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        result.refusal = "it starts with a UTF-16 byte-order mark";
        return result;
    }
    if (bytes.find('\0') != std::string_view::npos) {
        result.refusal = "it holds zero bytes, which no text does";
        return result;
    }
    result.bom = bytes.starts_with(kBom);
    if (result.bom)
        bytes.remove_prefix(kBom.size());

    auto kept = std::make_shared<OrvikSettingsConv::KeptLines>();
    ForEachLine(
        bytes,
        [&kept](std::string_view line) {
            std::wstring text;
            if (DecodeUtf8(line, text))
                return;
            DecodeWindows1252(line, text);
            kept->emplace(std::move(text), std::string(line));
        },
        [](char) {});
    // A UTF-8 line that reads as one of those would be written back in the
    // other's bytes; such a file cannot be rewritten faithfully.
    bool twice = false;
    if (!kept->empty()) {
        ForEachLine(
            bytes,
            [&kept, &twice](std::string_view line) {
                std::wstring text;
                if (DecodeUtf8(line, text) && kept->count(text) != 0)
                    twice = true;
            },
            [](char) {});
    }
    if (twice) {
        result.refusal = "the same line stands in it both in UTF-8 and in another encoding";
        return result;
    }
    result.conv = OrvikSettingsConv(std::move(kept));
    return result;
}
