// What the script documents, their views and their editors need from the
// program around them. The main frame provides it and hands it to the
// document manager, which every document, view and editor reaches it
// through; without one (a test's lone editor, a closing program) the editor
// works alone.
#pragma once

#include <wx/string.h>

class wxDocument;
class wxView;
class wxWindow;
class OrvikApiFile;
class OrvikChildFrame;
class OrvikHtmlPrinting;
class OrvikTextEditCtrl;

class OrvikEditorHost {
public:
    virtual ~OrvikEditorHost() = default;

    // The API file: call tips, keyword list 0, the function wizard's syntax.
    virtual const OrvikApiFile& GetApiFile() const = 0;
    virtual OrvikHtmlPrinting* GetPrinting() const = 0;
    // The program's main window, which dialogs of the editors centre on.
    virtual wxWindow* GetMainWindow() = 0;

    // A new view's frame among the program's document frames.
    virtual OrvikChildFrame* CreateChildFrame(wxDocument* doc, wxView* view, long extra_style) = 0;
    // Whether a new document frame opens maximised, as the current one is.
    virtual bool OpensMaximized() const = 0;
    // Opens the file after what is being opened now.
    virtual void QueueOpen(const wxString& path) = 0;
    // True while a document opens behind the current one: its view neither
    // takes the focus nor becomes current.
    virtual bool OpensInBackground() const = 0;

    // The tab bar of the open documents; false when there is none.
    virtual bool AddDocumentTab(const wxString& path, bool modified) = 0;
    virtual void RenameDocumentTab(const wxString& old_path, const wxString& new_path,
                                   bool modified) = 0;
    virtual void RemoveDocumentTab(const wxString& path) = 0;
    virtual void SelectDocumentTab(const wxString& path, bool modified) = 0;

    // The outline of the scripts: the editor is the current one now (null
    // for none); its text or caret has changed; it is going away.
    virtual void ShowOutlineOf(OrvikTextEditCtrl* editor) = 0;
    virtual void UpdateOutlineOf(OrvikTextEditCtrl* editor) = 0;
    virtual void ForgetEditor(OrvikTextEditCtrl* editor) = 0;
};
