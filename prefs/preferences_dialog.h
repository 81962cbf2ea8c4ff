// The Preferences dialog: every "/Preferences" setting and the 15 editor
// colours. It writes the store on Save only; the caller re-applies the
// settings after it has closed, however it closed.
#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxColourData;
class wxConfigBase;
class wxPanel;
class wxTextCtrl;

class OrvikPreferencesDlg : public wxDialog {
public:
    OrvikPreferencesDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
    ~OrvikPreferencesDlg() override;

    void LoadSettings();
    // Writes the position, and with `position_only` false every preference
    // and then the store's file. false, with the reason in `error` (may be
    // null), when a number field holds no usable number (nothing but the
    // position is written then) or when the file cannot be written.
    bool SaveSettings(bool position_only, wxString* error = nullptr);
    void SelectColourType(int index);
    void EnableBrandingControls(bool enable);

private:
    void CreateGeneralPage(wxPanel* page);
    void CreateEditorPage(wxPanel* page);
    void CreateToolsPage(wxPanel* page);
    void LoadColours(wxConfigBase* config);
    void SaveColours(wxConfigBase* config);
    // The first number field whose text cannot be stored, with the message
    // for the user; null when all can.
    wxTextCtrl* FindBadNumber(wxString* error) const;
    void BrowseFile(wxTextCtrl* text, const wxString& title, const wxString& default_folder,
                    const wxString& default_name, const wxString& wildcard);
    void StoreColourText(bool fore);
    // The swatch shows the current entry's colour as stored in the list.
    void PaintSwatch(bool fore);
    void ChooseColour(bool fore);

    void OnClose(wxCloseEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnBrowseCompiler(wxCommandEvent& event);
    void OnBrowseHelpFile(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnBrowseWordFile(wxCommandEvent& event);
    void OnBrowseFunctionsFile(wxCommandEvent& event);
    void OnBrowseApiFile(wxCommandEvent& event);
    void OnBrowseSessionsPath(wxCommandEvent& event);
    void OnColourTypeChoice(wxCommandEvent& event);
    void OnForeColourText(wxCommandEvent& event);
    void OnBackColourText(wxCommandEvent& event);
    void OnChooseForeColour(wxCommandEvent& event);
    void OnChooseBackColour(wxCommandEvent& event);
    void OnDefaults(wxCommandEvent& event);
    void OnCompileStdOut(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);

    wxTextCtrl* m_font_size = nullptr;
    wxTextCtrl* m_tab_spacing = nullptr;
    wxTextCtrl* m_indent = nullptr;
    wxTextCtrl* m_comment_chars = nullptr;
    wxCheckBox* m_folding = nullptr;
    wxCheckBox* m_line_numbers = nullptr;
    wxCheckBox* m_smart_indenting = nullptr;
    wxCheckBox* m_indent_guides = nullptr;
    wxCheckBox* m_open_maximized = nullptr;
    wxCheckBox* m_show_call_tips = nullptr;
    wxCheckBox* m_highlight_cur_line = nullptr;
    wxCheckBox* m_fold_on_open = nullptr;
    wxCheckBox* m_new_line_indenting = nullptr;
    wxCheckBox* m_comment_first_pos = nullptr;
    wxCheckBox* m_open_word_wrapped = nullptr;
    wxCheckBox* m_style_user_vars = nullptr;
    wxCheckBox* m_style_ignore_case = nullptr;
    wxTextCtrl* m_nsis_path = nullptr;
    wxTextCtrl* m_nsis_args = nullptr;
    wxTextCtrl* m_nsis_html_path = nullptr;
    wxCheckBox* m_save_on_compile = nullptr;
    wxCheckBox* m_use_branding_text = nullptr;
    wxCheckBox* m_compile_std_out = nullptr;
    wxTextCtrl* m_branding_text = nullptr;
    wxCheckBox* m_branding_text_if_needed = nullptr;
    wxTextCtrl* m_word_file = nullptr;
    wxTextCtrl* m_functions_file = nullptr;
    wxTextCtrl* m_api_file = nullptr;
    wxTextCtrl* m_sessions_path = nullptr;
    wxCheckBox* m_reload_on_startup = nullptr;
    wxCheckBox* m_find_report = nullptr;
    wxCheckBox* m_check_if_default_editor = nullptr;
    wxChoice* m_colour_type = nullptr;
    wxTextCtrl* m_fore_colour = nullptr;
    wxWindow* m_fore_swatch = nullptr;
    wxTextCtrl* m_back_colour = nullptr;
    wxWindow* m_back_swatch = nullptr;
    wxArrayString m_display_names;
    wxArrayString m_key_names;
    wxArrayString m_fore_colours;
    wxArrayString m_back_colours;
    int m_current_entry = 0;

    wxDECLARE_EVENT_TABLE();
};

// Fills the 16 custom colours of a colour chooser's data.
void SetPresetCustomColours(wxColourData& data);
