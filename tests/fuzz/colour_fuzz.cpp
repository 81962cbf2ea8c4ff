// Arbitrary text through the colour reader and the two string helpers.
#include "common/colour.h"
#include "common/string_utils.h"

#include "fuzz_support.h"

namespace {

bool InRange(int component)
{
    return component >= 0 && component <= 255;
}

// Checks a colour's components stay in 0..255, that ToString gives seven characters starting with
// '#', and that reading that text back yields the same components.
void CheckColour(const OrvikColour& colour)
{
    FUZZ_CHECK(InRange(colour.GetRed()) && InRange(colour.GetGreen()) && InRange(colour.GetBlue()));
    const wxString text = colour.ToString();
    FUZZ_CHECK(text.length() == 7 && text[0] == '#');
    const OrvikColour back(text);
    FUZZ_CHECK(back.GetRed() == colour.GetRed() && back.GetGreen() == colour.GetGreen() &&
               back.GetBlue() == colour.GetBlue());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvik_fuzz::FuzzInput input(data, size);
    const int red = input.Integral<int>();
    const int green = input.Integral<int>();
    const int blue = input.Integral<int>();
    const std::string pattern_bytes = input.String(8);
    // ISO-8859-1 turns each byte into exactly one character, so any byte sequence of up to eight
    // bytes gives a pattern of that length.
    const wxString pattern(pattern_bytes.data(), wxConvISO8859_1, pattern_bytes.size());
    const bool case_sensitive = input.Bool();
    const bool last = input.Bool();
    const std::string bytes = input.Rest();
    const wxString text = orvik_fuzz::TextOf(bytes);

    CheckColour(OrvikColour(text));
    OrvikColour set;
    // The fuzzed components may be negative or above 255, yet CheckColour still requires each
    // stored component to fall in 0..255.
    set.SetRGB(red, green, blue);
    CheckColour(set);

    // Joining the pieces with the pattern must rebuild the text exactly, and even empty text must
    // give at least one piece.
    const wxArrayString pieces = SplitString(text, pattern);
    FUZZ_CHECK(!pieces.empty());
    wxString joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            joined += pattern;
        joined += pieces[i];
    }
    FUZZ_CHECK(joined == text);
    if (!pattern.empty()) {
        for (const wxString& piece : pieces)
            FUZZ_CHECK(piece.find(pattern) == wxString::npos);
    }

    const int found = FindSubstring(text, pattern, case_sensitive, last);
    if (pattern.empty()) {
        FUZZ_CHECK(found == -1);
        return 0;
    }
    // Without case sensitivity, both sides are lowered before comparing.
    const wxString haystack = case_sensitive ? text : text.Lower();
    const wxString needle = case_sensitive ? pattern : pattern.Lower();
    if (found < 0) {
        FUZZ_CHECK(haystack.find(needle) == wxString::npos);
        return 0;
    }
    const std::size_t at = static_cast<std::size_t>(found);
    FUZZ_CHECK(haystack.compare(at, needle.length(), needle) == 0);
    // For the last match, no occurrence may start at or after the end of the found one; for "aaa"
    // with "aa", found 1 leaves nothing from 3.
    if (!last)
        FUZZ_CHECK(haystack.find(needle) == at);
    else
        FUZZ_CHECK(haystack.find(needle, at + needle.length()) == wxString::npos);
    return 0;
}
