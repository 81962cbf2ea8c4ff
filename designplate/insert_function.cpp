/*
 * Looks up a command in the API file, reads its parameters from the call tip, and, when it has
 * any, asks for their values in the function wizard. The resulting lines go in before the chosen
 * line, with that line's indentation and the editor's line ends, and the caret is left after them.
 * The wizard's choices of the script's names come through OrvikEditorLists. ScriptFunctionNames
 * takes those names from the section outline when it is current, else from a scan of the text.
 */
#include "designplate/insert_function.h"

#include "designplate/function_params.h"
#include "designplate/function_wizard.h"
#include "designplate/section_outline.h"
#include "designplate/tree_panel.h"
#include "editor/api_file.h"
#include "editor/editing_commands.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_view.h"
#include "platform/message_box.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// The script's own names, for the choices the function wizard offers.
class OrvikEditorLists : public OrvikScriptLists {
public:
    explicit OrvikEditorLists(OrvikTextEditCtrl* editor) : m_editor(editor) {}
    wxString GetVariableNames() const override { return m_editor->GetVariableNames(); }
    wxString GetFunctionNames() const override { return ScriptFunctionNames(m_editor); }
    wxString GetBlockLabels(int line) const override { return m_editor->GetBlockLabels(line); }

private:
    OrvikTextEditCtrl* m_editor;
};

// The file of the editor's script; "" for a script never saved.
wxString ScriptPathOf(OrvikTextEditCtrl* editor)
{
    OrvikTextEditView* view = editor->GetView();
    wxDocument* doc = view ? view->GetDocument() : nullptr;
    return doc ? doc->GetFilename() : wxString();
}

} // namespace

bool InsertFunction(OrvikTextEditCtrl* editor, const OrvikApiFile* api, const wxString& name,
                    int line)
{
    const int entry = api ? api->FindEntry(name) : -1;
    if (entry < 0) {
        OrvikMessageBox("Error occurred loading function parameters.", "Orvik Lum",
                        wxOK | wxICON_ERROR, editor);
        return false;
    }
    line = std::clamp(line, 0, std::max(editor->GetLineCount() - 1, 0));
    const OrvikEditorLists lists(editor);
    OrvikFunctionParams params(name, 0);
    params.SetEditor(&lists, line);
    if (!params.ParseSyntax(api->GetCallTip(entry))) {
        OrvikMessageBox("Error setting function arguments.", "Orvik Lum", wxOK | wxICON_ERROR,
                        editor);
        return true;
    }

    // A command without parameters is inserted as its bare name on one line.
    wxArrayString lines(1, &name);
    if (params.GetCount() > 0) {
        OrvikFunctionWizard wizard(editor, params, wxID_ANY, ScriptPathOf(editor));
        if (wizard.RunModal() != wxID_OK)
            return true;
        // The wizard's text, together with any files chosen in its list, may expand to several
        // lines.
        lines = ExpandFileList(wizard.GetCommandText(), wizard.GetChosenFiles());
    }

    const int start = editor->PositionFromLine(line);
    const std::string line_bytes = editor->GetLineBytes(line);
    const std::string_view indentation = LeadingIndentation(line_bytes);
    const std::string text =
        BuildInsertText(wxString::FromUTF8(indentation.data(), indentation.size()), lines,
                        LineEnd(editor->GetEOLMode()))
            .utf8_string();
    editor->ReplaceRangeBytes(start, start, text);
    // After the indentation of the line that moved down.
    editor->GotoPos(start + static_cast<int>(text.size() + indentation.size()));
    if (editor->GetParent())
        editor->GetParent()->SetFocus();
    editor->SetFocus();
    return true;
}

wxString ScriptFunctionNames(OrvikTextEditCtrl* editor)
{
    if (auto* tree = dynamic_cast<OrvikSectionTree*>(editor->GetSectionTree())) {
        tree->NoteLoadCount(editor->GetLoadCount());
        if (tree->IsCurrent())
            return OutlineFunctionNames(tree->GetModel().GetEntries());
    }
    const char* text = editor->GetCharacterPointer();
    // A control that returns no text pointer yields an empty list.
    if (!text)
        return wxString();
    // Names are matched without case only when the "nsis.ignorecase" property is exactly 1; it is
    // read as 0 when unset.
    return ScanFunctionNames(std::string_view(text, static_cast<std::size_t>(editor->GetLength())),
                             editor->GetPropertyInt("nsis.ignorecase", 0) == 1);
}
