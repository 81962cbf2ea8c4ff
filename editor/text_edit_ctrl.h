// The editing control of one open script.
#pragma once

#include <wx/stc/stc.h>

class OrvikTextEditView;

class OrvikTextEditCtrl : public wxStyledTextCtrl {
public:
    OrvikTextEditCtrl(OrvikTextEditView* view, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                      const wxSize& size, long style);

    OrvikTextEditView* GetView() const { return m_view; }

private:
    OrvikTextEditView* m_view;
};
