// Every command the functions list offers, inserted into a script through
// the function wizard as the program inserts it, makes a line the real
// makensis accepts: with its required arguments, with every argument, and
// with each choice of its fixed choice lists; and makensis reads each free
// text as it was typed.
#include "designplate/design_plate.h"
#include "designplate/function_list.h"
#include "designplate/function_params.h"
#include "designplate/function_wizard.h"
#include "designplate/insert_function.h"
#include "editor/api_file.h"
#include "editor/text_edit_ctrl.h"
#include "platform/child_process.h"
#include "platform/paths.h"

#include "support/program_test.h"
#include "support/test_env.h"

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

using orvik_test::ProgramTest;
using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

namespace {

std::string Str(const wxString& text)
{
    return text.utf8_string();
}

// --- Where each command stands in the test script ---------------------------

enum class Place { kTop, kSection, kFunction };

// A command's place, the lines it needs around it ("@" is the line it is
// inserted at), and lines the script needs before its sections.
struct Placement {
    const char* command;
    Place place;
    const char* around;
    const char* prologue = "";
};

// Installer attributes, compiler flags and the other commands that stand
// outside sections and functions; every other command goes in a section.
const Placement kPlacements[] = {
    {"AddBrandingImage", Place::kTop, "@"},
    {"AllowRootDirInstall", Place::kTop, "@"},
    {"AutoCloseWindow", Place::kTop, "@"},
    {"BGFont", Place::kTop, "@"},
    {"BGGradient", Place::kTop, "@"},
    {"BrandingText", Place::kTop, "@"},
    {"Caption", Place::kTop, "@"},
    {"ChangeUI", Place::kTop, "@"},
    {"CheckBitmap", Place::kTop, "@"},
    {"CompletedText", Place::kTop, "@"},
    {"ComponentText", Place::kTop, "@"},
    {"CPU", Place::kTop, "@"},
    {"CRCCheck", Place::kTop, "@"},
    {"DetailsButtonText", Place::kTop, "@"},
    {"DirText", Place::kTop, "@"},
    {"DirVar", Place::kTop, "PageEx directory\n@\nPageExEnd"},
    {"DirVerify", Place::kTop, "PageEx directory\n@\nPageExEnd"},
    {"FileBufSize", Place::kTop, "@"},
    {"FileErrorText", Place::kTop, "@"},
    {"Function", Place::kTop, "@\nFunctionEnd"},
    {"FunctionEnd", Place::kTop, "Function Other\n@"},
    {"Icon", Place::kTop, "@"},
    {"InstallButtonText", Place::kTop, "@"},
    {"InstallColors", Place::kTop, "@"},
    {"InstallDir", Place::kTop, "@"},
    {"InstallDirRegKey", Place::kTop, "@"},
    {"InstProgressFlags", Place::kTop, "@"},
    {"InstType", Place::kTop, "@"},
    {"LangString", Place::kTop, "@"},
    {"LicenseBkColor", Place::kTop, "@"},
    {"LicenseData", Place::kTop, "@"},
    {"LicenseForceSelection", Place::kTop, "@"},
    {"LicenseLangString", Place::kTop, "@"},
    {"LicenseText", Place::kTop, "@"},
    {"LoadLanguageFile", Place::kTop, "@"},
    {"ManifestAppendCustomString", Place::kTop, "@"},
    {"ManifestDisableWindowFiltering", Place::kTop, "@"},
    {"ManifestDPIAware", Place::kTop, "@"},
    {"ManifestDPIAwareness", Place::kTop, "@"},
    {"ManifestGdiScaling", Place::kTop, "@"},
    {"ManifestLongPathAware", Place::kTop, "@"},
    {"ManifestMaxVersionTested", Place::kTop, "@"},
    {"ManifestSupportedOS", Place::kTop, "@"},
    {"MiscButtonText", Place::kTop, "@"},
    {"Name", Place::kTop, "@"},
    {"OutFile", Place::kTop, "@"},
    {"Page", Place::kTop, "@"},
    {"PageCallbacks", Place::kTop, "PageEx license\n@\nPageExEnd"},
    {"PageEx", Place::kTop, "@\nPageCallbacks MyFunc\nPageExEnd"},
    {"PageExEnd", Place::kTop, "PageEx license\n@"},
    {"PEAddResource", Place::kTop, "@"},
    {"PEDllCharacteristics", Place::kTop, "@"},
    {"PERemoveResource", Place::kTop, "@"},
    {"PESubsysVer", Place::kTop, "@"},
    {"RequestExecutionLevel", Place::kTop, "@"},
    {"Section", Place::kTop, "@\nSectionEnd"},
    {"SectionEnd", Place::kTop, "Section Other\n@"},
    {"SectionGroup", Place::kTop, "@\nSection Inner\nSectionEnd\nSectionGroupEnd"},
    {"SectionGroupEnd", Place::kTop, "SectionGroup Group\nSection Inner\nSectionEnd\n@"},
    {"SetCompressor", Place::kTop, "@"},
    {"SetCompressorDictSize", Place::kTop, "@"},
    {"SetDatablockOptimize", Place::kTop, "@"},
    {"SetFont", Place::kTop, "@"},
    {"SetPluginUnload", Place::kTop, "@"},
    {"ShowInstDetails", Place::kTop, "@"},
    {"ShowUninstDetails", Place::kTop, "@"},
    {"SilentInstall", Place::kTop, "@"},
    {"SilentUnInstall", Place::kTop, "@"},
    {"SpaceTexts", Place::kTop, "@"},
    {"SubCaption", Place::kTop, "@"},
    {"Target", Place::kTop, "@"},
    {"Unicode", Place::kTop, "@"},
    {"UninstallButtonText", Place::kTop, "@"},
    {"UninstallCaption", Place::kTop, "@"},
    {"UninstallIcon", Place::kTop, "@"},
    {"UninstallSubCaption", Place::kTop, "@"},
    {"UninstallText", Place::kTop, "@"},
    {"UninstPage", Place::kTop, "@"},
    {"Var", Place::kTop, "@"},
    {"VIAddVersionKey", Place::kTop, "VIProductVersion 1.2.3.4\n@"},
    {"VIFileVersion", Place::kTop, "@"},
    {"VIProductVersion", Place::kTop, "@"},
    {"WindowIcon", Place::kTop, "@"},
    {"XPStyle", Place::kTop, "@"},
    // Compile-time commands stand anywhere; blocks need their other end.
    {"!addincludedir", Place::kTop, "@"},
    {"!addplugindir", Place::kTop, "@"},
    {"!appendfile", Place::kTop, "@"},
    {"!cd", Place::kTop, "@"},
    {"!define", Place::kTop, "@"},
    {"!delfile", Place::kTop, "@"},
    {"!echo", Place::kTop, "@"},
    {"!else", Place::kTop, "!ifdef NOT_DEFINED\n@\n!endif"},
    {"!endif", Place::kTop, "!ifdef NOT_DEFINED\n@"},
    {"!error", Place::kTop, "!ifdef NOT_DEFINED\n@\n!endif"},
    {"!execute", Place::kTop, "@"},
    {"!finalize", Place::kTop, "@"},
    {"!getdllversion", Place::kTop, "@"},
    {"!gettlbversion", Place::kTop, "@"},
    {"!if", Place::kTop, "@\n!endif"},
    {"!ifdef", Place::kTop, "@\n!endif"},
    {"!ifmacrodef", Place::kTop, "@\n!endif"},
    {"!ifmacrondef", Place::kTop, "@\n!endif"},
    {"!ifndef", Place::kTop, "@\n!endif"},
    {"!include", Place::kTop, "@"},
    {"!insertmacro", Place::kTop, "@"},
    // The script makes sure the macro has the name it was given.
    {"!macro", Place::kTop,
     "@\n!macroend\n!ifmacrondef NewMacro\n!error \"the macro has another name\"\n!endif"},
    {"!macroend", Place::kTop, "!macro Other\n@"},
    {"!macroundef", Place::kTop, "@"},
    {"!makensis", Place::kTop, "@"},
    {"!packhdr", Place::kTop, "@"},
    {"!pragma", Place::kTop, "@"},
    // What it found, told.
    {"!searchparse", Place::kTop, "@\n!echo \"[${PART1}]\""},
    {"!searchreplace", Place::kTop, "@"},
    {"!system", Place::kTop, "@"},
    {"!tempfile", Place::kTop, "@"},
    {"!undef", Place::kTop, "!define MySymbol\n@"},
    {"!uninstfinalize", Place::kTop, "@",
     "Section Uninstall\nSectionEnd\nSection Writer\nWriteUninstaller \"$INSTDIR\\u.exe\"\n"
     "SectionEnd"},
    {"!verbose", Place::kTop, "@"},
    {"!warning", Place::kTop, "@"},
    // An instruction for a page's functions, with the image it sets.
    {"SetBrandingImage", Place::kFunction, "@", "AddBrandingImage left 100u"},
    // Recursive reservations need a function or section open.
    {"ReserveFile", Place::kFunction, "@"},
    // Instructions that need a 64-bit target, an uninstaller, a resource.
    {"Int64Cmp", Place::kSection, "@", "Target amd64-unicode"},
    {"Int64CmpU", Place::kSection, "@", "Target amd64-unicode"},
    {"Int64Fmt", Place::kSection, "@", "Target amd64-unicode"},
    {"WriteUninstaller", Place::kSection, "@", "Section Uninstall\nSectionEnd"},
    {"PERemoveResource", Place::kTop, "@", "PEAddResource \"%ICON%\" \"#Icon\" \"#1234\""},
};

// The script a command is inserted into: the things its choices name (a
// variable, a function, macros, a label, an installation type), and the
// command's place. `insert_line` receives the line the command goes in at.
std::string Skeleton(const std::string& command, const std::string& out_file,
                     const std::string& icon, int* insert_line)
{
    Placement placement{command.c_str(), Place::kSection, "@"};
    for (const Placement& p : kPlacements) {
        if (command == p.command)
            placement = p;
    }
    std::string prologue = placement.prologue;
    for (std::size_t at = prologue.find("%ICON%"); at != std::string::npos;
         at = prologue.find("%ICON%"))
        prologue.replace(at, 6, icon);
    const std::string slot = std::string(placement.around) + "\n";
    auto slot_at = [&](Place place) { return placement.place == place ? slot : std::string(); };
    // Attributes such as Target and SetCompressor come before anything that
    // adds data.
    // Uncompressed, the installer shows the texts it keeps.
    std::string text = "SetCompress off\n" + (prologue.empty() ? std::string() : prologue + "\n") +
                       "!macro MyMacro\n"
                       "!macroend\n"
                       "!macro MacroWithArgument argument\n"
                       "!macroend\n" +
                       slot_at(Place::kTop) +
                       "RequestExecutionLevel user\n"
                       "OutFile \"" +
                       out_file +
                       "\"\n"
                       "InstType \"Full\"\n"
                       "Var myvar\n"
                       "Function MyFunc\n" +
                       slot_at(Place::kFunction) +
                       "done:\n"
                       "FunctionEnd\n"
                       "Section Main\n" +
                       slot_at(Place::kSection) +
                       "done:\n"
                       "SectionEnd\n";
    const std::size_t at = text.find("\n@\n") + 1;
    *insert_line = static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
    text.erase(at, 1);
    return text;
}

// --- Values a user would give ---------------------------------------------------

// Real files of the kinds the commands read while compiling.
struct Files {
    std::string folder;
    std::string text;
    std::string header;    // an include file
    std::string versioned; // a program with version information
    std::string icon = "/usr/share/nsis/Contrib/Graphics/Icons/modern-install.ico";
    std::string bitmap = "/usr/share/nsis/Contrib/Graphics/Checks/modern.bmp";
    std::string language = "/usr/share/nsis/Contrib/Language files/English.nlf";
    std::string ui = "/usr/share/nsis/Contrib/UIs/default.exe";
};

// How a variant fills the wizard.
struct Fill {
    enum Kind { kRequired, kEvery, kChoice } kind = kRequired;
    // The row whose choice is tried, and the choice.
    int row = -1;
    wxString choice;
};

// Values for arguments whose name says too little about an ordinary value;
// "*" stands for every command. %TEXT% and the like name the files above,
// %N% the variant's number. `when` is null for every variant, "every" for
// the variant with every argument, or a choice: the value a user gives
// along with that choice (its row is checked too).
struct Override {
    const char* command;
    const char* param;
    const char* value;
    const char* when = nullptr;
};

const char kEvery[] = "every";
const char kPageList[] = "custom|license|components|directory|instfiles|uninstConfirm";
const char kCreator[] = "custom_creator_function / pre_function";

const Override kOverrides[] = {
    // Names of things the script has, or new ones.
    {"*", "var_name", "othervar"},
    {"*", "symbol", "MySymbol"},
    {"*", "macroname", "MyMacro"},
    {"*", "macro", "MyMacro"},
    {"!insertmacro", "macro_name", "MyMacro"},
    {"!insertmacro", "macro_name", "MacroWithArgument", kEvery},
    {"!macro", "macro_name", "NewMacro"},
    {"Function", "function_name", "NewFunction"},
    {"*", "section_index", "0"},
    {"*", "insttype_index's", "1"},
    {"*", "InstTypeIdx", "1"},
    // Numbers and versions in their forms.
    {"*", "version_string_X.X.X.X", "1.2.3.4"},
    {"*", "major.minor", "6.0"},
    {"Target", "cpu-charset", "x86-unicode"},
    {"ManifestSupportedOS", "...", "Win10"},
    {"ManifestSupportedOS", "none|all|WinVista|Win7|Win8|Win8.1|Win10", "Win7", kEvery},
    {"PEAddResource", "file", "%ICON%"},
    {"*", "restype", "#Icon"},
    {"*", "resname", "#1234"},
    {"ManifestAppendCustomString", "manifest_element", "/assembly"},
    // A custom page has a creator function; a box with two texts is one of
    // radio buttons; colours go with colours.
    {"Page", kPageList, "license"},
    {"UninstPage", kPageList, "license"},
    {"Page", kCreator, "MyFunc", "custom"},
    {"UninstPage", kCreator, "MyFunc", "custom"},
    {"LicenseForceSelection", "Select option: (checkbox|radiobuttons|off)", "radiobuttons", kEvery},
    {"BGGradient", "top_color", "0x102030", kEvery},
    {"InstallColors", "foreground_color", "0x102030", kEvery},
    // Files and commands of the compiling machine.
    {"*", "localfilename", "%VERSIONED%"},
    {"!include", "filename.nsh", "%HEADER%"},
    {"!delfile", "file", "%FOLDER%/delete-%N%.txt"},
    {"!appendfile", "file", "%FOLDER%/appended.txt"},
    {"!packhdr", "temp_file_name", "%FOLDER%/header-%N%.dat"},
    {"!packhdr", "command_line_to_compress_that_temp_file", "true"},
    {"!system", "command", "true"},
    {"!execute", "command", "true"},
    {"!finalize", "command_with_%1", "true %1"},
    {"!uninstfinalize", "command_with_%1", "true %1"},
    {"!makensis", "parameters", "-VERSION"},
    {"OutFile", "install_output.exe", "%FOLDER%/other-%N%.exe"},
    // "true" exits with 0: each comparison with a code it holds for.
    {"*", "exit_code", "0"},
    {"*", "exit_code", "1", "<>"},
    {"*", "exit_code", "1", "<"},
    {"*", "exit_code", "-1", ">"},
    {"!searchparse", "source_string_or_file", "x-B-C-D"},
    {"!searchparse", "substring", "-"},
    {"!searchparse", "OUTPUTSYM1", "PART1"},
    {"!searchparse", "OUTPUTSYM2", "PART2"},
    {"!searchparse", "...", "PART3"},
    // A custom installation type's name typed after the switch.
    {"InstType", "install_type_name", "/CUSTOMSTRING=Custom type", "/CUSTOMSTRING="},
};

// Commands whose file and folder arguments are on the compiling machine;
// every other command names files of the installing one.
const std::set<std::string> kLocalFiles = {
    "File",           "ReserveFile",       "Icon",
    "UninstallIcon",  "CheckBitmap",       "ChangeUI",
    "LicenseData",    "LicenseLangString", "LoadLanguageFile",
    "PEAddResource",  "GetFileTimeLocal",  "!include",
    "!addincludedir", "!addplugindir",     "!cd",
    "!appendfile",    "!searchparse",
};

// Rows the variant with every argument leaves out: alternatives that
// exclude each other.
const std::pair<const char*, const char*> kExclusive[] = {
    {"!define", "/redef"},         {"!define", "/utcdate"},
    {"PEAddResource", "/REPLACE"}, {"!addplugindir", "/x86-unicode"},
    {"!searchparse", "/file"},
};

// Variants this makensis refuses whatever the wizard writes, with the
// reason; they are compiled too, to show that they still are refused.
struct Exemption {
    const char* command;
    const char* when; // "*", kEvery or a choice
    const char* reason;
    bool needs_log; // refused only by a makensis built without logging
};
const Exemption kExemptions[] = {
    {"LogSet", "*", "logging is left out of this makensis (NSIS_CONFIG_LOG)", true},
    {"LogText", "*", "logging is left out of this makensis (NSIS_CONFIG_LOG)", true},
    {"SilentInstall", "silentlog", "logging is left out of this makensis (NSIS_CONFIG_LOG)", true},
    {"BrandingText", kEvery, "makensis refuses /TRIM off Windows", false},
    {"BrandingText", "/TRIMLEFT", "makensis refuses /TRIM off Windows", false},
    {"BrandingText", "/TRIMRIGHT", "makensis refuses /TRIM off Windows", false},
    {"BrandingText", "/TRIMCENTER", "makensis refuses /TRIM off Windows", false},
};

bool Applies(const char* when, const Fill& fill)
{
    if (!when)
        return true;
    if (std::string(when) == kEvery)
        return fill.kind == Fill::kEvery;
    return fill.kind == Fill::kChoice && fill.choice == when;
}

bool IsCommandChoice(const wxString& option)
{
    return option == "Browse Folder..." || option == "Browse Registry..." ||
           option == "Select Color...";
}

std::string Expand(std::string value, const Files& files, int variant)
{
    const std::pair<const char*, std::string> names[] = {
        {"%FOLDER%", files.folder},       {"%HEADER%", files.header},
        {"%VERSIONED%", files.versioned}, {"%ICON%", files.icon},
        {"%N%", std::to_string(variant)},
    };
    for (const auto& [name, replacement] : names) {
        for (std::size_t at = value.find(name); at != std::string::npos; at = value.find(name))
            value.replace(at, std::string(name).size(), replacement);
    }
    return value;
}

// The override for this argument; the one for the variant's choice or pass
// first.
const Override* FindOverride(const std::string& command, const std::string& param, const Fill& fill)
{
    for (const bool conditional : {true, false}) {
        for (const Override& o : kOverrides) {
            if ((o.command == command || std::string(o.command) == "*") && param == o.param &&
                (o.when != nullptr) == conditional && Applies(o.when, fill))
                return &o;
        }
    }
    return nullptr;
}

// What a user would type or choose for this argument.
wxString OrdinaryValue(OrvikFunctionParams params, int row, const Fill& fill, const Files& files,
                       int variant)
{
    const std::string command = Str(params.GetName());
    const std::string name = Str(params.GetParamName(row));
    if (const Override* o = FindOverride(command, name, fill))
        return wxString::FromUTF8(Expand(o->value, files, variant));
    // "hex_string_like_12848412AB": the name carries its example.
    const std::size_t like = name.find("_like_");
    if (like != std::string::npos)
        return wxString::FromUTF8(name.substr(like + 6));
    const int select = params.GetSelectKind(row);
    const bool colours = params.GetOptions(row).Contains("Select Color...");
    if ((select == kSelectOption || select == kSelectOptionAppend) &&
        !(colours && fill.kind == Fill::kEvery)) {
        for (wxString option = params.FirstOption(row); !option.empty();
             option = params.NextOption()) {
            if (!IsCommandChoice(option))
                return option;
        }
    }
    const bool local = kLocalFiles.count(command) > 0;
    auto has = [&name](const char* part) { return name.find(part) != std::string::npos; };
    switch (select) {
    case kSelectOpenFile:
        if (has(".ico"))
            return wxString::FromUTF8(files.icon);
        if (has(".bmp") && local)
            return wxString::FromUTF8(files.bitmap);
        if (has(".nlf"))
            return wxString::FromUTF8(files.language);
        if (command == "ChangeUI")
            return wxString::FromUTF8(files.ui);
        return local ? wxString::FromUTF8(files.text) : "$INSTDIR\\notes file.txt";
    case kSelectDirectory:
        return local ? wxString::FromUTF8(files.folder) : "$INSTDIR\\sub folder";
    case kSelectColour:
        return "0x102030";
    default:
        if (colours)
            return "0x102030";
        return params.GetValueKind(row) == kValueQuoted ? "some text" : "1";
    }
}

bool Excluded(const wxString& command, const wxString& param)
{
    for (const auto& [c, p] : kExclusive) {
        if (command == c && param == p)
            return true;
    }
    return false;
}

// A row's choices come from the script (variables, functions, labels)
// rather than from a fixed list.
bool FromTheScript(const wxString& options)
{
    return options.Contains("$R9;") || options.Contains("MyFunc") || options.Contains("done");
}

// How makensis tells or keeps a free text typed for a command, where that is
// not the text itself; "" where it keeps nothing to look at.
std::string ToldAs(const std::string& command, const std::string& text, const Fill& fill)
{
    // Lines between "!ifdef NOT_DEFINED" and "!endif" are never read.
    for (const Placement& p : kPlacements) {
        if (command == p.command && std::string(p.around).find("NOT_DEFINED") != std::string::npos)
            return std::string();
    }
    // A file reserved is told by its name.
    if (command == "ReserveFile")
        return Str(wxFileName(wxString::FromUTF8(text)).GetFullName());
    // The search's first result, as the script echoes it: the source up to
    // the next "-", or to its end.
    if (command == "!searchparse" && text == "x-B-C-D")
        return fill.kind == Fill::kEvery ? "[B]" : "[B-C-D]";
    // Versions are kept as four numbers; a macro's name is checked by the
    // script itself.
    if (command == "VIFileVersion" || command == "VIProductVersion" || command == "!macro")
        return std::string();
    return text;
}

// --- Filling the wizard -----------------------------------------------------------

void Check(OrvikFunctionWizard* wizard, int row)
{
    wxCheckBox* check = wizard->GetCheckBox(row);
    if (!check || check->GetValue() || !check->IsEnabled())
        return;
    check->SetValue(true);
    wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
    event.SetInt(1);
    event.SetEventObject(check);
    wizard->ProcessWindowEvent(event);
}

// Fills the wizard the insert path shows, as a user would, and presses OK.
class WizardFiller : public wxModalDialogHook {
public:
    explicit WizardFiller(const Files& files) : m_files(files) { Register(); }
    ~WizardFiller() override { Unregister(); }

    void Prepare(const Fill& fill, int variant)
    {
        m_fill = fill;
        m_variant = variant;
        meant.clear();
    }

    // The free texts typed, each as makensis has to read it: what was typed
    // after a switch that takes a value, else the whole text.
    std::vector<std::string> meant;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* wizard = dynamic_cast<OrvikFunctionWizard*>(dialog);
        if (!wizard)
            return wxID_NONE;
        const OrvikFunctionParams& params = wizard->GetParams();
        const std::string command = Str(params.GetName());
        for (int i = 0; i < params.GetCount(); ++i) {
            const std::string name = Str(params.GetParamName(i));
            const Override* o = FindOverride(command, name, m_fill);
            const bool along = o && o->when && m_fill.kind == Fill::kChoice;
            if ((m_fill.kind == Fill::kEvery && !Excluded(params.GetName(), name)) ||
                i == m_fill.row || along)
                Check(wizard, i);
        }
        for (int i = 0; i < params.GetCount(); ++i) {
            if (!wizard->GetCheckBox(i)->GetValue())
                continue;
            wxWindow* control = wizard->GetValueControl(i);
            const Override* along = FindOverride(command, Str(params.GetParamName(i)), m_fill);
            const wxString value = i != m_fill.row
                                       ? OrdinaryValue(params, i, m_fill, m_files, m_variant)
                                   : along && along->when ? wxString::FromUTF8(along->value)
                                                          : m_fill.choice;
            // A free text: typed, not one of the row's choices.
            const bool chosen =
                wxSplit(params.GetOptions(i), ';', '\0').Index(value) != wxNOT_FOUND;
            const bool valued = value.StartsWith("/") && value.Contains("=");
            if (!chosen && (params.GetValueKind(i) == kValueQuoted || valued)) {
                const std::string told =
                    ToldAs(command, Str(valued ? value.AfterFirst('=') : value), m_fill);
                if (!told.empty())
                    meant.push_back(told);
            }
            if (auto* text = dynamic_cast<wxTextCtrl*>(control))
                text->SetValue(value);
            else if (auto* list = dynamic_cast<wxListBox*>(control))
                list->Append(wxString::FromUTF8(m_files.text));
        }
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(wizard->FindWindow(wxID_OK));
        wizard->ProcessWindowEvent(ok);
        return wizard->GetResultCode();
    }
    void Exit(wxDialog*) override {}

private:
    const Files& m_files;
    Fill m_fill;
    int m_variant = 0;
};

// --- Compiling -------------------------------------------------------------------

struct Variant {
    std::string label;
    std::string script_path;
    std::string out_file;
    std::string inserted;
    // Why this makensis refuses the variant whatever is written; "" when it
    // must accept it.
    std::string exempt;
    // The free texts typed into it, as makensis must read them, and those
    // it did not.
    std::vector<std::string> meant;
    std::vector<std::string> unread;
    bool accepted = false;
    std::string output;
};

// Whether makensis, telling what it read, shows the text as typed: not
// wrapped in quotes of its own, as a text written inside quotes would be.
bool ReadAsTyped(const std::string& said, const std::string& text)
{
    auto quote = [&said](std::size_t at) {
        return at < said.size() && (said[at] == '"' || said[at] == '\'' || said[at] == '`');
    };
    for (std::size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1)) {
        const std::size_t end = at + text.size();
        const bool quoted_before = at >= 2 && quote(at - 1) && quote(at - 2);
        const bool quoted_after = quote(end) && quote(end + 1);
        if (!quoted_before && !quoted_after)
            return true;
    }
    return false;
}

// The pieces of a typed text between references to variables, defines and
// language strings, which makensis keeps apart from the text.
std::vector<std::string> LiteralPieces(const std::string& text)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '$' || i + 1 >= text.size()) {
            piece += text[i];
            continue;
        }
        if (!piece.empty())
            pieces.push_back(piece);
        piece.clear();
        const char next = text[i + 1];
        const std::size_t close =
            next == '{'   ? text.find('}', i)
            : next == '(' ? text.find(')', i)
                          : text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrst"
                                                   "uvwxyz0123456789_",
                                                   i + 1) -
                                1;
        i = close == std::string::npos ? text.size() : close;
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

// Whether the installer keeps the text as typed (in UTF-16 or UTF-8): each
// piece of it found not wrapped in quotes.
bool KeptAsTyped(const std::string& installer, const std::string& text)
{
    const std::vector<std::string> pieces = LiteralPieces(text);
    if (pieces.empty())
        return false;
    for (const std::string& piece : pieces) {
        std::string wide;
        for (char ch : piece) {
            wide += ch;
            wide += '\0';
        }
        if (!ReadAsTyped(installer, piece) && !ReadAsTyped(installer, wide))
            return false;
    }
    return true;
}

// Compiles every variant's script, several at a time.
void CompileAll(const std::string& makensis, std::vector<Variant>& variants)
{
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < variants.size(); i = next++) {
            Variant& v = variants[i];
            // The log holds what makensis says on its standard error too.
            const std::string log = v.script_path + ".log";
            const auto run = RunCapturingOutput(
                {makensis, "-V4", "-NOCONFIG", "-O" + log, v.script_path}, 120000);
            v.accepted = run && !run->timed_out && run->exit_code == 0;
            v.output = run ? orvik_test::ReadFileBytes(log) : "(makensis did not start)";
            // What it means: makensis tells each free text as it was typed,
            // or the installer keeps it so.
            if (v.accepted) {
                const std::string installer = orvik_test::ReadFileBytes(v.out_file);
                for (const std::string& text : v.meant) {
                    if (!ReadAsTyped(v.output, text) && !KeptAsTyped(installer, text))
                        v.unread.push_back(text);
                }
            }
            std::remove(v.out_file.c_str());
        }
    };
    // makensis runs itself for !makensis by the path in "_", which the
    // shell that started the tests set to another program.
    ::setenv("_", makensis.c_str(), 1);
    const unsigned count = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < count; ++i)
        workers.emplace_back(work);
    for (std::thread& worker : workers)
        worker.join();
}

// The last lines of a makensis run, where it says what it refused.
std::string LastLines(const std::string& output, int count)
{
    std::size_t start = output.size();
    for (int found = 0; start > 0 && found <= count; --start) {
        if (output[start - 1] == '\n')
            ++found;
    }
    return output.substr(start);
}

class InsertedCommandsTest : public ProgramTest {};

} // namespace

TEST_F(InsertedCommandsTest, EveryOfferedCommandCompilesAndMeansWhatWasTyped)
{
    const wxString makensis = FindExecutableOnPath("makensis");
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    if (makensis.empty())
        GTEST_SKIP() << "makensis is not on PATH";
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);

    // Real files for the arguments that name one.
    Files files;
    files.folder = TestFolder() + "/work";
    files.text = files.folder + "/notes file.txt";
    files.header = files.folder + "/empty.nsh";
    files.versioned = files.folder + "/versioned.exe";
    ASSERT_TRUE(WriteFileBytes(files.text, "Some text.\n"));
    ASSERT_TRUE(WriteFileBytes(files.header, ""));
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(files.folder + "/out")));
    // A program with version information, made by makensis itself.
    const std::string versioned_script = files.folder + "/versioned.nsi";
    ASSERT_TRUE(WriteFileBytes(versioned_script,
                               "RequestExecutionLevel user\nOutFile \"" + files.versioned +
                                   "\"\nVIProductVersion 1.2.3.4\n"
                                   "VIAddVersionKey FileVersion 1.2.3.4\nSection\nSectionEnd\n"));
    const auto made =
        RunCapturingOutput({Str(makensis), "-V1", "-NOCONFIG", versioned_script}, 120000);
    ASSERT_TRUE(made && made->exit_code == 0);
    const auto info = RunCapturingOutput({Str(makensis), "-HDRINFO"}, 60000);
    ASSERT_TRUE(info.has_value());
    const bool has_log = info->output.find("NSIS_CONFIG_LOG") != std::string::npos;

    // Commands the list does not offer: makensis refuses the first two and
    // the last in any form; the others are SectionGroup's old names.
    OrvikFunctionList* list = frame->GetDesignPlate()->GetFunctionList();
    std::vector<std::string> offered;
    for (long item = 0; item < list->GetItemCount(); ++item)
        offered.push_back(Str(list->GetItemText(item)));
    std::set<std::string> hidden;
    for (const wxString& word : frame->GetApiFile().GetCommandWords()) {
        if (std::find(offered.begin(), offered.end(), Str(word)) == offered.end())
            hidden.insert(Str(word));
    }
    EXPECT_EQ((std::set<std::string>{"DirShow", "LangStringUP", "SubSection", "SubSectionEnd",
                                     "UninstallExeName"}),
              hidden);

    WizardFiller filler(files);
    std::vector<Variant> variants;
    auto insert = [&](const std::string& command, const Fill& fill, const std::string& label) {
        const int number = static_cast<int>(variants.size());
        Variant v;
        v.label = label;
        v.out_file = files.folder + "/out/" + std::to_string(number) + ".exe";
        v.script_path = files.folder + "/scripts/" + std::to_string(number) + ".nsi";
        for (const Exemption& e : kExemptions) {
            if (command == e.command && (!e.needs_log || !has_log) &&
                (std::string(e.when) == "*" || Applies(e.when, fill)))
                v.exempt = e.reason;
        }
        // For !delfile to delete.
        ASSERT_TRUE(
            WriteFileBytes(files.folder + "/delete-" + std::to_string(number) + ".txt", ""));
        int line = 0;
        const std::string skeleton = Skeleton(command, v.out_file, files.icon, &line);
        editor->SetText(wxString::FromUTF8(skeleton));
        filler.Prepare(fill, number);
        EXPECT_TRUE(InsertFunction(editor, &GetMainFrame()->GetApiFile(),
                                   wxString::FromUTF8(command), line))
            << label;
        const std::string script = Str(editor->GetText());
        const std::string inserted = Str(editor->GetLine(line));
        v.inserted = inserted.substr(0, inserted.find('\n'));
        v.meant = filler.meant;
        if (script == skeleton) {
            ADD_FAILURE() << label << ": nothing was inserted";
            return;
        }
        ASSERT_TRUE(WriteFileBytes(v.script_path, script));
        variants.push_back(v);
    };

    // With the required arguments, with every argument, and with each
    // choice of a fixed list (the others as required, and what the choice
    // brings along); a list that several commands share, in the first.
    std::set<std::string> tried_lists;
    for (const std::string& command : offered) {
        insert(command, Fill{}, command + " with its required arguments");
        OrvikFunctionParams params(wxString::FromUTF8(command), 0);
        const int entry = frame->FindApiEntry(wxString::FromUTF8(command));
        ASSERT_GE(entry, 0) << command;
        ASSERT_TRUE(params.ParseSyntax(frame->GetCallTip(entry))) << command;
        bool optional = false;
        for (int i = 0; i < params.GetCount(); ++i)
            optional = optional || params.IsOptional(i);
        if (optional)
            insert(command, Fill{Fill::kEvery, -1, {}}, command + " with every argument");
        for (int i = 0; i < params.GetCount(); ++i) {
            const int select = params.GetSelectKind(i);
            if ((select != kSelectOption && select != kSelectOptionAppend) ||
                FromTheScript(params.GetOptions(i)) ||
                !tried_lists.insert(Str(params.GetOptions(i))).second)
                continue;
            for (wxString option = params.FirstOption(i); !option.empty();
                 option = params.NextOption()) {
                if (!IsCommandChoice(option))
                    insert(command, Fill{Fill::kChoice, i, option},
                           command + " with " + Str(params.GetParamName(i)) + " = " + Str(option));
            }
        }
    }
    editor->SetText("");
    editor->SetSavePoint();
    ASSERT_GT(variants.size(), 550u);

    CompileAll(Str(makensis), variants);
    std::size_t meanings = 0;
    for (const Variant& v : variants) {
        if (v.exempt.empty())
            EXPECT_TRUE(v.accepted) << v.label << ": " << v.inserted << "\n"
                                    << LastLines(v.output, 4);
        else
            EXPECT_FALSE(v.accepted)
                << v.label << " is accepted now; it was exempt because " << v.exempt;
        for (const std::string& text : v.unread)
            ADD_FAILURE() << v.label << ": " << v.inserted << "\nmakensis does not read \"" << text
                          << "\" as typed";
        meanings += v.meant.size();
    }
    // Free texts were typed into most of them.
    EXPECT_GT(meanings, 300u);
}
