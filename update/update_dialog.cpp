#include "update/update_dialog.h"

#include "common/hyperlink.h"
#include "common/window_placement.h"
#include "platform/message_box.h"
#include "prefs/preference_keys.h"
#include "update/update_check.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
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
    // The theme's link colour, readable on a dark theme too; the hover
    // underline tells the pointer is on it.
    const wxColour colour = ThemeLinkColour(link->GetParent()->GetBackgroundColour());
    link->SetLinkColour(colour);
    link->SetVisitedColour(colour);
    link->SetHoverColour(colour);
    link->SetHoverEffects(true);
    link->UpdateLink(true);
}

} // namespace

OrvikUpdateDialog::OrvikUpdateDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Check for Updates", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU, "dialog"),
      m_link(std::make_shared<OrvikUpdateWorkerLink>())
{
    // However long the server's texts, Close stays below them and on the
    // screen: they scroll in an area of their own.
    m_texts = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxVSCROLL | wxTAB_TRAVERSAL, "texts");
    m_first_status = new wxStaticText(m_texts, wxID_ANY, "Checking for updates, please wait...",
                                      wxDefaultPosition, wxDefaultSize, 0, "message");
    m_second_status = new wxStaticText(m_texts, wxID_ANY, wxString(), wxDefaultPosition,
                                       wxDefaultSize, 0, "message");
    m_first_link = new OrvikHyperlink(m_texts, wxID_ANY, wxString(), wxDefaultPosition,
                                      wxDefaultSize, 0, wxString(), ProgramDownloadPage());
    m_second_link = new OrvikHyperlink(m_texts, wxID_ANY, wxString(), wxDefaultPosition,
                                       wxDefaultSize, 0, wxString(), kNsisDownloadPage);
    m_close = new wxButton(this, wxID_OK, "Close", wxDefaultPosition, wxDefaultSize, 0,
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

    auto* texts = new wxBoxSizer(wxVERTICAL);
    texts->Add(m_first_status, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    texts->Add(m_first_link, 0, wxLEFT | wxRIGHT, 40);
    texts->AddSpacer(10);
    texts->Add(m_second_status, 0, wxLEFT | wxRIGHT, 10);
    texts->Add(m_second_link, 0, wxLEFT | wxRIGHT, 40);
    texts->AddSpacer(10);
    m_texts->SetSizer(texts);
    m_texts->SetScrollRate(0, FromDIP(10));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_texts, 1, wxEXPAND);
    sizer->Add(m_close, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
    SetSizer(sizer);
    SetMinClientSize(wxSize(325, 140));
    FitOnScreen();
    CentreOnParent();
    Bind(wxEVT_THREAD, &OrvikUpdateDialog::OnReply, this);

    // The store and the environment are read here, on the GUI thread; the
    // worker gets copies.
    const wxString compiler =
        ReadPath(wxConfigBase::Get(), kPrefNsisPath, UpdateCheckDefaultNsisPath());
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
    // The texts take the height they need, as far as the screen leaves room
    // beside the title bar and Close; beyond that they scroll.
    const wxSize content = m_texts->GetSizer()->GetMinSize();
    const wxRect screen = wxDisplay(this).GetClientArea();
    const int frame = std::max(GetSize().y - GetClientSize().y, FromDIP(40));
    const int below = m_close->GetBestSize().y + 2 * 10;
    const int room = std::max(screen.height - frame - below - FromDIP(10), FromDIP(100));
    wxSize area = content;
    if (content.y > room) {
        area.y = room;
        area.x += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    }
    m_texts->SetMinSize(area);
    m_texts->FitInside();
    Layout();
    Fit();
    SetSize(FitToVisibleScreen(GetRect(), wxSize(0, 0)));
}
