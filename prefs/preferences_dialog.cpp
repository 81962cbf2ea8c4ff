/*
 * Builds a three-page settings dialog whose controls mirror the keys under /Preferences; it loads
 * them from the global wxConfigBase when constructed and writes them back on Save. The constructor
 * has to create the pages, fit the sizer and fetch the style names before LoadSettings runs,
 * because loading fills those controls, measures the dialog and walks the style names. Colours
 * live in two arrays indexed like the style names. The colour box shows one entry at a time and
 * copies the user's edits back into those arrays, and SaveSettings writes them all out. Cancel,
 * Escape and closing store only the dialog's position, while Save first checks the three number
 * fields and writes nothing else if one of them is bad.
 */
#include "prefs/preferences_dialog.h"

#include "common/colour.h"
#include "common/window_placement.h"
#include "platform/config_store.h"
#include "platform/message_box.h"
#include "prefs/preference_keys.h"
#include "prefs/preferences_values.h"
#include "prefs/style_table.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/config.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/gbsizer.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <tuple>
#include <utility>

namespace {

// makensis names a script it reads from its input "<stdin>", and takes no
// other name for it from its arguments.
constexpr char kCompileStdOutTip[] =
    "The compiler reads the script as the editor holds it, saved or not, in the file's own "
    "encoding. It does not know the script's file name then: ${__FILE__} is \"<stdin>\" and "
    "${__FILEDIR__} is \".\", the script's folder. Scripts that need their own name (for example "
    "!makensis '-DGENERATEUNINST \"${__FILE__}\"') compile with this off.";

// Fixed window ids used by the event table; the notebook id also lets OnSave find the notebook
// again, and ID_CANCEL is the id the Escape handler sends.
enum {
    ID_NOTEBOOK = 6000,
    ID_CANCEL = 6001,
    ID_SAVE = 6002,
    ID_DEFAULTS = 6003,
    ID_FONT_SIZE = 6005,
    ID_COLOUR_TYPE = 6012,
    ID_FORE_COLOUR = 6013,
    ID_BACK_COLOUR = 6014,
    ID_CHOOSE_FORE = 6015,
    ID_CHOOSE_BACK = 6016,
    ID_BROWSE_COMPILER = 6017,
    ID_NSIS_PATH = 6018,
    ID_NSIS_ARGS = 6019,
    ID_NSIS_HTML_PATH = 6020,
    ID_COMPILE_STDOUT = 6021,
    ID_BROWSE_HELP = 6022,
    ID_BROWSE_WORD_FILE = 6023,
    ID_WORD_FILE = 6024,
    ID_BROWSE_FUNCTIONS = 6025,
    ID_FUNCTIONS_FILE = 6026,
    ID_BROWSE_API = 6027,
    ID_API_FILE = 6028,
    ID_BROWSE_SESSIONS = 6029,
    ID_SESSIONS_PATH = 6030,
};

// Pixel widths passed as each control's initial size; a growable grid column may still stretch the
// path fields wider.
constexpr int kPathWidth = 260;
constexpr int kNumberWidth = 60;
constexpr int kColourTextWidth = 90;
// "#RRGGBB"; a longer stored value shows cut but is kept until edited.
constexpr int kColourTextLength = 7;
constexpr int kBrowseWidth = 85;
constexpr int kGap = 5;

// Controls are named after the last part of their key so tests and
// accessibility tools can find them.
wxString NameOf(const char* key)
{
    // Example: "/Preferences/NsisPath" gives "NsisPath"; a string without a slash comes back
    // whole.
    return wxString(key).AfterLast('/');
}

wxStaticText* Label(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                            wxALIGN_RIGHT);
}

wxTextCtrl* Text(wxWindow* parent, wxWindowID id, int width, const wxString& name)
{
    return new wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxSize(width, -1), 0,
                          wxDefaultValidator, name);
}

wxCheckBox* Check(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& name)
{
    return new wxCheckBox(parent, id, label, wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, name);
}

wxButton* Button(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& name,
                 int width = kBrowseWidth)
{
    return new wxButton(parent, id, label, wxDefaultPosition, wxSize(width, -1), 0,
                        wxDefaultValidator, name);
}

wxColour ParsedColour(const wxString& text)
{
    // The text is parsed by OrvikColour, and only its red, green and blue parts reach the swatches
    // and the colour dialog.
    const OrvikColour colour(text);
    return wxColour(colour.GetRed(), colour.GetGreen(), colour.GetBlue());
}

// A control that holds a switch, read with the dialog's default.
void LoadSwitch(wxConfigBase* config, wxCheckBox* check, const char* key, long dialog_default)
{
    // Any stored value other than 1 shows as unchecked; see ReadSwitch for the trimming and the
    // missing-key case.
    check->SetValue(ReadSwitch(config, key, dialog_default));
}

void WriteSwitch(wxConfigBase* config, wxCheckBox* check, const char* key)
{
    // Writes exactly 1 or 0, the two values that ReadSwitch tells apart.
    config->Write(key, check->GetValue() ? 1L : 0L);
}

// Labels sit right-aligned against their field and are centred on its row.
constexpr int kLabelFlags = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikPreferencesDlg, wxDialog)
    EVT_CLOSE(OrvikPreferencesDlg::OnClose)
    EVT_CHAR_HOOK(OrvikPreferencesDlg::OnCharHook)
    // Buttons and browsing
    EVT_BUTTON(ID_CANCEL, OrvikPreferencesDlg::OnCancel)
    EVT_BUTTON(ID_BROWSE_COMPILER, OrvikPreferencesDlg::OnBrowseCompiler)
    EVT_BUTTON(ID_BROWSE_HELP, OrvikPreferencesDlg::OnBrowseHelpFile)
    EVT_BUTTON(ID_SAVE, OrvikPreferencesDlg::OnSave)
    EVT_BUTTON(ID_BROWSE_WORD_FILE, OrvikPreferencesDlg::OnBrowseWordFile)
    EVT_BUTTON(ID_BROWSE_FUNCTIONS, OrvikPreferencesDlg::OnBrowseFunctionsFile)
    EVT_BUTTON(ID_BROWSE_API, OrvikPreferencesDlg::OnBrowseApiFile)
    EVT_BUTTON(ID_BROWSE_SESSIONS, OrvikPreferencesDlg::OnBrowseSessionsPath)
    // Colour box
    EVT_CHOICE(ID_COLOUR_TYPE, OrvikPreferencesDlg::OnColourTypeChoice)
    EVT_TEXT(ID_FORE_COLOUR, OrvikPreferencesDlg::OnForeColourText)
    EVT_TEXT(ID_BACK_COLOUR, OrvikPreferencesDlg::OnBackColourText)
    EVT_BUTTON(ID_CHOOSE_FORE, OrvikPreferencesDlg::OnChooseForeColour)
    EVT_BUTTON(ID_CHOOSE_BACK, OrvikPreferencesDlg::OnChooseBackColour)
    // Defaults and the branding switches
    EVT_BUTTON(ID_DEFAULTS, OrvikPreferencesDlg::OnDefaults)
    EVT_CHECKBOX(ID_COMPILE_STDOUT, OrvikPreferencesDlg::OnCompileStdOut)
wxEND_EVENT_TABLE()
    // clang-format on

    OrvikPreferencesDlg::OrvikPreferencesDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                             const wxSize& size)
    : wxDialog(parent, id, "Orvik Preferences", pos, size,
               wxCAPTION | wxSYSTEM_MENU | wxCLIP_CHILDREN)
{
    // Pages are added in the order General, Editor, Tools, and OnSave relies on the Editor page
    // being index 1.
    auto* notebook =
        new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    struct PageMaker {
        const char* label;
        void (OrvikPreferencesDlg::*create)(wxPanel*);
    };
    static const PageMaker kPages[] = {
        {"General", &OrvikPreferencesDlg::CreateGeneralPage},
        {"Editor", &OrvikPreferencesDlg::CreateEditorPage},
        {"Tools", &OrvikPreferencesDlg::CreateToolsPage},
    };
    // Each page is filled by its member function before it is added, which creates the member
    // controls that LoadSettings later sets.
    for (const PageMaker& maker : kPages) {
        auto* page = new wxPanel(notebook, wxID_ANY);
        (this->*maker.create)(page);
        notebook->AddPage(page, maker.label, false);
    }

    // The buttons are made after the pages, so tabbing reaches them last.
    auto* save = Button(this, ID_SAVE, "Save", "Save");
    auto* cancel = Button(this, ID_CANCEL, "Cancel", "Cancel");
    auto* defaults = Button(this, ID_DEFAULTS, "Defaults", "Defaults");
    // Enter in a field saves, as in other settings dialogs.
    save->SetDefault();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(save, 0, wxRIGHT, kGap);
    buttons->Add(cancel);
    buttons->AddStretchSpacer();
    buttons->Add(defaults);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(notebook, 1, wxEXPAND | wxALL, kGap);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kGap);
    // Fitting here, before LoadSettings, gives GetSize the fitted size that LoadSettings uses to
    // keep the dialog on a visible screen.
    SetSizerAndFit(top);

    // These must be set before LoadSettings, whose LoadColours walks m_key_names to fill the
    // choice and both colour arrays.
    m_key_names = GetStyleKeyNames();
    m_display_names = GetStyleDisplayNames();
    LoadSettings();
    // Shows the first style's colours now that the arrays are filled; the choice is then set to
    // match, since SelectColourType never touches it.
    SelectColourType(0);
    m_colour_type->SetSelection(0);
}

OrvikPreferencesDlg::~OrvikPreferencesDlg() = default;

// --- Pages ---------------------------------------------------------------------
// Controls are created in the order the user tabs through them; the sizers
// only place them.

void OrvikPreferencesDlg::CreateGeneralPage(wxPanel* page)
{
    auto* compiler_label = Label(page, "Compiler Path:");
    auto* args_label = Label(page, "Compiler Args:");
    auto* html_label = Label(page, "Html/Chm Path:");
    m_nsis_path = Text(page, ID_NSIS_PATH, kPathWidth, NameOf(kPrefNsisPath));
    m_nsis_args = Text(page, ID_NSIS_ARGS, kPathWidth, NameOf(kPrefNsisArgs));
    m_nsis_html_path = Text(page, ID_NSIS_HTML_PATH, kPathWidth, NameOf(kPrefNsisHtmlPath));
    m_compile_std_out =
        Check(page, ID_COMPILE_STDOUT, "Compile using STDOUT", NameOf(kPrefCompileStdOut));
    m_compile_std_out->SetToolTip(kCompileStdOutTip);
    auto* branding_label = Label(page, "Branding Text:");
    m_use_branding_text = Check(page, wxID_ANY, wxString(), NameOf(kPrefUseBrandingText));
    // This field shares a grid cell with the switch in front of it, so it starts 20 pixels
    // narrower than the other path fields.
    m_branding_text = Text(page, wxID_ANY, kPathWidth - 20, NameOf(kPrefBrandingText));
    m_branding_text_if_needed =
        Check(page, wxID_ANY, "Do not override existing Branding Text in script.",
              NameOf(kPrefBrandingTextIfNeeded));
    auto* browse_compiler = Button(page, ID_BROWSE_COMPILER, "Browse..", "BrowseCompiler");
    auto* browse_help = Button(page, ID_BROWSE_HELP, "Browse..", "BrowseHelpFile");
    auto* on_compile_label = Label(page, "On Compile:");
    m_save_on_compile = Check(page, wxID_ANY, "Save File", NameOf(kPrefSaveOnCompile));

    // Three columns of label, field and button. Every row fills all three cells, with spacers
    // where nothing goes; otherwise later controls would land in the wrong column.
    auto* grid = new wxFlexGridSizer(3, kGap, kGap);
    // Only the field column grows when the page is wider than its contents.
    grid->AddGrowableCol(1);
    grid->Add(compiler_label, 0, kLabelFlags);
    grid->Add(m_nsis_path, 1, wxEXPAND);
    grid->Add(browse_compiler);
    grid->Add(args_label, 0, kLabelFlags);
    grid->Add(m_nsis_args, 1, wxEXPAND);
    grid->AddSpacer(0);
    grid->Add(html_label, 0, kLabelFlags);
    grid->Add(m_nsis_html_path, 1, wxEXPAND);
    grid->Add(browse_help);
    grid->Add(on_compile_label, 0, kLabelFlags);
    grid->Add(m_save_on_compile, 0, wxALIGN_CENTER_VERTICAL);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    grid->Add(m_compile_std_out, 0, wxALIGN_CENTER_VERTICAL);
    grid->AddSpacer(0);
    grid->Add(branding_label, 0, kLabelFlags);
    // The switch and the text share one horizontal sizer, so together they take a single field
    // cell.
    auto* branding = new wxBoxSizer(wxHORIZONTAL);
    branding->Add(m_use_branding_text, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    branding->Add(m_branding_text, 1, wxALIGN_CENTER_VERTICAL);
    grid->Add(branding, 1, wxEXPAND);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    grid->Add(m_branding_text_if_needed, 0, wxALIGN_CENTER_VERTICAL);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(grid, 0, wxEXPAND | wxALL, kGap);
    page->SetSizer(outer);
}

void OrvikPreferencesDlg::CreateEditorPage(wxPanel* page)
{
    auto* font_label = Label(page, "Font Size:");
    m_font_size = Text(page, ID_FONT_SIZE, kNumberWidth, NameOf(kPrefFontSize));
    auto* indent_label = Label(page, "Indent Spacing:");
    m_indent = Text(page, wxID_ANY, kNumberWidth, NameOf(kPrefIndent));
    auto* tab_label = Label(page, "Tab Spacing:");
    m_tab_spacing = Text(page, wxID_ANY, kNumberWidth, NameOf(kPrefTabSpacing));
    auto* comment_label = Label(page, "Comment Char:");
    m_comment_chars = Text(page, wxID_ANY, kNumberWidth, NameOf(kPrefCommentChars));
    m_folding = Check(page, wxID_ANY, "Enable Folding", NameOf(kPrefFolding));
    m_fold_on_open = Check(page, wxID_ANY, "Fold on Open", NameOf(kPrefFoldOnOpen));
    m_smart_indenting = Check(page, wxID_ANY, "Smart Indents", NameOf(kPrefSmartIndenting));
    m_indent_guides = Check(page, wxID_ANY, "Show Indent Guides", NameOf(kPrefIndentGuides));
    m_open_maximized = Check(page, wxID_ANY, "Open Maximized", NameOf(kPrefOpenMaximized));
    m_show_call_tips = Check(page, wxID_ANY, "Show API Call Tips", NameOf(kPrefShowCallTips));
    m_highlight_cur_line =
        Check(page, wxID_ANY, "Highlight Curr Line", NameOf(kPrefHighlightCurLine));
    m_line_numbers = Check(page, wxID_ANY, "Show Line Numbers", NameOf(kPrefLineNumbers));
    m_new_line_indenting =
        Check(page, wxID_ANY, "New Line Indenting", NameOf(kPrefNewLineIndenting));
    m_comment_first_pos = Check(page, wxID_ANY, "Comment at 1st pos", NameOf(kPrefCommentFirstPos));
    m_open_word_wrapped = Check(page, wxID_ANY, "Open word wrapped", NameOf(kPrefOpenWordWrapped));
    m_style_user_vars = Check(page, wxID_ANY, "Colorise user vars", NameOf(kPrefStyleUserVars));
    m_style_ignore_case =
        Check(page, wxID_ANY, "Keywords ignore case", NameOf(kPrefStyleIgnoreCase));

    auto* box = new wxStaticBox(page, wxID_ANY, "Colors");
    auto* type_label = Label(box, "Select Type:");
    // Created empty; LoadColours appends one item per style entry, in the order of m_key_names.
    m_colour_type = new wxChoice(box, ID_COLOUR_TYPE, wxDefaultPosition, wxSize(130, -1), 0,
                                 nullptr, 0, wxDefaultValidator, "ColourType");
    auto* note =
        new wxStaticText(box, wxID_ANY, "Note: Current Line foreground color is the cursor color.");
    auto* fore_label = Label(box, "Foreground:");
    m_fore_colour = Text(box, ID_FORE_COLOUR, kColourTextWidth, "ForeColour");
    // Caps typing at the "#RRGGBB" form; the stored string can be longer, see SelectColourType.
    m_fore_colour->SetMaxLength(kColourTextLength);
    // A plain bordered window used as a colour sample; PaintSwatch sets its background.
    m_fore_swatch = new wxWindow(box, wxID_ANY, wxDefaultPosition, wxSize(22, 18), wxBORDER_SUNKEN,
                                 "ForeSwatch");
    auto* choose_fore = Button(box, ID_CHOOSE_FORE, "Select", "ChooseForeColour");
    auto* back_label = Label(box, "Background:");
    m_back_colour = Text(box, ID_BACK_COLOUR, kColourTextWidth, "BackColour");
    m_back_colour->SetMaxLength(kColourTextLength);
    m_back_swatch = new wxWindow(box, wxID_ANY, wxDefaultPosition, wxSize(22, 18), wxBORDER_SUNKEN,
                                 "BackSwatch");
    auto* choose_back = Button(box, ID_CHOOSE_BACK, "Select", "ChooseBackColour");

    auto* grid = new wxGridBagSizer(kGap, kGap);
    constexpr int kCentre = wxALIGN_CENTER_VERTICAL;
    const std::pair<wxStaticText*, wxTextCtrl*> numbers[] = {
        {font_label, m_font_size},
        {indent_label, m_indent},
        {tab_label, m_tab_spacing},
        {comment_label, m_comment_chars},
    };
    // Rows 0 to 3 of columns 0 and 1 hold the label and field pairs.
    for (int row = 0; row < 4; ++row) {
        grid->Add(numbers[row].first, wxGBPosition(row, 0), wxDefaultSpan, kLabelFlags);
        grid->Add(numbers[row].second, wxGBPosition(row, 1), wxDefaultSpan, kCentre);
    }
    wxCheckBox* const checks[][2] = {
        {m_folding, m_fold_on_open},
        {m_smart_indenting, m_indent_guides},
        {m_open_maximized, m_show_call_tips},
        {m_highlight_cur_line, m_line_numbers},
        {m_new_line_indenting, m_comment_first_pos},
        {m_style_user_vars, m_style_ignore_case},
    };
    // Columns 2 and 3 take two switches per row over rows 0 to 5, and the first column of switches
    // gets an extra 10-pixel left margin.
    for (int row = 0; row < 6; ++row) {
        grid->Add(checks[row][0], wxGBPosition(row, 2), wxDefaultSpan, kCentre | wxLEFT, 10);
        grid->Add(checks[row][1], wxGBPosition(row, 3), wxDefaultSpan, kCentre);
    }
    // Row 4 of the first two columns stays empty; this switch spans both columns on row 5, below
    // the fields.
    grid->Add(m_open_word_wrapped, wxGBPosition(5, 0), wxGBSpan(1, 2), kCentre);

    // The choice spans two columns on row 0, and each colour row holds the text, the swatch and a
    // Select button.
    auto* colours = new wxGridBagSizer(kGap, kGap);
    colours->Add(type_label, wxGBPosition(0, 0), wxDefaultSpan, kLabelFlags);
    colours->Add(m_colour_type, wxGBPosition(0, 1), wxGBSpan(1, 2), kCentre);
    colours->Add(fore_label, wxGBPosition(1, 0), wxDefaultSpan, kLabelFlags);
    colours->Add(m_fore_colour, wxGBPosition(1, 1), wxDefaultSpan, kCentre);
    colours->Add(m_fore_swatch, wxGBPosition(1, 2), wxDefaultSpan, kCentre);
    colours->Add(choose_fore, wxGBPosition(1, 3), wxDefaultSpan, kCentre | wxLEFT, kGap);
    colours->Add(back_label, wxGBPosition(2, 0), wxDefaultSpan, kLabelFlags);
    colours->Add(m_back_colour, wxGBPosition(2, 1), wxDefaultSpan, kCentre);
    colours->Add(m_back_swatch, wxGBPosition(2, 2), wxDefaultSpan, kCentre);
    colours->Add(choose_back, wxGBPosition(2, 3), wxDefaultSpan, kCentre | wxLEFT, kGap);
    // Wrapped text measures short on GTK before it is shown: a row of its own.
    colours->Add(note, wxGBPosition(3, 0), wxGBSpan(1, 4), kCentre);
    auto* box_sizer = new wxStaticBoxSizer(box, wxVERTICAL);
    box_sizer->Add(colours, 0, wxALL, kGap);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(grid, 0, wxALL, kGap);
    outer->Add(box_sizer, 0, wxEXPAND | wxALL, kGap);
    page->SetSizer(outer);
}

void OrvikPreferencesDlg::CreateToolsPage(wxPanel* page)
{
    auto* word_label = Label(page, "Word File Path:");
    m_word_file = Text(page, ID_WORD_FILE, kPathWidth, NameOf(kPrefWordFile));
    auto* browse_word = Button(page, ID_BROWSE_WORD_FILE, "Browse..", "BrowseWordFile");
    auto* api_label = Label(page, "API File Path:");
    m_api_file = Text(page, ID_API_FILE, kPathWidth, NameOf(kPrefApiFile));
    auto* browse_api = Button(page, ID_BROWSE_API, "Browse..", "BrowseApiFile");
    auto* functions_label = Label(page, "Functions Path:");
    m_functions_file = Text(page, ID_FUNCTIONS_FILE, kPathWidth, NameOf(kPrefFunctionsFile));
    auto* browse_functions = Button(page, ID_BROWSE_FUNCTIONS, "Browse..", "BrowseFunctionsFile");
    auto* sessions_label = Label(page, "Sessions Path:");
    m_sessions_path = Text(page, ID_SESSIONS_PATH, kPathWidth, NameOf(kPrefSessionsPath));
    auto* browse_sessions = Button(page, ID_BROWSE_SESSIONS, "Browse..", "BrowseSessionsPath");
    auto* startup_label = Label(page, "On Startup:");
    m_reload_on_startup =
        Check(page, wxID_ANY, "Reload last working files (requires valid sessions path)",
              NameOf(kPrefReloadOnStartup));
    m_check_if_default_editor =
        Check(page, wxID_ANY, "Check if Orvik Lum is your default NSIS editor",
              NameOf(kPrefCheckIfDefaultEditor));
    auto* searching_label = Label(page, "Searching:");
    m_find_report = Check(page, wxID_ANY, "Display report dialog while searching document",
                          NameOf(kPrefFindReport));

    // Uses the same three-column grid as the General page, with spacers keeping each switch in the
    // middle column.
    auto* grid = new wxFlexGridSizer(3, kGap, kGap);
    grid->AddGrowableCol(1);
    const std::tuple<wxStaticText*, wxTextCtrl*, wxButton*> paths[] = {
        {word_label, m_word_file, browse_word},
        {api_label, m_api_file, browse_api},
        {functions_label, m_functions_file, browse_functions},
        {sessions_label, m_sessions_path, browse_sessions},
    };
    // Each path row is a label, a growing field and its Browse button.
    for (const auto& [label, text, button] : paths) {
        grid->Add(label, 0, kLabelFlags);
        grid->Add(text, 1, wxEXPAND);
        grid->Add(button);
    }
    grid->Add(startup_label, 0, kLabelFlags);
    grid->Add(m_reload_on_startup, 0, wxALIGN_CENTER_VERTICAL);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    grid->Add(m_check_if_default_editor, 0, wxALIGN_CENTER_VERTICAL);
    grid->AddSpacer(0);
    grid->Add(searching_label, 0, kLabelFlags);
    grid->Add(m_find_report, 0, wxALIGN_CENTER_VERTICAL);
    grid->AddSpacer(0);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(grid, 0, wxEXPAND | wxALL, kGap);
    page->SetSizer(outer);
}

// --- Loading and saving ----------------------------------------------------------

void OrvikPreferencesDlg::LoadSettings()
{
    wxConfigBase* config = wxConfigBase::Get();
    // Only the position is stored; the dialog keeps its fitted size and
    // comes back wholly on a screen attached now.
    const wxPoint stored(static_cast<int>(config->ReadLong(kPrefDlgX, kPrefDlgPositionDefault)),
                         static_cast<int>(config->ReadLong(kPrefDlgY, kPrefDlgPositionDefault)));
    Move(FitToVisibleScreen(wxRect(stored, GetSize()), GetSize()).GetPosition());

    // Each field shows its stored text, or this dialog's own default when the key is missing.
    m_nsis_path->SetValue(ReadText(config, kPrefNsisPath, DialogDefaultNsisPath()));
    m_nsis_args->SetValue(ReadText(config, kPrefNsisArgs, kDialogDefaultNsisArgs));
    m_nsis_html_path->SetValue(ReadText(config, kPrefNsisHtmlPath, DialogDefaultNsisHtmlPath()));
    LoadSwitch(config, m_save_on_compile, kPrefSaveOnCompile, kDialogDefaultSaveOnCompile);
    LoadSwitch(config, m_use_branding_text, kPrefUseBrandingText, kDialogDefaultUseBrandingText);
    LoadSwitch(config, m_compile_std_out, kPrefCompileStdOut, kDialogDefaultCompileStdOut);
    m_branding_text->SetValue(ReadText(config, kPrefBrandingText, DialogDefaultBrandingText()));
    LoadSwitch(config, m_branding_text_if_needed, kPrefBrandingTextIfNeeded,
               kDialogDefaultBrandingTextIfNeeded);
    // The branding controls are usable only while compiling through standard output is on. This is
    // set directly because setting a checkbox's value sends no checkbox event, so OnCompileStdOut
    // does not run while loading.
    EnableBrandingControls(ReadSwitch(config, kPrefCompileStdOut, kDialogDefaultCompileStdOut));

    // Numbers come from ReadInteger, so an out-of-range stored value shows the dialog default
    // instead; for example, a stored FontSize of 100 shows 10.
    m_font_size->SetValue(
        wxString::Format("%ld", ReadInteger(config, kPrefFontSize, kDialogDefaultFontSize)));
    m_tab_spacing->SetValue(
        wxString::Format("%ld", ReadInteger(config, kPrefTabSpacing, kDialogDefaultTabSpacing)));
    m_indent->SetValue(
        wxString::Format("%ld", ReadInteger(config, kPrefIndent, kDialogDefaultIndent)));
    m_comment_chars->SetValue(ReadText(config, kPrefCommentChars, kDialogDefaultCommentChars));
    LoadSwitch(config, m_folding, kPrefFolding, kDialogDefaultFolding);
    LoadSwitch(config, m_fold_on_open, kPrefFoldOnOpen, kDialogDefaultFoldOnOpen);
    LoadSwitch(config, m_line_numbers, kPrefLineNumbers, kDialogDefaultLineNumbers);
    LoadSwitch(config, m_smart_indenting, kPrefSmartIndenting, kDialogDefaultSmartIndenting);
    LoadSwitch(config, m_indent_guides, kPrefIndentGuides, kDialogDefaultIndentGuides);
    LoadSwitch(config, m_open_maximized, kPrefOpenMaximized, kDialogDefaultOpenMaximized);
    LoadSwitch(config, m_show_call_tips, kPrefShowCallTips, kDialogDefaultShowCallTips);
    LoadSwitch(config, m_highlight_cur_line, kPrefHighlightCurLine, kDialogDefaultHighlightCurLine);
    LoadSwitch(config, m_new_line_indenting, kPrefNewLineIndenting, kDialogDefaultNewLineIndenting);
    LoadSwitch(config, m_comment_first_pos, kPrefCommentFirstPos, kDialogDefaultCommentFirstPos);
    LoadSwitch(config, m_open_word_wrapped, kPrefOpenWordWrapped, kDialogDefaultOpenWordWrapped);
    LoadSwitch(config, m_style_user_vars, kPrefStyleUserVars, kDialogDefaultStyleUserVars);
    LoadSwitch(config, m_style_ignore_case, kPrefStyleIgnoreCase, kDialogDefaultStyleIgnoreCase);

    // This must run after the Editor page exists and after m_key_names and m_display_names are
    // set.
    LoadColours(config);

    // The sessions folder is made ready every time, whatever is stored.
    const wxString sessions = PrepareSessionsFolder();
    m_word_file->SetValue(ReadText(config, kPrefWordFile, DialogDefaultWordFile()));
    m_functions_file->SetValue(ReadText(config, kPrefFunctionsFile, DialogDefaultFunctionsFile()));
    m_api_file->SetValue(ReadText(config, kPrefApiFile, DialogDefaultApiFile()));
    // The prepared folder is only the fallback; a stored SessionsPath still wins.
    m_sessions_path->SetValue(ReadText(config, kPrefSessionsPath, sessions));
    LoadSwitch(config, m_reload_on_startup, kPrefReloadOnStartup, kDialogDefaultReloadOnStartup);
    LoadSwitch(config, m_find_report, kPrefFindReport, kDialogDefaultFindReport);
    LoadSwitch(config, m_check_if_default_editor, kPrefCheckIfDefaultEditor,
               kDialogDefaultCheckIfDefaultEditor);
}

void OrvikPreferencesDlg::LoadColours(wxConfigBase* config)
{
    const wxArrayString fore = GetDefaultForeColours();
    const wxArrayString back = GetDefaultBackColours();
    // Afterwards index i names the same style entry in m_key_names, m_display_names, the choice
    // and both colour arrays, and the default arrays are read by that same index.
    m_fore_colours.clear();
    m_back_colours.clear();
    for (size_t i = 0; i < m_key_names.size(); ++i) {
        m_colour_type->Append(m_display_names[i]);
        // Example: a key name K is read from "/Preferences/Colors/KFore" and
        // "/Preferences/Colors/KBack", and each falls back to that entry's style-table default.
        m_fore_colours.push_back(
            ReadText(config, wxString::Format(kPrefColorsForeFormat, m_key_names[i]), fore[i]));
        m_back_colours.push_back(
            ReadText(config, wxString::Format(kPrefColorsBackFormat, m_key_names[i]), back[i]));
    }
}

wxTextCtrl* OrvikPreferencesDlg::FindBadNumber(wxString* error) const
{
    // The fields are checked in this order, so when several are bad the tab spacing is reported
    // first; the message comes from CheckNumberField.
    const std::pair<wxTextCtrl*, const OrvikNumberField*> fields[] = {
        {m_tab_spacing, &kTabSpacingField},
        {m_indent, &kIndentField},
        {m_font_size, &kFontSizeField},
    };
    for (const auto& [text, field] : fields)
        if (!CheckNumberField(text->GetValue(), *field, error))
            return text;
    // nullptr means all three fields passed.
    return nullptr;
}

bool OrvikPreferencesDlg::SaveSettings(bool position_only, wxString* error)
{
    // Get(false) does not create a store; when there is none, nothing is written and false is
    // returned.
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return false;
    // The position is written before any check, so closing, cancelling and even a refused Save all
    // remember where the dialog was.
    const wxPoint position = GetPosition();
    config->Write(kPrefDlgX, static_cast<long>(position.x));
    config->Write(kPrefDlgY, static_cast<long>(position.y));
    if (position_only)
        return true;
    // A number the editor cannot use would be stored as 0 or as a size no
    // font has; nothing is written then.
    if (FindBadNumber(error))
        return false;

    config->Write(kPrefNsisPath, m_nsis_path->GetValue());
    config->Write(kPrefNsisArgs, m_nsis_args->GetValue());
    config->Write(kPrefNsisHtmlPath, m_nsis_html_path->GetValue());
    WriteSwitch(config, m_save_on_compile, kPrefSaveOnCompile);
    WriteSwitch(config, m_use_branding_text, kPrefUseBrandingText);
    WriteSwitch(config, m_compile_std_out, kPrefCompileStdOut);
    config->Write(kPrefBrandingText, m_branding_text->GetValue());
    WriteSwitch(config, m_branding_text_if_needed, kPrefBrandingTextIfNeeded);
    config->Write(kPrefCommentChars, m_comment_chars->GetValue());
    // LeadingNumber is dereferenced only after FindBadNumber has accepted all three number fields
    // above.
    config->Write(kPrefTabSpacing, *LeadingNumber(m_tab_spacing->GetValue()));
    config->Write(kPrefIndent, *LeadingNumber(m_indent->GetValue()));
    config->Write(kPrefFontSize, *LeadingNumber(m_font_size->GetValue()));
    WriteSwitch(config, m_folding, kPrefFolding);
    WriteSwitch(config, m_fold_on_open, kPrefFoldOnOpen);
    WriteSwitch(config, m_line_numbers, kPrefLineNumbers);
    WriteSwitch(config, m_smart_indenting, kPrefSmartIndenting);
    WriteSwitch(config, m_indent_guides, kPrefIndentGuides);
    WriteSwitch(config, m_open_maximized, kPrefOpenMaximized);
    WriteSwitch(config, m_show_call_tips, kPrefShowCallTips);
    WriteSwitch(config, m_highlight_cur_line, kPrefHighlightCurLine);
    WriteSwitch(config, m_new_line_indenting, kPrefNewLineIndenting);
    WriteSwitch(config, m_comment_first_pos, kPrefCommentFirstPos);
    WriteSwitch(config, m_open_word_wrapped, kPrefOpenWordWrapped);
    WriteSwitch(config, m_style_user_vars, kPrefStyleUserVars);
    WriteSwitch(config, m_style_ignore_case, kPrefStyleIgnoreCase);
    // Every style entry is written, whether it was edited or not.
    SaveColours(config);
    config->Write(kPrefWordFile, m_word_file->GetValue());
    config->Write(kPrefFunctionsFile, m_functions_file->GetValue());
    config->Write(kPrefApiFile, m_api_file->GetValue());
    config->Write(kPrefSessionsPath, m_sessions_path->GetValue());
    WriteSwitch(config, m_reload_on_startup, kPrefReloadOnStartup);
    WriteSwitch(config, m_find_report, kPrefFindReport);
    WriteSwitch(config, m_check_if_default_editor, kPrefCheckIfDefaultEditor);
    // Every value above is already in the store at this point; only the result and error text come
    // from SaveConfigStore.
    return SaveConfigStore(config, error);
}

void OrvikPreferencesDlg::SaveColours(wxConfigBase* config)
{
    // Relies on both colour arrays holding one entry per key name, as LoadColours leaves them.
    for (size_t i = 0; i < m_key_names.size(); ++i) {
        config->Write(wxString::Format(kPrefColorsForeFormat, m_key_names[i]), m_fore_colours[i]);
        config->Write(wxString::Format(kPrefColorsBackFormat, m_key_names[i]), m_back_colours[i]);
    }
}

// --- Colour box --------------------------------------------------------------------

void OrvikPreferencesDlg::SelectColourType(int index)
{
    // A negative index, which GetSelection gives when nothing is chosen, or one past the loaded
    // entries leaves the box as it is.
    if (index < 0 || static_cast<size_t>(index) >= m_fore_colours.size())
        return;
    m_current_entry = index;
    // Shown without a change event: only the user's own edits replace an
    // entry's colour, so a stored value the field cannot hold whole (longer
    // than it allows) survives an untouched Save.
    m_fore_colour->ChangeValue(m_fore_colours[index].Left(kColourTextLength));
    m_back_colour->ChangeValue(m_back_colours[index].Left(kColourTextLength));
    // Both swatches are repainted from the arrays, not from the possibly shortened field text.
    PaintSwatch(true);
    PaintSwatch(false);
    // The foreground field is disabled for the call-tip entry, and every other entry enables it
    // again.
    m_fore_colour->Enable(index != kStyleCallTips);
}

void OrvikPreferencesDlg::StoreColourText(bool fore)
{
    // Runs on each text event from a colour field, which covers the user's typing and the SetValue
    // in ChooseColour; the ChangeValue in SelectColourType never reaches here.
    wxTextCtrl* text = fore ? m_fore_colour : m_back_colour;
    wxArrayString& colours = fore ? m_fore_colours : m_back_colours;
    // Because of the cast to size_t, a negative m_current_entry fails this check too.
    if (static_cast<size_t>(m_current_entry) >= colours.size())
        return;
    // The text is stored upper-cased, so typing "#ff8000" keeps "#FF8000"; a partly typed value is
    // stored as it stands.
    colours[m_current_entry] = text->GetValue().Upper();
    PaintSwatch(fore);
}

void OrvikPreferencesDlg::PaintSwatch(bool fore)
{
    const wxArrayString& colours = fore ? m_fore_colours : m_back_colours;
    if (static_cast<size_t>(m_current_entry) >= colours.size())
        return;
    wxWindow* swatch = fore ? m_fore_swatch : m_back_swatch;
    // The swatch shows whatever ParsedColour makes of the stored text, including a partly typed
    // one.
    swatch->SetBackgroundColour(ParsedColour(colours[m_current_entry]));
    // Refresh makes the new background show at once.
    swatch->Refresh();
}

void OrvikPreferencesDlg::ChooseColour(bool fore)
{
    wxColourData data;
    // The colour dialog opens on the current entry's stored colour.
    data.SetColour(
        ParsedColour(fore ? m_fore_colours[m_current_entry] : m_back_colours[m_current_entry]));
    data.SetChooseFull(true);
    // The custom colour slots are refilled from the preset list each time the dialog opens.
    SetPresetCustomColours(data);
    wxColourDialog dialog(this, &data);
    dialog.SetTitle(fore ? "Choose a foreground color" : "Choose a background color");
    // Cancelling the colour dialog changes nothing.
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxColour chosen = dialog.GetColourData().GetColour();
    OrvikColour colour;
    // The chosen colour goes into the field through SetValue, whose text event runs
    // StoreColourText to update the array and the swatch.
    colour.SetRGB(chosen.Red(), chosen.Green(), chosen.Blue());
    (fore ? m_fore_colour : m_back_colour)->SetValue(colour.ToString().Upper());
}

void SetPresetCustomColours(wxColourData& data)
{
    // Slots 0 to kPresetCustomColourCount - 1 take the preset colours, parsed the same way as
    // stored ones.
    for (int i = 0; i < kPresetCustomColourCount; ++i)
        data.SetCustomColour(i, ParsedColour(kPresetCustomColours[i]));
}

void OrvikPreferencesDlg::OnColourTypeChoice(wxCommandEvent&)
{
    // With nothing selected, GetSelection gives -1, which SelectColourType ignores.
    SelectColourType(m_colour_type->GetSelection());
}

void OrvikPreferencesDlg::OnForeColourText(wxCommandEvent&)
{
    StoreColourText(true);
}

void OrvikPreferencesDlg::OnBackColourText(wxCommandEvent&)
{
    StoreColourText(false);
}

void OrvikPreferencesDlg::OnChooseForeColour(wxCommandEvent&)
{
    ChooseColour(true);
}

void OrvikPreferencesDlg::OnChooseBackColour(wxCommandEvent&)
{
    ChooseColour(false);
}

// --- Branding ------------------------------------------------------------------------

void OrvikPreferencesDlg::EnableBrandingControls(bool enable)
{
    // The three branding controls are always enabled or disabled together.
    m_use_branding_text->Enable(enable);
    m_branding_text->Enable(enable);
    m_branding_text_if_needed->Enable(enable);
}

void OrvikPreferencesDlg::OnCompileStdOut(wxCommandEvent& event)
{
    // Runs only on the user's clicks; code that sets the checkbox calls EnableBrandingControls
    // itself.
    EnableBrandingControls(event.IsChecked());
}

// --- Closing ---------------------------------------------------------------------------

void OrvikPreferencesDlg::OnClose(wxCloseEvent& event)
{
    // Only the position is stored here; other edits are not written.
    SaveSettings(true);
    // The framework's handling ends the dialog with the cancel result.
    event.Skip();
}

void OrvikPreferencesDlg::OnCancel(wxCommandEvent&)
{
    SaveSettings(true);
    // Close raises the close event, so OnClose stores the position again and ends the dialog.
    Close();
}

void OrvikPreferencesDlg::OnSave(wxCommandEvent&)
{
    wxString error;
    // A bad number stops the save before anything is written, and the message box shows
    // CheckNumberField's text.
    if (wxTextCtrl* bad = FindBadNumber(&error)) {
        OrvikMessageBox(error, "Orvik Preferences", wxOK | wxICON_EXCLAMATION, this);
        // Every number field is on the Editor page.
        if (auto* notebook = wxDynamicCast(FindWindow(ID_NOTEBOOK), wxNotebook))
            notebook->SetSelection(1);
        // Focus and selection go to the first bad field so the user can type over it.
        bad->SetFocus();
        bad->SelectAll();
        return;
    }
    // The values are in the store either way and take effect when the dialog
    // closes; only keeping them for the next start failed.
    if (!SaveSettings(false, &error))
        OrvikMessageBox("The preferences could not be saved for the next start.\n\n" + error,
                        "Orvik Preferences", wxOK | wxICON_ERROR, this);
    // Closing runs OnClose as well, which writes the position once more.
    Close();
}

void OrvikPreferencesDlg::OnCharHook(wxKeyEvent& event)
{
    // No button carries the framework's cancel id, so Escape would do
    // nothing by itself.
    if (IsEscapeKey(event)) {
        // Sent as a Cancel click, so Escape stores the position and closes just as the button
        // does.
        wxCommandEvent cancel(wxEVT_BUTTON, ID_CANCEL);
        cancel.SetEventObject(this);
        ProcessWindowEvent(cancel);
        return;
    }
    // Every other key goes on to normal handling.
    event.Skip();
}

// --- Defaults ----------------------------------------------------------------------------

void OrvikPreferencesDlg::OnDefaults(wxCommandEvent&)
{
    // Asks first; any answer but Yes leaves every field as it is.
    if (OrvikMessageBox("About to reset Orvik Defaults, are you sure?", "Orvik Defaults",
                        wxYES_NO | wxICON_EXCLAMATION) != wxYES)
        return;

    // Only the controls change here; nothing reaches the store until Save is pressed.
    m_font_size->SetValue(wxString::Format("%ld", kDialogDefaultFontSize));
    m_tab_spacing->SetValue(wxString::Format("%ld", kDialogDefaultTabSpacing));
    m_indent->SetValue(wxString::Format("%ld", kDialogDefaultIndent));
    m_comment_chars->SetValue(kDialogDefaultCommentChars);
    m_folding->SetValue(kDialogDefaultFolding == 1);
    m_fold_on_open->SetValue(kDialogDefaultFoldOnOpen == 1);
    m_line_numbers->SetValue(kDialogDefaultLineNumbers == 1);
    m_smart_indenting->SetValue(kDialogDefaultSmartIndenting == 1);
    m_indent_guides->SetValue(kDialogDefaultIndentGuides == 1);
    m_open_maximized->SetValue(kDialogDefaultOpenMaximized == 1);
    m_show_call_tips->SetValue(kDialogDefaultShowCallTips == 1);
    m_highlight_cur_line->SetValue(kDialogDefaultHighlightCurLine == 1);
    m_new_line_indenting->SetValue(kDialogDefaultNewLineIndenting == 1);
    m_comment_first_pos->SetValue(kDialogDefaultCommentFirstPos == 1);
    m_open_word_wrapped->SetValue(kDialogDefaultOpenWordWrapped == 1);
    m_style_user_vars->SetValue(kDialogDefaultStyleUserVars == 1);
    m_style_ignore_case->SetValue(kDialogDefaultStyleIgnoreCase == 1);

    // Replacing both arrays and re-selecting the shown entry refreshes the colour fields without
    // sending text events.
    m_fore_colours = GetDefaultForeColours();
    m_back_colours = GetDefaultBackColours();
    SelectColourType(m_colour_type->GetSelection());

    m_nsis_path->SetValue(DialogDefaultNsisPath());
    m_nsis_args->SetValue(kDialogDefaultNsisArgs);
    // For these few keys the Defaults button uses its own values from preference_keys.h; the help
    // path, for example, becomes nsis.chm when that file exists.
    m_nsis_html_path->SetValue(DefaultsButtonNsisHtmlPath());
    m_save_on_compile->SetValue(kDefaultsButtonSaveOnCompile == 1);
    m_use_branding_text->SetValue(kDialogDefaultUseBrandingText == 1);
    m_compile_std_out->SetValue(kDefaultsButtonCompileStdOut == 1);
    m_branding_text->SetValue(DialogDefaultBrandingText());
    m_branding_text_if_needed->SetValue(kDefaultsButtonBrandingTextIfNeeded == 1);
    // Needed because SetValue on the checkbox sends no event; with the button's default off, the
    // branding controls end up disabled.
    EnableBrandingControls(kDefaultsButtonCompileStdOut == 1);

    m_word_file->SetValue(DialogDefaultWordFile());
    m_functions_file->SetValue(DialogDefaultFunctionsFile());
    m_api_file->SetValue(DialogDefaultApiFile());
    // Prepares the sessions folder again and shows its path.
    m_sessions_path->SetValue(PrepareSessionsFolder());
    m_reload_on_startup->SetValue(kDialogDefaultReloadOnStartup == 1);
    m_find_report->SetValue(kDialogDefaultFindReport == 1);
    m_check_if_default_editor->SetValue(kDialogDefaultCheckIfDefaultEditor == 1);
}

// --- Browsing ------------------------------------------------------------------------------

void OrvikPreferencesDlg::BrowseFile(wxTextCtrl* text, const wxString& title,
                                     const wxString& default_folder, const wxString& default_name,
                                     const wxString& wildcard)
{
    // FilePickerStart picks the starting folder and file name from the field's current text and
    // the given defaults.
    const OrvikPickerStart start = FilePickerStart(text->GetValue(), default_folder, default_name);
    wxFileDialog dialog(this, title, start.folder, start.name, wildcard, wxFD_OPEN);
    // The field changes only when a file is accepted.
    if (dialog.ShowModal() == wxID_OK)
        text->SetValue(dialog.GetPath());
}

void OrvikPreferencesDlg::OnBrowseCompiler(wxCommandEvent&)
{
    // makensis has no extension here, so an "*.exe" filter would hide it.
    const wxFileName compiler(MakensisOnPath());
    // Example: "/usr/bin/makensis" opens the picker in /usr/bin with makensis as the suggested
    // name.
    BrowseFile(m_nsis_path, "Select Compiler", compiler.GetPath(), compiler.GetFullName(),
               "All files (*)|*");
}

void OrvikPreferencesDlg::OnBrowseHelpFile(wxCommandEvent&)
{
    // The picker starts from the HTML page default, even where the Defaults button would pick
    // nsis.chm.
    const wxFileName help(NsisHtmlHelpPage());
    BrowseFile(m_nsis_html_path, "Select Html File", help.GetPath(), help.GetFullName(),
               "HTML/Help files (*.html;*.chm)|*.htm*;*.chm|All files (*)|*");
}

void OrvikPreferencesDlg::OnBrowseWordFile(wxCommandEvent&)
{
    // Starts in the current working folder with the default file name filled in.
    BrowseFile(m_word_file, "Select Word File", wxGetCwd(), "wordfile.owf",
               "Word files (*.owf)|*.owf|All files (*)|*");
}

void OrvikPreferencesDlg::OnBrowseFunctionsFile(wxCommandEvent&)
{
    BrowseFile(m_functions_file, "Select Functions File", wxGetCwd(), "functions.ofp",
               "Functions files (*.ofp)|*.ofp|All files (*)|*");
}

void OrvikPreferencesDlg::OnBrowseApiFile(wxCommandEvent&)
{
    BrowseFile(m_api_file, "Select API File", wxGetCwd(), "nsis.api",
               "API files (*.api)|*.api|All files (*)|*");
}

void OrvikPreferencesDlg::OnBrowseSessionsPath(wxCommandEvent&)
{
    // SessionsPickerStart turns the field's current text into the folder the picker opens on, and
    // the field changes only on OK.
    wxDirDialog dialog(this, "Choose a Directory", SessionsPickerStart(m_sessions_path->GetValue()),
                       wxDD_DEFAULT_STYLE);
    if (dialog.ShowModal() == wxID_OK)
        m_sessions_path->SetValue(dialog.GetPath());
}
