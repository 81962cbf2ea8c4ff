// What can be dropped on the program: files on the main frame or an editor,
// text on an editor, and an NSIS command dragged from the functions list.
#pragma once

#include "common/wizard_data_object.h"

#include <wx/dataobj.h>
#include <wx/dnd.h>

class OrvikFrame;
class OrvikTextEditCtrl;

// The data an editor accepts: text first, then files, then a command.
class OrvikEditorDataObject : public wxDataObjectComposite {
public:
    OrvikEditorDataObject();

    bool SetData(const wxDataFormat& format, size_t length, const void* buffer) override;

    bool FunctionReceived() const { return m_function_received; }
    bool FilesReceived() const { return m_files_received; }
    wxString GetReceivedText() const;
    const wxArrayString& GetFilenames() const { return m_files->GetFilenames(); }

private:
    wxTextDataObject* m_text;
    wxFileDataObject* m_files;
    OrvikWizardDataObject* m_function;
    wxDataObjectSimple* m_received = nullptr;
    bool m_function_received = false;
    bool m_files_received = false;
};

class OrvikDropTarget : public wxDropTarget {
public:
    OrvikDropTarget();

    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult proposed) override;

    virtual bool OnDropText(wxCoord x, wxCoord y, const wxString& text) = 0;
    virtual bool OnDropFunction(wxCoord x, wxCoord y, const wxString& name) = 0;
    virtual bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& paths) = 0;
};

class OrvikEditorDropTarget : public OrvikDropTarget {
public:
    explicit OrvikEditorDropTarget(OrvikTextEditCtrl* editor);

    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult proposed) override;
    void OnLeave() override;
    bool OnDropText(wxCoord x, wxCoord y, const wxString& text) override;
    bool OnDropFunction(wxCoord x, wxCoord y, const wxString& name) override;
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& paths) override;

private:
    OrvikTextEditCtrl* m_editor;
};

class OrvikFrameDropTarget : public wxFileDropTarget {
public:
    explicit OrvikFrameDropTarget(OrvikFrame* frame);

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& paths) override;

private:
    OrvikFrame* m_frame;
};

// Opens dropped files: one session file loads that session; otherwise each
// regular file opens as a document. The names that cannot be opened (a
// FIFO, a device, a folder, a missing file) are said in one message.
void OpenDroppedFiles(OrvikFrame* frame, const wxArrayString& paths);
