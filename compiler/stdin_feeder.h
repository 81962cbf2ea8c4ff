// Hands a script's bytes to the main frame in pieces, as thread events that
// the frame writes to the compiler's input: the line id for each piece (its
// payload a std::string), then the end id once. The feeder touches neither the frame nor the
// redirector.
#pragma once

#include <wx/thread.h>

#include <string>
#include <string_view>

class wxEvtHandler;

class OrvikStdinFeeder : public wxThread {
public:
    // Joinable: its owner waits for it (Delete) before the handler goes.
    OrvikStdinFeeder(wxEvtHandler* handler, int line_id, int end_id, std::string text);

protected:
    ExitCode Entry() override;
    void OnExit() override;

private:
    void Post(int id, std::string_view bytes);

    wxEvtHandler* m_handler;
    int m_line_id;
    int m_end_id;
    std::string m_text; // the bytes as the compiler reads them
};
