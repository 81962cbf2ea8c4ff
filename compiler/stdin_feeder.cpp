#include "compiler/stdin_feeder.h"

#include "compiler/compile_command.h"

#include <wx/event.h>

OrvikStdinFeeder::OrvikStdinFeeder(wxEvtHandler* handler, int line_id, int end_id, std::string text)
    : wxThread(wxTHREAD_JOINABLE), m_handler(handler), m_line_id(line_id), m_end_id(end_id),
      m_text(std::move(text))
{
}

wxThread::ExitCode OrvikStdinFeeder::Entry()
{
    for (const std::string& line : SplitFeedLines(m_text)) {
        if (TestDestroy())
            break;
        Post(m_line_id, wxString::FromUTF8(line.data(), line.size()));
    }
    return nullptr;
}

void OrvikStdinFeeder::OnExit()
{
    Post(m_end_id, wxString());
}

void OrvikStdinFeeder::Post(int id, const wxString& text)
{
    if (!m_handler)
        return;
    auto* event = new wxCommandEvent(wxEVT_MENU, id);
    event->SetString(text);
    wxQueueEvent(m_handler, event);
}
