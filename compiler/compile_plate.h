// The Compile Plate: the bottom pane that shows the compiler's output. A
// double click on an error or warning line sends the main frame to the
// place that line names.
#pragma once

#include "common/find_cycle.h"

#include <wx/notebook.h>
#include <wx/stc/stc.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Read-only output text. A styled text control rather than a plain text
// control: it takes tens of megabytes of output without laying out lines
// nobody sees, so a chatty compile never stalls the window.
class OrvikCompileText : public wxStyledTextCtrl {
public:
    OrvikCompileText(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                     const wxSize& size, long style, const wxString& name);

    // Appends at the end; the view follows the end only while it shows the
    // end, so a reader who scrolled up stays where they are. The caret and
    // the selection stay. A line longer than kDisplayLineChars is shown as
    // several lines: every paint measures each line it draws whole.
    void AppendOutput(const wxString& text);
    void ClearOutput();

    // Copies the selection to the clipboard as its UTF-8 bytes, without the
    // control's text conversions, which stall on tens of megabytes. The
    // breaks between display lines are left out: the copy is the output as
    // the compiler printed it.
    void CopySelection();
    // Selects all the output and offers it as the primary selection, as
    // UTF-8 bytes: the control's own Select All converts the whole text to
    // wide characters first, which stalls on tens of megabytes.
    void SelectAllOutput();

    static constexpr std::size_t kDisplayLineChars = 4 * 1024;

    // The state of the last search in the output.
    OrvikFindCycle m_find_cycle;

    // The go-to-error command text for the output line shown on this
    // display line (counted from 0); "" when the line names no place.
    wxString GotoErrorCommandForLine(long line) const;
    // Called with the go-to-error command of a line double-clicked.
    void SetGotoErrorHandler(std::function<void(const wxString&)> handler)
    {
        m_goto_error = std::move(handler);
    }

    // The output as printed: without the breaks between display lines.
    wxString OutputText() const;
    // The whole output line shown on this display line (counted from 0).
    wxString OutputLineText(int line) const;

    // Find in the output as printed, also across the breaks between display
    // lines: as SearchScriptText, from the selection's start, the hit
    // selected with the caret at its start; -1 when there is none.
    int SearchOutput(bool down, int flags, const wxString& text);

private:
    std::function<void(const wxString&)> m_goto_error;
    static constexpr std::size_t kReserve = std::size_t{1} << 30;

    void ReserveFor(std::size_t more);
    // The bytes of [start, end) without the breaks between display lines.
    std::string OutputBytes(int start, int end) const;
    std::string SelectedOutput();
    // Hands the bytes to the clipboard, or to the primary selection.
    static void Offer(std::shared_ptr<const std::string> bytes, bool primary);
    void OnDoubleClick(wxMouseEvent& event);
    // A right click opens the menu without moving the caret, so the
    // selection stays for Copy.
    void OnRightDown(wxMouseEvent& event);
    // Only what applies to read-only text: Copy and Select All.
    void OnContextMenu(wxContextMenuEvent& event);
    void ShowMenu(const wxPoint& at);
    void OnKeyDown(wxKeyEvent& event);

    bool m_reserved = false;           // the buffers are made for kReserve bytes
    std::size_t m_last_line_chars = 0; // characters after the last line end
    // The positions of the line ends that split long lines, ascending.
    std::vector<std::size_t> m_display_breaks;
    // The bytes of the last Select All while the primary selection holds
    // them, and their range.
    std::weak_ptr<const std::string> m_primary_bytes;
    int m_primary_start = 0;
    int m_primary_end = 0;

    wxDECLARE_EVENT_TABLE();
};

class OrvikCompilePlate : public wxNotebook {
public:
    // A double click on a line that names a place in a script calls
    // `goto_error` with the go-to-error command of the line.
    OrvikCompilePlate(wxWindow* parent, std::function<void(const wxString&)> goto_error,
                      wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                      const wxString& name);

    void Clear();
    // "\r\n" becomes "\n": the text control would show two line breaks.
    void AppendText(const wxString& text);
    wxString GetText() const;
    void SetFontSize(int points);

    OrvikCompileText* GetTextCtrl() const { return m_text; }

private:
    OrvikCompileText* m_text = nullptr;
};
