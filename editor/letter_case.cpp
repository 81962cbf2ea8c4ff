#include "editor/letter_case.h"

#include <algorithm>
#include <vector>

#include <locale.h>
#include <wctype.h>

namespace {

// Unicode's case tables, whatever locale the program runs in.
locale_t UnicodeLocale()
{
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

char32_t Upper(char32_t code)
{
    if (code < 0x80)
        return code >= 'a' && code <= 'z' ? code - 32 : code;
    const locale_t locale = UnicodeLocale();
    return locale ? static_cast<char32_t>(::towupper_l(static_cast<wint_t>(code), locale)) : code;
}

char32_t Lower(char32_t code)
{
    if (code < 0x80)
        return code >= 'A' && code <= 'Z' ? code + 32 : code;
    const locale_t locale = UnicodeLocale();
    return locale ? static_cast<char32_t>(::towlower_l(static_cast<wint_t>(code), locale)) : code;
}

// Letters that differ only in case fold to the same character (the final
// sigma too, through the capital).
char32_t Fold(char32_t code)
{
    return Lower(Upper(code));
}

// What a search compares at a place of the text: bytes that are not UTF-8
// stand for themselves, above every character.
char32_t FoldedAt(std::string_view text, std::size_t at, std::size_t* length)
{
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
        *length = 1;
        return byte >= 'A' && byte <= 'Z' ? byte + 32u : byte;
    }
    const char32_t code = Utf8CharacterAt(text, at, length);
    if (*length == 0) {
        *length = 1;
        return 0x110000 + byte;
    }
    return Fold(code);
}

bool IsContinuationByte(std::string_view text, std::size_t at)
{
    return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// The end of a match of the folded needle at `start`, which must end by
// `end_limit`; none when it does not match there.
std::optional<std::size_t> MatchAt(std::string_view text, const std::vector<char32_t>& needle,
                                   std::size_t start, std::size_t end_limit)
{
    std::size_t at = start;
    for (const char32_t wanted : needle) {
        if (at >= end_limit)
            return std::nullopt;
        std::size_t length = 0;
        if (FoldedAt(text, at, &length) != wanted || at + length > end_limit)
            return std::nullopt;
        at += length;
    }
    return at;
}

} // namespace

namespace {

// A letter's other case, unless a Windows-1252 script could not store it.
// A character the file cannot store yet is no reason to keep it as it is.
char32_t StorableCase(char32_t code, char32_t other_case, OrvikScriptEncoding encoding)
{
    if (encoding == OrvikScriptEncoding::Windows1252 && !IsWindows1252Character(other_case) &&
        IsWindows1252Character(code))
        return code;
    return other_case;
}

} // namespace

char32_t UpperCaseLetter(char32_t code, OrvikScriptEncoding encoding)
{
    return StorableCase(code, Upper(code), encoding);
}

char32_t LowerCaseLetter(char32_t code, OrvikScriptEncoding encoding)
{
    return StorableCase(code, Lower(code), encoding);
}

std::string ChangeLetterCase(std::string_view utf8, bool upper, OrvikScriptEncoding encoding)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t length = 0;
        const char32_t code = Utf8CharacterAt(utf8, at, &length);
        if (length == 0) {
            out += utf8[at++];
            continue;
        }
        AppendUtf8(&out, upper ? UpperCaseLetter(code, encoding) : LowerCaseLetter(code, encoding));
        at += length;
    }
    return out;
}

bool HasNonAsciiCharacter(std::string_view utf8)
{
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

std::optional<OrvikTextMatch>
FindIgnoringCase(std::string_view text, std::string_view needle, std::size_t from,
                 std::size_t limit,
                 const std::function<bool(std::size_t start, std::size_t end)>& accept)
{
    if (needle.empty())
        return std::nullopt;
    std::vector<char32_t> folded;
    for (std::size_t at = 0; at < needle.size();) {
        std::size_t length = 0;
        folded.push_back(FoldedAt(needle, at, &length));
        at += length;
    }
    from = std::min(from, text.size());
    limit = std::min(limit, text.size());
    auto try_at = [&](std::size_t start, std::size_t end_limit) -> std::optional<OrvikTextMatch> {
        const std::optional<std::size_t> end = MatchAt(text, folded, start, end_limit);
        if (end && (!accept || accept(start, *end)))
            return OrvikTextMatch{start, *end};
        return std::nullopt;
    };
    if (from <= limit) {
        for (std::size_t start = from; start < limit; ++start) {
            if (IsContinuationByte(text, start))
                continue;
            if (const auto match = try_at(start, limit))
                return match;
        }
        return std::nullopt;
    }
    for (std::size_t start = from; start-- > limit;) {
        if (IsContinuationByte(text, start))
            continue;
        if (const auto match = try_at(start, from))
            return match;
    }
    return std::nullopt;
}
