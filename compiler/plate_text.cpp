/*
 * Reads the Compile Plate text as the compiler printed it, where each position listed in `breaks`
 * is a one-byte inserted break to step over. TextWithoutBreaks copies a range with those bytes
 * left out. IsWholeWordAsPrinted applies the character-class boundary rule and looks past a break
 * on either side. FindAcrossBreak joins the bytes on both sides of one break into a small window
 * without it, searches that window, maps hits back to text positions and checks them with
 * IsWholeWordAsPrinted. All three need `breaks` ascending, since they search it with binary
 * search.
 */
#include "compiler/plate_text.h"

#include <algorithm>

namespace {

enum class CharClass { Blank, LineEnd, Word, Punctuation };

// Line ends are tested first because '\r' and '\n' are also at or below ' ', so the order keeps
// them out of Blank.
CharClass ClassOf(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\r' || byte == '\n')
        return CharClass::LineEnd;
    if (byte <= ' ')
        return CharClass::Blank;
    // Every byte of a multi-byte UTF-8 character counts as Word, so non-ASCII letters join the
    // ASCII word around them.
    if (byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
        (byte >= 'A' && byte <= 'Z') || byte == '_')
        return CharClass::Word;
    return CharClass::Punctuation;
}

bool IsBreak(const std::vector<std::size_t>& breaks, std::size_t at)
{
    return std::binary_search(breaks.begin(), breaks.end(), at);
}

// UTF-8 continuation bytes have the form 10xxxxxx, so masking the top two bits and comparing with
// 0x80 finds them.
bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

// Each break inside [start, end) drops exactly one byte; for example "abc\ndef" with a break at 3,
// start 1 and end 6 gives "bc" then "de", so "bcde".
std::string TextWithoutBreaks(std::string_view text, const std::vector<std::size_t>& breaks,
                              std::size_t start, std::size_t end)
{
    end = std::min(end, text.size());
    std::string bytes;
    if (start >= end)
        return bytes;
    bytes.reserve(end - start);
    std::size_t from = start;
    // lower_bound starts at the first break at or after start, so a break at start itself is left
    // out too.
    for (auto at = std::lower_bound(breaks.begin(), breaks.end(), start);
         at != breaks.end() && *at < end; ++at) {
        bytes.append(text.data() + from, *at - from);
        from = *at + 1;
    }
    bytes.append(text.data() + from, end - from);
    return bytes;
}

bool IsWholeWordAsPrinted(std::string_view text, const std::vector<std::size_t>& breaks,
                          std::size_t start, std::size_t end)
{
    if (start >= end || end > text.size())
        return false;
    const CharClass first = ClassOf(text[start]);
    const CharClass last = ClassOf(text[end - 1]);
    // A range that begins or ends on a blank or a line end is never a whole word.
    if (first == CharClass::Blank || first == CharClass::LineEnd || last == CharClass::Blank ||
        last == CharClass::LineEnd)
        return false;
    // The neighbours as printed: an inserted break is no character.
    std::size_t before = start;
    if (before > 0 && IsBreak(breaks, before - 1))
        --before;
    std::size_t after = end;
    if (after < text.size() && IsBreak(breaks, after))
        ++after;
    // The range starts a word when the printed byte before it is of another class; for "a+b", "+"
    // at [1, 2) has Word before it and is Punctuation, so it starts a word.
    const bool starts = before == 0 || ClassOf(text[before - 1]) != first;
    const bool ends = after >= text.size() || ClassOf(text[after]) != last;
    return starts && ends;
}

std::optional<OrvikTextMatch> FindAcrossBreak(std::string_view text,
                                              const std::vector<std::size_t>& breaks,
                                              std::size_t at, const OrvikBreakSearch& search)
{
    if (search.needle.empty() || at >= text.size())
        return std::nullopt;
    // Letters of another case may take more bytes; no match reaches past
    // the neighbouring breaks, which lie a whole display line away.
    const std::size_t reach = 4 * search.needle.size() + 4;
    // next is the first break after `at`, and previous is the first break at or after it, so
    // prev(previous) is the break before `at` and the window stays between those two.
    const auto next = std::upper_bound(breaks.begin(), breaks.end(), at);
    const auto previous = std::lower_bound(breaks.begin(), breaks.end(), at);
    const std::size_t low = previous == breaks.begin() ? 0 : *std::prev(previous) + 1;
    const std::size_t high = next == breaks.end() ? text.size() : *next;
    std::size_t window_start = at > low + reach ? at - reach : low;
    // The window is moved forward off continuation bytes so that it never begins in the middle of
    // a character.
    while (window_start < at && IsContinuation(text[window_start]))
        ++window_start;
    std::size_t window_end = std::min(high, at + 1 + reach);
    // The window end is moved back while it would cut a character in two, so the window ends on a
    // whole character.
    while (window_end > at + 1 && window_end < text.size() && IsContinuation(text[window_end]))
        --window_end;
    // split is the number of window bytes that come before the break; the break byte itself is not
    // copied into the window.
    const std::size_t split = at - window_start;
    std::string window(text.substr(window_start, split));
    window.append(text.substr(at + 1, window_end - at - 1));
    // This maps window indexes to text positions; for example, with window_start 10, at 14 and
    // split 4, index 3 maps to 13 and index 4 maps to 15.
    auto raw = [&](std::size_t index) {
        return index < split ? window_start + index : at + 1 + (index - split);
    };

    std::optional<OrvikTextMatch> found;
    // Only matches across the break count; the text around it is searched
    // as it stands.
    auto accept = [&](std::size_t start, std::size_t end) {
        // A hit must include bytes on both sides of the break, or it belongs to the plain search
        // of the text around it.
        if (start >= split || end <= split)
            return false;
        // The end is taken from the last matched byte plus one, so it falls after the break and
        // not on it.
        const OrvikTextMatch match{raw(start), raw(end - 1) + 1};
        if (match.start < search.min_start || match.end > search.max_end)
            return false;
        if (search.whole_word && !IsWholeWordAsPrinted(text, breaks, match.start, match.end))
            return false;
        found = match;
        // Returning false when the last match is wanted lets the search go on, and each later
        // accepted match overwrites found.
        return search.first;
    };
    if (search.match_case) {
        // Hits at or after split cannot reach back across the break, so the scan ends there.
        for (std::size_t hit = window.find(search.needle); hit != std::string::npos && hit < split;
             hit = window.find(search.needle, hit + 1)) {
            if (accept(hit, hit + search.needle.size()))
                break;
        }
    } else {
        // Refused matches let the search go on, to the last one.
        FindIgnoringCase(window, search.needle, 0, window.size(), accept);
    }
    return found;
}
