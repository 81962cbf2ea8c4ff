// The Compile Plate: the bottom pane that shows the compiler's output.
#pragma once

#include <wx/notebook.h>
#include <wx/textctrl.h>

class OrvikCompileText : public wxTextCtrl {
public:
    OrvikCompileText(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                     const wxSize& size, long style, const wxString& name);
};

class OrvikCompilePlate : public wxNotebook {
public:
    OrvikCompilePlate(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                      long style, const wxString& name);

    void Clear();
    void AppendText(const wxString& text);
    wxString GetText() const;
    void SetFontSize(int points);

    OrvikCompileText* GetTextCtrl() const { return m_text; }

private:
    OrvikCompileText* m_text = nullptr;
};
