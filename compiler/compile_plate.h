// The Compile Plate: the bottom pane that shows the compiler's output. A
// double click on an error or warning line sends the main frame to the
// place that line names.
#pragma once

#include <wx/notebook.h>
#include <wx/stc/stc.h>

#include <cstddef>

// Read-only output text. A styled text control rather than a plain text
// control: it takes tens of megabytes of output without laying out lines
// nobody sees, so a chatty compile never stalls the window.
class OrvikCompileText : public wxStyledTextCtrl {
public:
    OrvikCompileText(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                     const wxSize& size, long style, const wxString& name);

    // Appends at the end and shows the end, as a text control does.
    void AppendOutput(const wxString& text);
    void ClearOutput();

    // The go-to-error command text for the output line with this number
    // (counted from 0); "" when the line names no place.
    wxString GotoErrorCommandForLine(long line) const;

private:
    static constexpr std::size_t kFirstReserve = 64 * 1024 * 1024;

    void ReserveFor(std::size_t more);
    void OnDoubleClick(wxMouseEvent& event);
    // Only what applies to read-only text: Copy and Select All.
    void OnContextMenu(wxContextMenuEvent& event);

    std::size_t m_reserved = 0;

    wxDECLARE_EVENT_TABLE();
};

class OrvikCompilePlate : public wxNotebook {
public:
    OrvikCompilePlate(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                      long style, const wxString& name);

    void Clear();
    // "\r\n" becomes "\n": the text control would show two line breaks.
    void AppendText(const wxString& text);
    wxString GetText() const;
    void SetFontSize(int points);

    OrvikCompileText* GetTextCtrl() const { return m_text; }

private:
    OrvikCompileText* m_text = nullptr;
};
