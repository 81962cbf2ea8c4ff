// An NSIS command dragged from the functions list to an editor, in the
// program's own drag format.
#pragma once

#include <wx/dataobj.h>
#include <wx/string.h>

// The drag format "orvik/wizard".
const wxDataFormat& WizardFormat();

// One NSIS command name in the program's own format "orvik/wizard"; on the
// wire the name and a terminating zero.
class OrvikWizardDataObject : public wxDataObjectSimple {
public:
    explicit OrvikWizardDataObject(const wxString& name = wxString());

    const wxString& GetText() const { return m_text; }
    void SetText(const wxString& text) { m_text = text; }

    size_t GetDataSize() const override;
    bool GetDataHere(void* buffer) const override;
    bool SetData(size_t length, const void* buffer) override;

private:
    wxString m_text;
};
