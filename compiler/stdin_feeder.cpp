#include "compiler/stdin_feeder.h"

#include "compiler/compile_command.h"

#include <wx/event.h>

OrvikStdinFeeder::OrvikStdinFeeder(wxEvtHandler* handler, int line_id, int end_id, std::string text)
    : wxThread(wxTHREAD_JOINABLE), m_handler(handler), m_line_id(line_id), m_end_id(end_id),
      m_text(std::move(text))
{
}

namespace {

// Large writes: a script goes over in a few pieces instead of a command and
// a write per line.
constexpr std::size_t kPieceBytes = 1024 * 1024;

} // namespace

wxThread::ExitCode OrvikStdinFeeder::Entry()
{
    for (const std::string& piece : SplitFeedPieces(m_text, kPieceBytes)) {
        if (TestDestroy())
            break;
        Post(m_line_id, piece);
    }
    return nullptr;
}

void OrvikStdinFeeder::OnExit()
{
    Post(m_end_id, std::string_view());
}

void OrvikStdinFeeder::Post(int id, std::string_view bytes)
{
    if (!m_handler)
        return;
    // A payload, not the event's text: the script's bytes need not be UTF-8.
    auto* event = new wxThreadEvent(wxEVT_THREAD, id);
    event->SetPayload(std::string(bytes));
    wxQueueEvent(m_handler, event);
}
