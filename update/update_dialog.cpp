#include "update/update_dialog.h"

#include "common/hyperlink.h"
#include "common/window_placement.h"
#include "platform/message_box.h"
#include "prefs/preference_keys.h"
#include "update/update_check.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <atomic>
#include <mutex>
#include <thread>

// What the dialog and its worker share. The worker outlives a closed dialog
// when the compiler or the network holds it up; it then finds no dialog and
// applies nothing.
struct OrvikUpdateWorkerLink {
    std::mutex lock;
    OrvikUpdateDialog* dialog = nullptr; // under lock
    OrvikUpdateReply reply;              // under lock
    std::atomic<bool> cancel{false};
};

namespace {

// The width server texts are wrapped to, in pixels at 96 dpi.
constexpr int kTextWidth = 420;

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

OrvikUpdateDialog::OrvikUpdateDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Check for Updates", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU, "dialog"),
      m_link(std::make_shared<OrvikUpdateWorkerLink>())
{
    m_first_status = new wxStaticText(this, wxID_ANY, "Checking for updates, please wait...",
                                      wxDefaultPosition, wxDefaultSize, 0, "message");
    m_second_status = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                       0, "message");
    m_first_link = new OrvikHyperlink(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                      0, wxString(), ProgramDownloadPage());
    m_second_link = new OrvikHyperlink(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                       0, wxString(), kNsisDownloadPage);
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

    // The store and the environment are read here, on the GUI thread; the
    // worker gets copies.
    const wxString compiler =
        ReadText(wxConfigBase::Get(), kPrefNsisPath, UpdateCheckDefaultNsisPath());
    wxString address_override;
    wxGetEnv(kUpdateAddressVariable, &address_override);
    m_link->dialog = this;
    // Detached: the compiler's probe cannot be interrupted, and closing must
    // not wait for it.
    std::thread([link = m_link, compiler, address = std::string(address_override.utf8_str()),
                 timings = UpdateTimings()] {
        OrvikUpdateReply reply = RunUpdateCheck(compiler, address, timings, link->cancel);
        std::lock_guard<std::mutex> guard(link->lock);
        if (!link->dialog)
            return;
        link->reply = std::move(reply);
        wxQueueEvent(link->dialog, new wxThreadEvent());
    }).detach();
}

OrvikUpdateDialog::~OrvikUpdateDialog()
{
    std::lock_guard<std::mutex> guard(m_link->lock);
    m_link->dialog = nullptr;
    m_link->cancel = true;
}

void OrvikUpdateDialog::OnReply(wxThreadEvent&)
{
    OrvikUpdateReply reply;
    {
        std::lock_guard<std::mutex> guard(m_link->lock);
        reply = std::move(m_link->reply);
    }
    ApplyReply(reply);
}

void OrvikUpdateDialog::ApplyReply(const OrvikUpdateReply& reply)
{
    if (reply.error) {
        OrvikMessageBox(reply.error_message, "Message", wxOK | wxCENTRE, this);
        return;
    }
    if (reply.has_program) {
        SetWrappedLabel(m_first_status, reply.program_description);
        m_first_link->SetURL(reply.program_url);
        SetWrappedLabel(m_first_link, reply.program_link_text);
        m_first_link->Show();
    } else {
        SetWrappedLabel(m_first_status, "No update information available for Orvik Lum.");
    }
    m_first_status->Show();
    if (reply.has_nsis) {
        SetWrappedLabel(m_second_status, reply.nsis_description);
        m_second_link->SetURL(reply.nsis_url);
        SetWrappedLabel(m_second_link, reply.nsis_link_text);
        m_second_link->Show();
    } else {
        SetWrappedLabel(m_second_status, "No update information available for NSIS.");
    }
    m_second_status->Show();
    FitOnScreen();
}

void OrvikUpdateDialog::SetWrappedLabel(wxControl* control, const wxString& text)
{
    const int width = FromDIP(kTextWidth);
    // As plain text: an '&' from the server is a character, not a mnemonic.
    control->SetLabelText(WrapText(
        text, width, [control](const wxString& piece) { return control->GetTextExtent(piece).x; }));
    control->InvalidateBestSize();
}

void OrvikUpdateDialog::FitOnScreen()
{
    Layout();
    Fit();
    SetSize(FitToVisibleScreen(GetRect(), wxSize(0, 0)));
}
