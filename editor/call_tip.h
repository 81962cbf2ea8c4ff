// When the editor shows a call tip and for which word.
#pragma once

#include <wx/string.h>

// The command word of a script line, looked up in the API file. The cut
// falls at the first blank even when a tab comes before it, so a command
// followed by a tab and arguments holding a blank finds no tip; kept as the
// program has always behaved.
wxString CallTipCommandWord(const wxString& line_text);

// A tip comes up when an ASCII letter was typed right after text the lexer
// styles as a command: function (5), section, subsection, conditional define
// or macro (9 to 12).
bool IsCallTipTrigger(int added_char, int style_before_caret);
