// The Compile Plate: the bottom pane that shows the compiler's output. A
// double click on an error or warning line sends the main frame to the
// place that line names.
#pragma once

#include <wx/notebook.h>
#include <wx/textctrl.h>

class OrvikCompileText : public wxTextCtrl {
public:
    OrvikCompileText(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                     const wxSize& size, long style, const wxString& name);

    // The go-to-error command text for the output line with this number
    // (counted from 0); "" when the line names no place.
    wxString GotoErrorCommandForLine(long line) const;

private:
    void OnDoubleClick(wxMouseEvent& event);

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
