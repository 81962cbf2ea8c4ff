/*
 * Converts between a colour's three 0-255 components and the "#rrggbb" text of the settings store,
 * reading text leniently and clamping numbers.
 */
#include "common/colour.h"

#include <algorithm>
#include <cstdio>

bool OrvikColour::FromString(const wxString& text)
{
    static const wxString kDigits = "1234567890abcdefgABCDEFG";
    wxString kept;
    for (const wxUniChar c : text) {
        // Only the first six accepted characters count, so "#12345678" reads as 12, 34, 56.
        if (kept.length() == 6)
            break;
        if (kDigits.Find(c) != wxNOT_FOUND)
            kept += c;
    }
    // Short text is padded: "#abc" becomes "abc000", giving 171, 192 and 0.
    while (kept.length() < 6)
        kept += '0';
    m_red = HexPairValue(kept[0], kept[1]);
    m_green = HexPairValue(kept[2], kept[3]);
    m_blue = HexPairValue(kept[4], kept[5]);
    return true;
}

bool OrvikColour::SetRGB(int red, int green, int blue)
{
    m_red = std::clamp(red, 0, 255);
    m_green = std::clamp(green, 0, 255);
    m_blue = std::clamp(blue, 0, 255);
    return true;
}

wxString OrvikColour::ToString() const
{
    char text[8];
    // Every component is within 0-255, so two digits each, "#" and the terminator fill the eight
    // bytes exactly.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>(m_red),
                  static_cast<unsigned>(m_green), static_cast<unsigned>(m_blue));
    m_text = text;
    return wxString::FromAscii(text);
}

int OrvikColour::HexPairValue(wxUniChar first, wxUniChar second)
{
    return HexDigitValue(first) * 16 + HexDigitValue(second);
}

int OrvikColour::HexDigitValue(wxUniChar c)
{
    const wxUniChar::value_type v = c.GetValue();
    // A '0' falls through to the final return, which gives it 0 all the same.
    if (v >= '1' && v <= '9')
        return static_cast<int>(v - '0');
    if (v >= 'a' && v <= 'f')
        return static_cast<int>(v - 'a' + 10);
    if (v >= 'A' && v <= 'F')
        return static_cast<int>(v - 'A' + 10);
    return 0;
}
