// The document manager of the script documents.
#pragma once

#include "platform/paths.h"

#include <wx/docview.h>

#include <unordered_map>

class OrvikApiFile;
class OrvikEditorHost;
class OrvikTextEditCtrl;

class OrvikDocManager : public wxDocManager {
public:
    using wxDocManager::wxDocManager;

    // What the documents, views and editors need from the program; null
    // while there is no main frame.
    OrvikEditorHost* GetHost() const { return m_host; }
    void SetHost(OrvikEditorHost* host) { m_host = host; }
    // The host's API file; null without a host.
    const OrvikApiFile* GetApiFile() const;

    // Each name added to the recent files rebuilds the recent-files menu of
    // every open document: names of documents opened behind the current one
    // wait, and only the last the list keeps are added once all are open.
    void AddFileToHistory(const wxString& file) override;
    void AddWaitingFilesToHistory();

    // The current view's editor, when there is one.
    OrvikTextEditCtrl* GetCurrentEditor() const;
    // Gives the keyboard to the current editor, its frame restored first.
    void FocusCurrentEditor();

    // As the framework's, but an open document is found by what file it is
    // (FindOpenDocument) rather than by comparing normalised names, which
    // made each open cost a pass of wxFileName work over every open
    // document: opening n files cost n².
    wxDocument* CreateDocument(const wxString& path, long flags = 0) override;
    // The open, saved document of this file (through links too), other than
    // `except`; null when there is none.
    wxDocument* FindOpenDocument(const wxString& path, const wxDocument* except = nullptr);

    wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int count, wxString& path,
                                      long flags, bool save = false) override;
    wxDocTemplate* FindTemplateForPath(const wxString& path) override;
    wxString MakeNewDocumentName() override;
    // The Design Plate's View page shows the outline of the document that is
    // current now, whichever way it became current.
    void ActivateView(wxView* view, bool activate = true) override;
    // Puts a document just before another in the manager's order (the order
    // of Save All and of the session written at exit).
    void MoveDocumentBefore(wxDocument* doc, wxDocument* next);

private:
    struct KnownFile {
        wxString name;
        OrvikFileIdentity identity;
    };

    OrvikEditorHost* m_host = nullptr;
    // What file each open document's name stood for when last looked at,
    // taken again when the name changes. Entries of closed documents go at
    // the next look; one for a document made again at the same address is
    // taken again only if its name differs, as for any other.
    std::unordered_map<const wxDocument*, KnownFile> m_known_files;
    wxArrayString m_waiting_history;
};

// The host of the document's (or view's) manager; null when there is none.
OrvikEditorHost* EditorHostOf(const wxDocument* doc);
OrvikEditorHost* EditorHostOf(const wxView* view);

// The Open dialog's list of file types: the NSIS entry first, then each
// visible template as "description (filter) |filter".
wxString MakeOpenDialogFilter(wxDocTemplate** templates, int count);
