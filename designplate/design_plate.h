// The Design Plate: the left pane with the About, Functions and View pages.
#pragma once

#include <wx/arrstr.h>
#include <wx/notebook.h>

class OrvikTextEditCtrl;

class OrvikDesignPlate : public wxNotebook {
public:
    OrvikDesignPlate(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                     long style, const wxString& name);

    void ShowAboutPage();

    // The functions page lists these commands.
    bool FillFunctionList(const wxArrayString& words);
    const wxArrayString& GetFunctionWords() const { return m_function_words; }

    // While suspended, the Function/Section view is not refreshed: from the
    // frame's construction to the end of start-up, and from the start of
    // shut-down.
    void SetUpdatesSuspended(bool suspended) { m_updates_suspended = suspended; }
    bool AreUpdatesSuspended() const { return m_updates_suspended; }
    void UpdateSectionView(OrvikTextEditCtrl* editor, bool force);

private:
    bool m_updates_suspended = true;
    wxArrayString m_function_words;
};
