#include "editor/text_edit_ctrl.h"

OrvikTextEditCtrl::OrvikTextEditCtrl(OrvikTextEditView* view, wxWindow* parent, wxWindowID id,
                                     const wxPoint& pos, const wxSize& size, long style)
    : wxStyledTextCtrl(parent, id, pos, size, style), m_view(view)
{
    SetLexer(wxSTC_LEX_NSIS);
    SetMarginType(0, wxSTC_MARGIN_NUMBER);
    SetMarginWidth(0, TextWidth(wxSTC_STYLE_LINENUMBER, "_99999"));
}
