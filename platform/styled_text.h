// Fonts of the styled text control's styles.
#pragma once

#include <wx/font.h>
#include <wx/stc/stc.h>

// Gives a style the font's face, size, weight, slant, underline and
// encoding, as StyleSetFont does, without the text it measures first on GTK
// to ready the native font: that makes a set of fonts in GTK's own text
// context that the control never draws with, a cost at every start and
// every open editor.
inline void SetStyleFont(wxStyledTextCtrl& ctrl, int style, const wxFont& font)
{
    ctrl.StyleSetFontAttr(style, font.GetPointSize(), font.GetFaceName(),
                          font.GetWeight() == wxFONTWEIGHT_BOLD,
                          font.GetStyle() != wxFONTSTYLE_NORMAL, font.GetUnderlined(),
                          font.GetEncoding());
}
