// Script text in the wizard's tests: wxString and UTF-8 bytes both ways, and
// whether a piece stands in it.
#pragma once

#include <wx/string.h>

#include <string>

namespace orvik_wizard_test {

inline std::string Str(const wxString& text)
{
    return std::string(text.utf8_str());
}

inline wxString W(const std::string& text)
{
    return wxString::FromUTF8(text);
}

inline bool Has(const std::string& text, const std::string& piece)
{
    return text.find(piece) != std::string::npos;
}

} // namespace orvik_wizard_test
