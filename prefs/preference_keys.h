// Every key of "/Preferences" and the default each reader passes for it.
//
// Readers of one key do not always agree on the default (CommentFirstPos,
// BrandingTextIfNeeded, NsisPath, SessionsPath, LoadOnOpen, ...). Each reader
// has its own named default here so the disagreements stay visible; a reader
// passes exactly its own one.
#pragma once

#include <wx/string.h>

class wxConfigBase;

// The maker's web address; also the base of the program's web pages.
inline constexpr char kMakerWebAddress[] = "https://orvik.tamsel.example/";

// ---------------------------------------------------------------------------
// Keys

inline constexpr char kPrefGroup[] = "/Preferences";

// Edited in the preferences dialog, in the order the dialog writes them.
inline constexpr char kPrefNsisPath[] = "/Preferences/NsisPath";
inline constexpr char kPrefNsisArgs[] = "/Preferences/NsisArgs";
inline constexpr char kPrefNsisHtmlPath[] = "/Preferences/NsisHtmlPath";
inline constexpr char kPrefSaveOnCompile[] = "/Preferences/SaveOnCompile";
inline constexpr char kPrefUseBrandingText[] = "/Preferences/UseBrandingText";
inline constexpr char kPrefCompileStdOut[] = "/Preferences/CompileStdOut";
inline constexpr char kPrefBrandingText[] = "/Preferences/BrandingText";
inline constexpr char kPrefBrandingTextIfNeeded[] = "/Preferences/BrandingTextIfNeeded";
inline constexpr char kPrefCommentChars[] = "/Preferences/CommentChars";
inline constexpr char kPrefTabSpacing[] = "/Preferences/TabSpacing";
inline constexpr char kPrefIndent[] = "/Preferences/Indent";
inline constexpr char kPrefFontSize[] = "/Preferences/FontSize";
inline constexpr char kPrefFolding[] = "/Preferences/Folding";
inline constexpr char kPrefFoldOnOpen[] = "/Preferences/FoldOnOpen";
inline constexpr char kPrefLineNumbers[] = "/Preferences/LineNumbers";
inline constexpr char kPrefSmartIndenting[] = "/Preferences/SmartIndenting";
inline constexpr char kPrefIndentGuides[] = "/Preferences/IndentGuides";
inline constexpr char kPrefOpenMaximized[] = "/Preferences/OpenMaximized";
inline constexpr char kPrefShowCallTips[] = "/Preferences/ShowCallTips";
inline constexpr char kPrefHighlightCurLine[] = "/Preferences/HighlightCurLine";
inline constexpr char kPrefNewLineIndenting[] = "/Preferences/NewLineIndenting";
inline constexpr char kPrefCommentFirstPos[] = "/Preferences/CommentFirstPos";
inline constexpr char kPrefOpenWordWrapped[] = "/Preferences/OpenWordWrapped";
inline constexpr char kPrefStyleUserVars[] = "/Preferences/StyleUserVars";
inline constexpr char kPrefStyleIgnoreCase[] = "/Preferences/StyleIgnoreCase";
// With a key name of the style table (StyleForeKey/StyleBackKey form them).
inline constexpr char kPrefColorsForeFormat[] = "/Preferences/Colors/%sFore";
inline constexpr char kPrefColorsBackFormat[] = "/Preferences/Colors/%sBack";
inline constexpr char kPrefWordFile[] = "/Preferences/WordFile";
inline constexpr char kPrefFunctionsFile[] = "/Preferences/FunctionsFile";
inline constexpr char kPrefApiFile[] = "/Preferences/ApiFile";
inline constexpr char kPrefSessionsPath[] = "/Preferences/SessionsPath";
inline constexpr char kPrefReloadOnStartup[] = "/Preferences/ReloadOnStartup";
inline constexpr char kPrefFindReport[] = "/Preferences/FindReport";
inline constexpr char kPrefCheckIfDefaultEditor[] = "/Preferences/CheckIfDefaultEditor";

// Not edited in the dialog.
inline constexpr char kPrefRunArgs[] = "/Preferences/RunArgs";
inline constexpr char kPrefLoadOnOpen[] = "/Preferences/LoadOnOpen";

// The help and close-handling readers read this relative to kPrefGroup.
inline constexpr char kPrefNsisHtmlPathRelative[] = "NsisHtmlPath";

// The dialog's own position, outside the group.
inline constexpr char kPrefDlgX[] = "/OrvikPreferencesDlg/x";
inline constexpr char kPrefDlgY[] = "/OrvikPreferencesDlg/y";
inline constexpr long kPrefDlgPositionDefault = 100;

// ---------------------------------------------------------------------------
// Reading

// The values the editor can use for its numbers; the dialog refuses others.
inline constexpr long kFontSizeMin = 6;
inline constexpr long kFontSizeMax = 72;
inline constexpr long kTabSpacingMin = 1;
inline constexpr long kTabSpacingMax = 32;
inline constexpr long kIndentMin = 0; // 0 indents by the tab width
inline constexpr long kIndentMax = 32;

// A switch is on exactly when its stored value is 1 (a stored 2 or "yes" is
// off); only a missing one takes the reader's default.
bool ReadSwitch(wxConfigBase* config, const wxString& key, long reader_default);
// A stored number outside its key's range above (a damaged store) reads as
// the reader's default, as a missing or unreadable one does.
long ReadInteger(wxConfigBase* config, const wxString& key, long reader_default);
wxString ReadText(wxConfigBase* config, const wxString& key, const wxString& reader_default);
// A path, as the file system names it (see ReadConfigPath), for opening the
// file; ReadText gives it as text to show.
wxString ReadPath(wxConfigBase* config, const wxString& key, const wxString& reader_default);

// ---------------------------------------------------------------------------
// Placeholders the defaults are formed from (each evaluated when called)

// The makensis found on PATH, else /usr/bin/makensis.
wxString MakensisOnPath();
// The script reference page of the NSIS HTML documentation.
wxString NsisHtmlHelpPage();
// <app data>/Orvik Lum/sessions/ with the closing separator; "" when there is
// no application-data folder (never the file-system root).
wxString SessionsFolder();
// "Orvik Lum - " + kMakerWebAddress.
wxString BrandingDefault();

// ---------------------------------------------------------------------------
// The preferences dialog: defaults when loading. The colour entries take the
// style table's defaults.

wxString DialogDefaultNsisPath();
inline constexpr char kDialogDefaultNsisArgs[] = "";
wxString DialogDefaultNsisHtmlPath();
inline constexpr long kDialogDefaultSaveOnCompile = 0;
inline constexpr long kDialogDefaultUseBrandingText = 0;
inline constexpr long kDialogDefaultCompileStdOut = 1;
wxString DialogDefaultBrandingText();
inline constexpr long kDialogDefaultBrandingTextIfNeeded = 0;
inline constexpr char kDialogDefaultCommentChars[] = ";";
inline constexpr long kDialogDefaultTabSpacing = 2;
inline constexpr long kDialogDefaultIndent = 2;
inline constexpr long kDialogDefaultFontSize = 10;
inline constexpr long kDialogDefaultFolding = 1;
inline constexpr long kDialogDefaultFoldOnOpen = 0;
inline constexpr long kDialogDefaultLineNumbers = 1;
inline constexpr long kDialogDefaultSmartIndenting = 1;
inline constexpr long kDialogDefaultIndentGuides = 1;
inline constexpr long kDialogDefaultOpenMaximized = 0;
inline constexpr long kDialogDefaultShowCallTips = 1;
inline constexpr long kDialogDefaultHighlightCurLine = 0;
inline constexpr long kDialogDefaultNewLineIndenting = 1;
inline constexpr long kDialogDefaultCommentFirstPos = 0;
inline constexpr long kDialogDefaultOpenWordWrapped = 0;
inline constexpr long kDialogDefaultStyleUserVars = 1;
inline constexpr long kDialogDefaultStyleIgnoreCase = 0;
wxString DialogDefaultWordFile();
wxString DialogDefaultFunctionsFile();
wxString DialogDefaultApiFile();
wxString DialogDefaultSessionsPath();
inline constexpr long kDialogDefaultReloadOnStartup = 0;
inline constexpr long kDialogDefaultFindReport = 1;
inline constexpr long kDialogDefaultCheckIfDefaultEditor = 1;

// The dialog's Defaults button: these differ from the loading defaults; every
// other key is set to its loading default.
wxString DefaultsButtonNsisHtmlPath(); // nsis.chm when present, else the HTML page
inline constexpr long kDefaultsButtonSaveOnCompile = 1;
inline constexpr long kDefaultsButtonCompileStdOut = 0;
inline constexpr long kDefaultsButtonBrandingTextIfNeeded = 1;

// ---------------------------------------------------------------------------
// Other readers

// Compile command, at each compile.
wxString CompileDefaultNsisPath();
inline constexpr char kCompileDefaultNsisArgs[] = "";
inline constexpr long kCompileDefaultSaveOnCompile = 0;
inline constexpr long kCompileDefaultCompileStdOut = 1;
inline constexpr long kCompileDefaultUseBrandingText = 0;
inline constexpr long kCompileDefaultBrandingTextIfNeeded = 1;
wxString CompileDefaultBrandingText();

// Running the built installer and the Run Arguments command.
inline constexpr char kRunDefaultRunArgs[] = "";
inline constexpr char kRunArgsCommandDefaultRunArgs[] = "";

// Update check dialog, each time it opens.
wxString UpdateCheckDefaultNsisPath();

// NSIS help, at each look-up; main frame close handling.
wxString HelpDefaultNsisHtmlPath();
wxString CloseDefaultNsisHtmlPath();

// Editor set-up, at each set-up of an editor. The colour entries take the
// style table's defaults.
inline constexpr long kEditorDefaultFontSize = 10;
inline constexpr long kEditorDefaultTabSpacing = 2;
inline constexpr long kEditorDefaultIndent = 2;
inline constexpr char kEditorDefaultCommentChars[] = ";";
inline constexpr long kEditorDefaultFolding = 1;
inline constexpr long kEditorDefaultLineNumbers = 1;
inline constexpr long kEditorDefaultSmartIndenting = 1;
inline constexpr long kEditorDefaultIndentGuides = 1;
inline constexpr long kEditorDefaultShowCallTips = 1;
inline constexpr long kEditorDefaultNewLineIndenting = 1;
inline constexpr long kEditorDefaultStyleUserVars = 1;
inline constexpr long kEditorDefaultFoldOnOpen = 0;
inline constexpr long kEditorDefaultHighlightCurLine = 0;
inline constexpr long kEditorDefaultOpenWordWrapped = 0;
inline constexpr long kEditorDefaultStyleIgnoreCase = 0;
inline constexpr long kEditorDefaultCommentFirstPos = 1;
inline constexpr char kEditorDefaultWordFile[] = "";

// HTML export, print and preview: "/Preferences/Colors/DefaultFore" with this
// default; the other foreground keys it reads default to the colour read there.
inline constexpr char kExportDefaultDefaultFore[] = "#000000";

// Start-up.
inline constexpr long kStartupDefaultOpenMaximized = 0;
inline constexpr long kStartupDefaultCheckIfDefaultEditor = 1;

// Main frame construction.
inline constexpr long kFrameDefaultFontSize = 10;
inline constexpr long kFrameDefaultOpenMaximized = 0;
inline constexpr long kFrameDefaultFindReport = 1;

// Preferences command, after the dialog closes.
inline constexpr long kPrefsCommandDefaultFontSize = 10;
inline constexpr long kPrefsCommandDefaultOpenMaximized = 0;

// API file loading.
inline constexpr char kApiLoadDefaultApiFile[] = "";

// Session saver at shut-down; Load/Save Session commands; session loader at
// start-up.
wxString SaverDefaultSessionsPath();
inline constexpr long kSaverDefaultReloadOnStartup = 0;
wxString SaverDefaultLoadOnOpen();
wxString SessionCommandsDefaultSessionsPath();
wxString LoaderDefaultLoadOnOpen();
