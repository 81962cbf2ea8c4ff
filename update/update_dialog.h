// Check for Updates: asks the maker's server whether newer versions of the
// program and of NSIS exist and shows the answer with a link for each.
#pragma once

#include "update/update_reply.h"

#include <wx/dialog.h>

#include <memory>

class OrvikHyperlink;
class wxButton;
class wxControl;
class wxScrolledWindow;
class wxStaticText;
struct OrvikUpdateWorkerLink;

class OrvikUpdateDialog : public wxDialog {
public:
    // Starts the check on a worker thread at once; the server is the maker's
    // unless ORVIK_UPDATE_URL names another.
    explicit OrvikUpdateDialog(wxWindow* parent);
    // Tells the worker to stop and leaves it: it ends on its own and applies
    // nothing. Closing never waits for the network or the compiler.
    ~OrvikUpdateDialog() override;

    // Shows the reply: the server's error in a message box, or the two
    // status lines with their links.
    void ApplyReply(const OrvikUpdateReply& reply);

    wxStaticText* GetFirstStatus() const { return m_first_status; }
    wxStaticText* GetSecondStatus() const { return m_second_status; }
    OrvikHyperlink* GetFirstLink() const { return m_first_link; }
    OrvikHyperlink* GetSecondLink() const { return m_second_link; }
    // The area the four texts scroll in.
    wxScrolledWindow* GetTexts() const { return m_texts; }

private:
    void OnReply(wxThreadEvent& event);
    // Sets a server text, wrapped to the dialog's text width.
    void SetWrappedLabel(wxControl* control, const wxString& text);
    // Fits the dialog to its texts, as far as its screen allows, and keeps
    // it on that screen.
    void FitOnScreen();

    wxScrolledWindow* m_texts = nullptr;
    wxButton* m_close = nullptr;
    wxStaticText* m_first_status = nullptr;
    wxStaticText* m_second_status = nullptr;
    OrvikHyperlink* m_first_link = nullptr;
    OrvikHyperlink* m_second_link = nullptr;
    std::shared_ptr<OrvikUpdateWorkerLink> m_link;
};
