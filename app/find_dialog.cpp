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
    m_frame->FindInEditor(event.GetFindString(), MatchCase(event), WholeWord(event), true);
}

void OrvikFindReplaceDialog::OnReplaceAll(wxFindDialogEvent& event)
{
    OrvikTextEditCtrl* editor = m_frame->GetCurrentEditor();
    if (!editor) {
        OrvikMessageBox("Error finding text control", "Orvik Error", wxOK | wxICON_EXCLAMATION);
        return;
    }
    ReplaceAllInEditor(editor, event.GetFindString(), event.GetReplaceString(),
                       event.GetFlags() & (wxSTC_FIND_WHOLEWORD | wxSTC_FIND_MATCHCASE));
}

void ReplaceAllInEditor(wxStyledTextCtrl* editor, const wxString& find, const wxString& replace,
                        int flags)
{
    if (find.empty())
        return;
    // Positions are bytes of the control's text.
    const int find_length = static_cast<int>(find.utf8_str().length());
    const int replace_length = static_cast<int>(replace.utf8_str().length());
    const int start = editor->PositionFromLine(editor->GetCurrentLine());

    int hit = editor->FindText(start, editor->GetLength(), find, flags);
    while (hit >= 0) {
        editor->SetTargetStart(hit);
        editor->SetTargetEnd(hit + find_length);
        editor->ReplaceTarget(replace);
        // A search whose start lies past its end runs backwards: stop.
        const int from = hit + replace_length;
        hit = from < editor->GetLength()
                  ? editor->FindText(from, editor->GetLength(), find, flags)
                  : -1;
    }
    int end = start;
    hit = editor->FindText(0, end, find, flags);
    while (hit >= 0) {
        editor->SetTargetStart(hit);
        editor->SetTargetEnd(hit + find_length);
        editor->ReplaceTarget(replace);
        end += replace_length - find_length;
        const int from = hit + replace_length;
        hit = from < end ? editor->FindText(from, end, find, flags) : -1;
    }
}

void OrvikFindReplaceDialog::OnFindClose(wxFindDialogEvent&)
{
    // The dialog stays until the next Find or Replace or the frame's end.
}
