// Check for Updates: asks the maker's server whether newer versions of the
// program and of NSIS exist and shows the answer with a link for each.
#pragma once

#include <wx/dialog.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class OrvikHyperlink;
class wxStaticText;

class OrvikUpdateDialog : public wxDialog {
public:
    // The maker's server unless a test names another.
    explicit OrvikUpdateDialog(wxWindow* parent, const std::string& host = std::string(),
                               int port = 0);
    // Stops the worker (it ends within a tenth of a second) and waits for it.
    ~OrvikUpdateDialog() override;

    // Shows what the server's reply body says; the GUI thread calls it.
    void ApplyReply(const std::string& body);

    wxStaticText* GetFirstStatus() const { return m_first_status; }
    wxStaticText* GetSecondStatus() const { return m_second_status; }
    OrvikHyperlink* GetFirstLink() const { return m_first_link; }
    OrvikHyperlink* GetSecondLink() const { return m_second_link; }
    // The request the worker sends.
    const std::string& GetRequest() const { return m_request; }

private:
    void OnReply(wxThreadEvent& event);

    wxStaticText* m_first_status = nullptr;
    wxStaticText* m_second_status = nullptr;
    OrvikHyperlink* m_first_link = nullptr;
    OrvikHyperlink* m_second_link = nullptr;
    std::string m_request;
    std::atomic<bool> m_cancel{false};
    std::thread m_worker;
};

// The compiler's version from its own output; "" when it cannot be run or
// tells none.
wxString GetProgramVersion(const wxString& program_path);
