// Inserting an API command into a script through the function wizard: from
// the Functions list (Enter, a double click) or dropped on an editor.
#pragma once

#include <wx/string.h>

class OrvikApiFile;
class OrvikTextEditCtrl;

// Asks for the command's arguments in the function wizard (when it has
// any) and inserts the command before the line, indented like it. False
// when the API file (null for none) has no such command.
bool InsertFunction(OrvikTextEditCtrl* editor, const OrvikApiFile* api, const wxString& name,
                    int line);

// The script's function names for the wizard's choices, each followed by
// ";": the outline's when it follows the text, else a scan of the text,
// which a large script's lexer would take long to fold.
wxString ScriptFunctionNames(OrvikTextEditCtrl* editor);
