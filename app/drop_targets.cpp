/*
 * Drops are routed by the format that arrived. OrvikEditorDataObject records which of its three
 * parts SetData filled, and OrvikDropTarget::OnData reads those flags to call OnDropFunction,
 * OnDropFiles or OnDropText. The editor target hands text and drag feedback to its editor, and
 * inserts a dropped command at the line under the pointer. Both the editor and frame targets pass
 * files to OpenDroppedFiles, which sorts out sessions, documents and names that cannot be opened.
 */
#include "app/drop_targets.h"

#include "app/app.h"
#include "app/frame.h"
#include "common/session_file.h"
#include "designplate/insert_function.h"
#include "editor/doc_manager.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_document.h"
#include "editor/text_edit_view.h"
#include "platform/paths.h"

#include <wx/filename.h>
#include <wx/stc/stc.h>

#include <cstring>

// --- OrvikEditorDataObject ---------------------------------------------------

OrvikEditorDataObject::OrvikEditorDataObject()
    : m_text(new wxTextDataObject), m_files(new wxFileDataObject),
      m_function(new OrvikWizardDataObject)
{
    // The composite takes ownership of the three parts; text is marked as its preferred format.
    Add(m_text, true);
    Add(m_files);
    Add(m_function);
}

bool OrvikEditorDataObject::SetData(const wxDataFormat& format, size_t length,
                                    const void* buffer)
{
    // The flags are cleared on every call, so they describe only the format of the latest SetData;
    // m_received is the part that format maps to, or null when none does.
    m_function_received = false;
    m_files_received = false;
    m_received = GetObject(format);
    if (format == WizardFormat())
        m_function_received = true;
    else if (format == wxDF_FILENAME)
        m_files_received = true;
    return wxDataObjectComposite::SetData(format, length, buffer);
}

wxString OrvikEditorDataObject::GetReceivedText() const
{
    // Text is read from whichever part received it; a file drop, or no match at all, yields an
    // empty string.
    if (m_received == m_text)
        return m_text->GetText();
    if (m_received == m_function)
        return m_function->GetText();
    return wxString();
}

// --- Drop targets ------------------------------------------------------------

OrvikDropTarget::OrvikDropTarget() : wxDropTarget(new OrvikEditorDataObject) {}

wxDragResult OrvikDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult proposed)
{
    // GetData fills the data object from the drag; if that fails, the drop is refused.
    if (!GetData())
        return wxDragNone;
    auto* data = static_cast<OrvikEditorDataObject*>(GetDataObject());
    if (!data)
        return wxDragNone;
    // A command is checked before files, and files before text; a rejected command or file drop
    // answers wxDragNone, while a text drop always answers with the proposed result.
    if (data->FunctionReceived())
        return OnDropFunction(x, y, data->GetReceivedText()) ? proposed : wxDragNone;
    if (data->FilesReceived())
        return OnDropFiles(x, y, data->GetFilenames()) ? proposed : wxDragNone;
    OnDropText(x, y, data->GetReceivedText());
    return proposed;
}

OrvikEditorDropTarget::OrvikEditorDropTarget(OrvikTextEditCtrl* editor) : m_editor(editor) {}

wxDragResult OrvikEditorDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult proposed)
{
    return m_editor->DoDragOver(x, y, proposed);
}

void OrvikEditorDropTarget::OnLeave()
{
    // The drag caret must not stay behind when the drag moves on.
    m_editor->DoDragLeave();
}

bool OrvikEditorDropTarget::OnDropText(wxCoord x, wxCoord y, const wxString& text)
{
    return m_editor->DoDropText(x, y, text);
}

bool OrvikEditorDropTarget::OnDropFunction(wxCoord x, wxCoord y, const wxString& name)
{
    // The drop point maps to a document position and then to its line; the API file comes from the
    // view's document manager, or is null when there is no view or the manager is another kind.
    const int pos = m_editor->PositionFromPoint(wxPoint(x, y));
    OrvikTextEditView* view = m_editor->GetView();
    auto* docs = view ? wxDynamicCast(view->GetDocumentManager(), OrvikDocManager) : nullptr;
    return InsertFunction(m_editor, docs ? docs->GetApiFile() : nullptr, name,
                          m_editor->LineFromPosition(pos));
}

bool OrvikEditorDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& paths)
{
    // Files dropped on an editor open through the main frame, just as on the frame itself; the
    // drop is always reported as accepted.
    OpenDroppedFiles(GetMainFrame(), paths);
    return true;
}

OrvikFrameDropTarget::OrvikFrameDropTarget(OrvikFrame* frame) : m_frame(frame) {}

bool OrvikFrameDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& paths)
{
    OpenDroppedFiles(m_frame, paths);
    return true;
}

void OpenDroppedFiles(OrvikFrame* frame, const wxArrayString& paths)
{
    if (!frame)
        return;
    // Only regular files: a FIFO or a device would hang the read. What is
    // left out is said as File > Open says it, once for all the names, after
    // the drop: the program that dragged them waits until it is over.
    wxArrayString unopened;
    for (const wxString& path : paths)
        if (!CanOpenAsDocument(path))
            unopened.push_back(path);
    if (!unopened.empty())
        frame->CallAfter([unopened] { ShowOpenErrors(unopened); });
    // A single session file loads that session; the same file dropped together with another is
    // opened as a document, like the rest.
    if (paths.size() == 1 && unopened.empty() && IsSessionPath(paths[0])) {
        frame->LoadSession(NormalisePath(paths[0]));
        return;
    }
    // Each path is checked again, so only openable ones reach the document manager, normalised,
    // and opened silently.
    for (const wxString& path : paths)
        if (CanOpenAsDocument(path))
            frame->GetDocumentManager()->CreateDocument(NormalisePath(path), wxDOC_SILENT);
}
