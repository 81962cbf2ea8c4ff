/*
 * Finds a script line's command word for call tips, and decides whether a typed character after
 * command-styled text brings up a tip.
 */
#include "editor/call_tip.h"

wxString CallTipCommandWord(const wxString& line_text)
{
    wxString word = line_text;
    word.Trim(false);
    std::size_t cut = word.find(wxS(' '));
    if (cut == wxString::npos)
        cut = word.find(wxS('\t'));
    if (cut != wxString::npos)
        word.Truncate(cut);
    // The trailing trim removes a tab left before the cut, so "Name\t x" gives "Name".
    word.Trim(true);
    return word;
}

bool IsCallTipTrigger(int added_char, int style_before_caret)
{
    const bool letter =
        (added_char >= 'A' && added_char <= 'Z') || (added_char >= 'a' && added_char <= 'z');
    const bool command_style =
        style_before_caret == 5 || (style_before_caret >= 9 && style_before_caret <= 12);
    return letter && command_style;
}
