/*
 * Turns the find and replace dialog's events into calls on the main frame, and does Replace All
 * itself on the current editor. Find goes to the frame's StartFind and Find Next to FindInEditor,
 * each with the case, word and direction bits read from the event's flags. Replace changes the
 * selection through the frame, then looks for the next hit.
 */
#include "app/find_dialog.h"

#include "app/frame.h"
#include "editor/text_edit_ctrl.h"
#include "platform/message_box.h"

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikFindReplaceDialog, wxFindReplaceDialog)
    EVT_FIND(wxID_ANY, OrvikFindReplaceDialog::OnFind)
    EVT_FIND_NEXT(wxID_ANY, OrvikFindReplaceDialog::OnFindNext)
    EVT_FIND_REPLACE(wxID_ANY, OrvikFindReplaceDialog::OnReplace)
    EVT_FIND_REPLACE_ALL(wxID_ANY, OrvikFindReplaceDialog::OnReplaceAll)
    EVT_FIND_CLOSE(wxID_ANY, OrvikFindReplaceDialog::OnFindClose)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

bool MatchCase(const wxFindDialogEvent& event)
{
    return (event.GetFlags() & wxFR_MATCHCASE) != 0;
}

bool WholeWord(const wxFindDialogEvent& event)
{
    return (event.GetFlags() & wxFR_WHOLEWORD) != 0;
}

bool Down(const wxFindDialogEvent& event)
{
    return (event.GetFlags() & wxFR_DOWN) != 0;
}

} // namespace

OrvikFindReplaceDialog::OrvikFindReplaceDialog(OrvikFrame* frame, wxFindReplaceData* data,
                                               const wxString& title, int style)
    : wxFindReplaceDialog(frame, data, title, style), m_frame(frame)
{
}

void OrvikFindReplaceDialog::OnFind(wxFindDialogEvent& event)
{
    m_frame->StartFind(event.GetFindString(), MatchCase(event), WholeWord(event), Down(event));
}

void OrvikFindReplaceDialog::OnFindNext(wxFindDialogEvent& event)
{
    m_frame->FindInEditor(event.GetFindString(), MatchCase(event), WholeWord(event),
                          Down(event));
}

void OrvikFindReplaceDialog::OnReplace(wxFindDialogEvent& event)
{
    m_frame->ReplaceSelection(event.GetFindString(), event.GetReplaceString());
    // After a replacement the next hit is always sought downwards, whatever direction the dialog
    // has set.
    m_frame->FindInEditor(event.GetFindString(), MatchCase(event), WholeWord(event), true);
}

void OrvikFindReplaceDialog::OnReplaceAll(wxFindDialogEvent& event)
{
    OrvikTextEditCtrl* editor = m_frame->GetCurrentEditor();
    if (!editor) {
        OrvikMessageBox("Error finding text control", "Orvik Error", wxOK | wxICON_EXCLAMATION);
        return;
    }
    // Only the whole-word and match-case bits are passed on; the direction bit is dropped, since
    // Replace All covers the whole text either way.
    ReplaceAllInEditor(editor, event.GetFindString(), event.GetReplaceString(),
                       event.GetFlags() & (wxSTC_FIND_WHOLEWORD | wxSTC_FIND_MATCHCASE));
}

void ReplaceAllInEditor(wxStyledTextCtrl* editor, const wxString& find, const wxString& replace,
                        int flags)
{
    // An empty find text would match everywhere with nothing to consume, so nothing is replaced.
    if (find.empty())
        return;
    // Positions are bytes of the control's text. A hit's end comes from the
    // search: without match case it may differ in length from the find text.
    const wxScopedCharBuffer replacement = replace.utf8_str();
    const int replace_length = static_cast<int>(replacement.length());
    const int start = editor->PositionFromLine(editor->GetCurrentLine());
    // One Undo takes back the whole Replace All.
    OrvikUndoGuard undo(editor);
    auto replace_hit = [&](int hit, int hit_end) {
        editor->SetTargetRange(hit, hit_end);
        editor->ReplaceTargetRaw(replacement.data(), replace_length);
        // Returns how far the text after the hit moved: "ab" replaced by "xyz" gives 3 - 2 = +1.
        return replace_length - (hit_end - hit);
    };

    int hit_end = 0;
    int hit = FindScriptText(editor, start, editor->GetLength(), find, flags, &hit_end);
    while (hit >= 0) {
        replace_hit(hit, hit_end);
        // A search whose start lies past its end runs backwards: stop.
        const int from = hit + replace_length;
        hit = from < editor->GetLength()
                  ? FindScriptText(editor, from, editor->GetLength(), find, flags, &hit_end)
                  : -1;
    }
    // The second pass runs from the top up to the first pass's start. Its bound follows the text
    // shifted by each replacement: with start 100, two "ab" to "xyz" replacements move end to 102.
    int end = start;
    hit = FindScriptText(editor, 0, end, find, flags, &hit_end);
    while (hit >= 0) {
        end += replace_hit(hit, hit_end);
        const int from = hit + replace_length;
        hit = from < end ? FindScriptText(editor, from, end, find, flags, &hit_end) : -1;
    }
}

void OrvikFindReplaceDialog::OnFindClose(wxFindDialogEvent&)
{
    // The dialog stays until the next Find or Replace or the frame's end.
}
