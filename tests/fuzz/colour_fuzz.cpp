// Arbitrary text through the colour reader and the two string helpers.
#include "common/colour.h"
#include "common/string_utils.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool InRange(int component)
{
    return component >= 0 && component <= 255;
}

void CheckColour(const OrvikColour& colour)
{
    Check(InRange(colour.GetRed()) && InRange(colour.GetGreen()) && InRange(colour.GetBlue()));
    const wxString text = colour.ToString();
    Check(text.length() == 7 && text[0] == '#');
    const OrvikColour back(text);
    Check(back.GetRed() == colour.GetRed() && back.GetGreen() == colour.GetGreen() &&
          back.GetBlue() == colour.GetBlue());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    const int red = provider.ConsumeIntegral<int>();
    const int green = provider.ConsumeIntegral<int>();
    const int blue = provider.ConsumeIntegral<int>();
    const std::string pattern_bytes = provider.ConsumeRandomLengthString(8);
    const wxString pattern(pattern_bytes.data(), wxConvISO8859_1, pattern_bytes.size());
    const bool case_sensitive = provider.ConsumeBool();
    const bool last = provider.ConsumeBool();
    const std::string bytes = provider.ConsumeRemainingBytesAsString();
    // Valid UTF-8 when it is, otherwise every byte as a character of its own.
    wxString text = wxString::FromUTF8(bytes);
    if (text.empty() && !bytes.empty())
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());

    CheckColour(OrvikColour(text));
    OrvikColour set;
    set.SetRGB(red, green, blue);
    CheckColour(set);

    const wxArrayString pieces = SplitString(text, pattern);
    Check(!pieces.empty());
    wxString joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            joined += pattern;
        joined += pieces[i];
    }
    Check(joined == text);
    if (!pattern.empty()) {
        for (const wxString& piece : pieces)
            Check(piece.find(pattern) == wxString::npos);
    }

    const int found = FindSubstring(text, pattern, case_sensitive, last);
    if (pattern.empty()) {
        Check(found == -1);
        return 0;
    }
    const wxString haystack = case_sensitive ? text : text.Lower();
    const wxString needle = case_sensitive ? pattern : pattern.Lower();
    if (found < 0) {
        Check(haystack.find(needle) == wxString::npos);
        return 0;
    }
    const std::size_t at = static_cast<std::size_t>(found);
    Check(haystack.compare(at, needle.length(), needle) == 0);
    if (!last)
        Check(haystack.find(needle) == at);
    else
        Check(haystack.find(needle, at + needle.length()) == wxString::npos);
    return 0;
}
