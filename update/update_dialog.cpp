#include "update/update_dialog.h"

#include "common/hyperlink.h"
#include "platform/child_process.h"
#include "platform/http_client.h"
#include "platform/message_box.h"
#include "prefs/preference_keys.h"
#include "update/update_reply.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/uri.h>

#include <chrono>

namespace {

// The pause before the request, as a courtesy to a program that has just
// started.
constexpr auto kPauseBeforeRequest = std::chrono::milliseconds(1000);
constexpr int kVersionTimeoutMs = 10000;
constexpr char kNsisDownloadPage[] = "https://nsis.sourceforge.io/Download";

std::string MakerHost()
{
    return std::string(wxURI(kMakerWebAddress).GetServer().utf8_str());
}

void StyleLink(OrvikHyperlink* link)
{
    link->SetBold(true);
    link->SetHoverUnderline(true);
    link->SetLinkColour(*wxBLUE);
    link->SetVisitedColour(*wxBLUE);
    link->SetHoverColour(*wxRED);
    link->SetHoverEffects(true);
    link->UpdateLink(true);
}

} // namespace

wxString GetProgramVersion(const wxString& program_path)
{
    if (!wxFileName::FileExists(program_path))
        return wxString();
    // The compiler here prints its version for -VERSION; without arguments
    // it prints only its usage.
    const auto run =
        RunCapturingOutput({std::string(program_path.fn_str()), "-VERSION"}, kVersionTimeoutMs);
    if (!run || run->exit_code != 0 || run->output.empty())
        return wxString();
    return VersionFromOutput(wxString::FromUTF8(run->output));
}

OrvikUpdateDialog::OrvikUpdateDialog(wxWindow* parent, const std::string& host, int port)
    : wxDialog(parent, wxID_ANY, "Check for Updates", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU, "dialog")
{
    m_first_status = new wxStaticText(this, wxID_ANY, "Checking for updates, please wait...",
                                      wxDefaultPosition, wxSize(300, -1), 0, "message");
    m_second_status = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition,
                                       wxSize(300, -1), 0, "message");
    m_first_link =
        new OrvikHyperlink(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(270, -1), 0,
                           wxString(), wxString(kMakerWebAddress) + "orvik/downloads.php");
    m_second_link = new OrvikHyperlink(this, wxID_ANY, wxString(), wxDefaultPosition,
                                       wxSize(270, -1), 0, wxString(), kNsisDownloadPage);
    auto* close = new wxButton(this, wxID_OK, "Close", wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "button");

    wxFont font = m_first_status->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    font.SetFamily(wxFONTFAMILY_SWISS);
    m_first_status->SetFont(font);
    m_second_status->SetFont(font);
    StyleLink(m_first_link);
    StyleLink(m_second_link);
    m_second_status->Hide();
    m_first_link->Hide();
    m_second_link->Hide();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_first_status, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    sizer->Add(m_first_link, 0, wxLEFT | wxRIGHT, 40);
    sizer->AddSpacer(10);
    sizer->Add(m_second_status, 0, wxLEFT | wxRIGHT, 10);
    sizer->Add(m_second_link, 0, wxLEFT | wxRIGHT, 40);
    sizer->AddStretchSpacer();
    sizer->Add(close, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
    SetSizer(sizer);
    SetMinClientSize(wxSize(325, 140));
    Fit();
    CentreOnParent();
    Bind(wxEVT_THREAD, &OrvikUpdateDialog::OnReply, this);

    const wxString compiler =
        ReadText(wxConfigBase::Get(), kPrefNsisPath, UpdateCheckDefaultNsisPath());
    const std::string server = host.empty() ? MakerHost() : host;
    m_request =
        UpdateRequest(UpdateRequestPath(kProgramVersion, GetProgramVersion(compiler)), server);
    const int server_port = port > 0 ? port : kUpdatePort;
    // The worker touches no window: its answer arrives as an event.
    m_worker = std::thread([this, server, server_port, request = m_request] {
        const auto pause_end = std::chrono::steady_clock::now() + kPauseBeforeRequest;
        while (!m_cancel && std::chrono::steady_clock::now() < pause_end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (m_cancel)
            return;
        std::string error;
        const std::optional<std::string> reply =
            HttpExchange(server, server_port, request, OrvikHttpLimits(), m_cancel, &error);
        if (m_cancel)
            return;
        auto* event = new wxThreadEvent();
        event->SetString(reply ? wxString::FromUTF8(ReplyBody(*reply))
                               : "[Error]\nMsg=" + wxString::FromUTF8(error));
        wxQueueEvent(this, event);
    });
}

OrvikUpdateDialog::~OrvikUpdateDialog()
{
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

void OrvikUpdateDialog::OnReply(wxThreadEvent& event)
{
    ApplyReply(std::string(event.GetString().utf8_str()));
}

void OrvikUpdateDialog::ApplyReply(const std::string& body)
{
    const OrvikUpdateReply reply = ParseUpdateReply(body);
    if (reply.error) {
        OrvikMessageBox(reply.error_message, "Message", wxOK | wxCENTRE);
        return;
    }
    if (reply.has_program) {
        m_first_status->SetLabel(reply.program_description);
        m_first_link->SetURL(reply.program_url);
        m_first_link->SetLabel(reply.program_link_text);
        m_first_link->Show();
    } else {
        m_first_status->SetLabel("No update information available for Orvik Lum.");
    }
    m_first_status->Show();
    if (reply.has_nsis) {
        m_second_status->SetLabel(reply.nsis_description);
        m_second_link->SetURL(reply.nsis_url);
        m_second_link->SetLabel(reply.nsis_link_text);
        m_second_link->Show();
    } else {
        m_second_status->SetLabel("No update information available for NSIS.");
    }
    m_second_status->Show();
    Layout();
}
