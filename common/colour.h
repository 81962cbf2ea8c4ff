// A colour and its text form, "#" and six hexadecimal digits, as the
// settings store keeps colours.
#pragma once

#include <wx/string.h>

#include <string>

class OrvikColour {
public:
    OrvikColour() = default;
    explicit OrvikColour(const wxString& text) { FromString(text); }

    // Reads the hexadecimal digits of the text in order, skipping anything
    // else; "g" and "G" take a digit place and count 0 (stored settings rely
    // on this reading), and missing digits count 0. Always true.
    bool FromString(const wxString& text);
    // Components outside 0-255 are clamped. Always true.
    bool SetRGB(int red, int green, int blue);
    // "#rrggbb" in lower case.
    wxString ToString() const;

    int GetRed() const { return m_red; }
    int GetGreen() const { return m_green; }
    int GetBlue() const { return m_blue; }

    static int HexPairValue(wxUniChar first, wxUniChar second);
    // "1"-"9", "a"-"f", "A"-"F"; every other character counts 0.
    static int HexDigitValue(wxUniChar c);

private:
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    // The last text made by ToString.
    mutable std::string m_text;
};
