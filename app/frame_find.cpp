// The main frame's find commands: one search routine with wrap-around and
// a per-editor cycle of hits.
#include "app/find_dialog.h"
#include "app/frame.h"
#include "compiler/compile_plate.h"
#include "editor/text_edit_ctrl.h"
#include "platform/message_box.h"

#include <algorithm>

bool OrvikFrame::PlateHasFocus() const
{
    wxWindow* focus = wxWindow::FindFocus();
    return focus && m_compile_plate && focus == m_compile_plate->GetTextCtrl();
}

wxStyledTextCtrl* OrvikFrame::FindTarget(OrvikFindCycle** cycle) const
{
    if (m_find_in_plate) {
        OrvikCompileText* text = m_compile_plate->GetTextCtrl();
        *cycle = &text->m_find_cycle;
        return text;
    }
    OrvikTextEditCtrl* editor = GetCurrentEditor();
    *cycle = editor ? &editor->m_find_cycle : nullptr;
    return editor;
}

void OrvikFrame::OpenFindDialog(const wxString& title, int style)
{
    // Destroyed before anything else: it points at the find data.
    if (m_find_dialog) {
        m_find_dialog->Destroy();
        m_find_dialog = nullptr;
    }
    // Find searches the output when the output has the focus; the output
    // takes no replacing.
    m_find_in_plate = (style & wxFR_REPLACEDIALOG) == 0 && PlateHasFocus();
    OrvikFindCycle* cycle = nullptr;
    wxStyledTextCtrl* target = FindTarget(&cycle);
    // A selection of the output seeds the search only within a line: it may
    // be all of a large log.
    const bool seeds =
        target && (!m_find_in_plate || target->LineFromPosition(target->GetSelectionStart()) ==
                                           target->LineFromPosition(target->GetSelectionEnd()));
    if (seeds && !target->GetSelectedText().empty())
        m_find_data->SetFindString(target->GetSelectedText());
    m_find_dialog = new OrvikFindReplaceDialog(this, m_find_data.get(), title, style);
    m_find_dialog->Show();
}

void OrvikFrame::OnFind(wxCommandEvent&)
{
    OpenFindDialog("Find", 0);
}

void OrvikFrame::OnReplace(wxCommandEvent&)
{
    OpenFindDialog("Replace", wxFR_REPLACEDIALOG);
}

void OrvikFrame::OnFindNext(wxCommandEvent& event)
{
    if (m_find_data->GetFindString().empty()) {
        OnFind(event);
        return;
    }
    m_find_in_plate = PlateHasFocus();
    const int flags = m_find_data->GetFlags();
    FindInEditor(m_find_data->GetFindString(), (flags & wxFR_MATCHCASE) != 0,
                 (flags & wxFR_WHOLEWORD) != 0, (flags & wxFR_DOWN) != 0);
}

bool OrvikFrame::StartFind(const wxString& text, bool match_case, bool whole_word, bool down)
{
    OrvikFindCycle* cycle = nullptr;
    if (FindTarget(&cycle) && cycle) {
        cycle->first_hit = -1;
        cycle->hit_count = 0;
    }
    return FindInEditor(text, match_case, whole_word, down);
}

bool OrvikFrame::ReplaceSelection(const wxString&, const wxString& replace)
{
    OrvikTextEditCtrl* editor = m_find_in_plate ? nullptr : GetCurrentEditor();
    if (!editor || editor->GetSelectionStart() == editor->GetSelectionEnd())
        return false;
    editor->ReplaceSelection(replace);
    return true;
}

bool OrvikFrame::FindInEditor(const wxString& text, bool match_case, bool whole_word, bool down)
{
    OrvikFindCycle* cycle = nullptr;
    wxStyledTextCtrl* editor = FindTarget(&cycle);
    if (!editor)
        return false;
    if (text != cycle->last_text) {
        cycle->hit_count = 0;
        cycle->first_hit = -1;
        cycle->last_text = text;
    }
    const int flags =
        (match_case ? wxSTC_FIND_MATCHCASE : 0) | (whole_word ? wxSTC_FIND_WHOLEWORD : 0);
    const int anchor = editor->GetAnchor();
    // The search starts one place past the anchor. Scintilla searches from
    // the selection's start, so the caret moves there too.
    const int start = std::clamp(down ? anchor + 1 : anchor - 1, 0, editor->GetLength());
    editor->SetSelection(start, start);
    // The output is searched as printed, across its display lines.
    auto search = [&] {
        return m_find_in_plate ? m_compile_plate->GetTextCtrl()->SearchOutput(down, flags, text)
                               : SearchScriptText(editor, down, flags, text);
    };
    int found = search();
    if (found < 0) {
        if (down) {
            // Only the caret moves: a miss then leaves it at the moved anchor.
            editor->SetCurrentPos(0);
        } else {
            editor->GotoPos(editor->GetLength());
        }
        found = search();
    }
    if (found < 0) {
        editor->GotoPos(editor->GetAnchor());
        if (m_find_report)
            OrvikMessageBox(wxString::Format("Cannot find the string '%s'.", text), "Orvik Lum",
                            wxOK | wxICON_EXCLAMATION);
        return false;
    }
    ++cycle->hit_count;
    editor->EnsureCaretVisible();
    const int pos = editor->GetCurrentPos();
    wxString message;
    if (cycle->first_hit < 0) {
        cycle->first_hit = pos;
    } else if (pos == cycle->first_hit && m_find_report) {
        message = wxString::Format("%d unique items found in the current document.",
                                   cycle->hit_count - 1);
        cycle->first_hit = -1;
        cycle->hit_count = 0;
    }
    if (message.empty()) {
        editor->SetSelection(pos, editor->GetSelectionEnd());
    } else {
        editor->SetAnchor(anchor);
        editor->SetCurrentPos(anchor);
    }
    // The output has no folds; a script's hit may sit in a folded block.
    if (auto* script = dynamic_cast<OrvikTextEditCtrl*>(editor))
        script->RevealLine(script->LineFromPosition(script->GetCurrentPos()));
    editor->EnsureCaretVisible();
    if (!message.empty())
        OrvikMessageBox(message, "Orvik Lum", wxOK | wxICON_EXCLAMATION);
    return true;
}
