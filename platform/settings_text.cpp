#include "platform/settings_text.h"

#include "platform/windows1252.h"

#include <wx/config.h>
#include <wx/log.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// What a line the framework must not read is handed to it as: a comment
// starting with a character no settings text holds. A line of the file that
// starts with it already is handed over the same way, marked once more, so
// that taking one mark off always gives the line back.
constexpr std::wstring_view kHiddenMark = L"#\xE000";

// The key names and group names as the framework reads them: a backslash
// keeps the next character, whatever it is.
wxString UnescapeName(const wxString& text)
{
    wxString name;
    for (auto it = text.begin(); it != text.end(); ++it) {
        if (*it == '\\' && ++it == text.end())
            break;
        name += *it;
    }
    return name;
}

// A value as the framework reads it: quotes around it dropped, the escapes
// \n \r \t \\ \" turned into their characters, any other escape dropped.
wxString UnescapeValue(const wxString& text)
{
    wxString value;
    auto it = text.begin();
    const bool quoted = it != text.end() && *it == '"';
    if (quoted)
        ++it;
    for (; it != text.end(); ++it) {
        if (*it == '\\') {
            if (++it == text.end())
                break;
            switch ((*it).GetValue()) {
            case 'n': value += '\n'; break;
            case 'r': value += '\r'; break;
            case 't': value += '\t'; break;
            case '\\': value += '\\'; break;
            case '"': value += '"'; break;
            default: break;
            }
        } else if (*it != '"' || !quoted) {
            value += *it;
        }
    }
    return value;
}

// A line as a message quotes it: a long one cut short.
std::string Quoted(const wxString& line)
{
    constexpr size_t kLongest = 60;
    const wxString trimmed = wxString(line).Trim(true).Trim(false);
    return (trimmed.length() > kLongest ? trimmed.Left(kLongest) + wxString::FromUTF8("\u2026")
                                        : trimmed)
        .utf8_string();
}

bool SameGroup(const wxArrayString& a, const wxArrayString& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].CmpNoCase(b[i]) != 0)
            return false;
    return true;
}

// Follows the lines of a settings text as the framework's reader takes
// them, to find those it must not be given. The framework stops on an
// assertion for a key whose name is empty (blanks or escapes only, "=x")
// and for a group header naming a group that had one already ("[A]" after
// "[a]", "[b/../a]"); such a header hides the lines up to the next group.
class OrvikLineReader {
public:
    struct Line {
        bool hidden = false;
        std::string fault; // why it is hidden, for the first line of a fault
        // A key line read into a group: where, and what.
        bool is_key = false;
        wxArrayString group;
        wxString key;
        wxString value;
    };

    Line Read(const wxString& text, std::size_t number)
    {
        Line line;
        if (text.StartsWith(wxString(kHiddenMark.data(), kHiddenMark.size()))) {
            line.hidden = true;
            return line;
        }
        auto start = text.begin();
        while (start != text.end() && wxIsspace(*start))
            ++start;
        if (start == text.end() || *start == ';' || *start == '#')
            return line;
        if (*start == '[')
            return ReadHeader(text, start, number);
        if (m_skipping) {
            line.hidden = true;
            return line;
        }
        auto end = start;
        while (end != text.end() && *end != '=') {
            if (*end == '\\' && ++end == text.end())
                break;
            ++end;
        }
        const wxString key = UnescapeName(wxString(start, end).Trim());
        while (end != text.end() && wxIsspace(*end))
            ++end;
        if (end == text.end() || *end != '=')
            return line; // the framework says "'=' expected" itself
        ++end;
        // "!name" is the framework's mark of a key that may not change.
        const wxString name = key.StartsWith("!") ? key.Mid(1) : key;
        if (key.empty()) {
            line.hidden = true;
            line.fault = "the key has no name (\"" + Quoted(text) + "\"); the line is skipped";
            return line;
        }
        while (end != text.end() && wxIsspace(*end))
            ++end;
        line.is_key = true;
        line.group = m_group;
        line.key = name;
        line.value = UnescapeValue(wxString(end, text.end()));
        return line;
    }

private:
    Line ReadHeader(const wxString& text, wxString::const_iterator start, std::size_t number)
    {
        Line line;
        auto end = start;
        bool closed = false;
        while (++end != text.end()) {
            if (*end == ']') {
                closed = true;
                break;
            }
            if (*end == '\\' && ++end == text.end())
                break;
        }
        if (!closed) {
            // The framework skips the line and says so.
            line.hidden = m_skipping;
            return line;
        }
        wxArrayString group;
        {
            wxLogNull quiet; // the framework says what it finds itself
            wxSplitPath(group, "/" + UnescapeName(wxString(start + 1, end)));
        }
        m_group = group;
        m_skipping = false;
        // The root has no header line of its own to repeat.
        if (group.empty())
            return line;
        for (const auto& [seen, at] : m_headers) {
            if (SameGroup(seen, group)) {
                m_skipping = true;
                line.hidden = true;
                line.fault = "the group \"" + Quoted(text) + "\" was given at line " +
                             std::to_string(at) +
                             " already; it and its lines up to the next group are skipped";
                return line;
            }
        }
        m_headers.emplace_back(group, number);
        return line;
    }

    wxArrayString m_group;
    std::vector<std::pair<wxArrayString, std::size_t>> m_headers;
    bool m_skipping = false;
};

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
    OrvikLineReader reader;
    ForEachLine(
        input,
        [&text, &reader](std::string_view line) {
            const std::wstring decoded = DecodeLine(line);
            if (reader.Read(wxString(decoded), 0).hidden)
                text += kHiddenMark;
            text += decoded;
        },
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
            if (line.starts_with(kHiddenMark))
                line.remove_prefix(kHiddenMark.size());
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

    // Numbered as the framework numbers them: CR LF, CR and LF each end a
    // line.
    OrvikLineReader reader;
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        ++number;
        const std::string_view bytes_of_line = bytes.substr(start, end - start);
        std::wstring decoded;
        const bool utf8 = DecodeUtf8(bytes_of_line, decoded);
        if (!utf8)
            DecodeWindows1252(bytes_of_line, decoded);
        OrvikLineReader::Line line = reader.Read(wxString(decoded), number);
        if (!line.fault.empty())
            result.faults.push_back({number, line.fault});
        if (line.is_key) {
            // The last line of a key gives its value.
            std::erase_if(result.legacy, [&line](const OrvikLegacyValue& value) {
                return SameGroup(value.group, line.group) && value.key.CmpNoCase(line.key) == 0;
            });
            if (!utf8)
                result.legacy.push_back({line.group, line.key, line.value});
        }
        start = end + (bytes.substr(end).starts_with("\r\n") ? 2 : 1);
    }
    return result;
}

std::optional<std::string> LegacyBytesOf(const std::vector<OrvikLegacyValue>& legacy,
                                         const wxArrayString& group, const wxString& key,
                                         const wxString& value)
{
    for (const OrvikLegacyValue& entry : legacy) {
        if (!SameGroup(entry.group, group) || entry.key.CmpNoCase(key) != 0 ||
            entry.value != value)
            continue;
        std::string bytes;
        for (const wxUniChar c : value) {
            const auto code = c.GetValue();
            if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
                bytes += static_cast<char>(code);
                continue;
            }
            const auto high = std::find(std::begin(kWindows1252High), std::end(kWindows1252High),
                                        static_cast<char16_t>(code));
            if (code > 0xFFFF || high == std::end(kWindows1252High))
                return std::nullopt;
            bytes += static_cast<char>(0x80 + (high - std::begin(kWindows1252High)));
        }
        return bytes;
    }
    return std::nullopt;
}
