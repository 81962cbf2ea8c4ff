// The function wizard's rules: quoting, the check-box cascade and the
// command text of the checked rows.
#include "designplate/function_params.h"
#include "designplate/wizard_arguments.h"

#include <gtest/gtest.h>

#include <vector>

TEST(WizardArguments, QuoteWithTheFirstQuoteTheTextLacks)
{
    struct Case {
        const char* text;
        const char* quoted;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"plain text", "\"plain text\""},
        {"say \"hi\"", "'say \"hi\"'"},
        {"it's \"x\"", "`it's \"x\"`"},
        {"`all' three\"", ""},
        // NSIS reads "$\" before any quote as an escaped quote: a text ending
        // in it cannot be closed.
        {"C:\\dir$\\", ""},
        {"a$$\\", ""},
        {"$\\ in the middle", "\"$\\ in the middle\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.quoted, QuoteArgument(c.text)) << c.text;
}

TEST(WizardArguments, ColoursAsUpperCaseHex)
{
    EXPECT_EQ("0x0A00FF", ColourArgument(10, 0, 255));
}

TEST(WizardArguments, CascadeFollowsTheLevels)
{
    // A required row, an optional row at the same level 0 (a "/x" outside a
    // bracket), rows of levels 1 and 2, a switch, and the message box's
    // default group.
    const std::vector<int> levels = {0, 0, 1, 2, kLevelNone, 10, 10};
    const std::vector<bool> optional = {false, true, true, true, true, true, true};
    struct Case {
        int row;
        bool checked;
        std::vector<int> rows;
    };
    const Case cases[] = {
        // Checking takes along what it depends on, unchecking what depends on
        // it; the required row is never touched.
        {3, true, {1, 2}},
        {2, false, {3, 5, 6}},
        {2, true, {1}},
        {1, false, {2, 3, 5, 6}},
        // The default group moves only together; a switch moves alone.
        {5, true, {6}},
        {6, false, {5}},
        {4, true, {}},
        {9, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rows, CascadeRows(levels, optional, c.row, c.checked))
            << c.row << " " << c.checked;
}

TEST(WizardArguments, CommandTextFromTheCheckedRows)
{
    const std::vector<OrvikWizardRow> rows = {
        {true, kValuePlain, "modeflag", "MB_OK|MB_ICONSTOP"},
        {true, kValueQuoted, "messagebox_text", "Can't go on"},
        {false, kValueSwitch, "/SD", "/SD"},
        {false, kValuePlain, "return", ""},
        {true, kValueSwitch, "/REBOOTOK", "/REBOOTOK"},
    };
    OrvikWizardCommand command = BuildWizardCommand("MessageBox", rows);
    EXPECT_EQ(0, command.error_row);
    EXPECT_EQ("MessageBox MB_OK|MB_ICONSTOP \"Can't go on\" /REBOOTOK", command.text);

    // Plain text is written as typed, quotes and all; a file list is the marker.
    command = BuildWizardCommand(
        "File", {{true, kValuePlain, "x", "a \"b\""}, {true, kValueFileList, "filespec", ""}});
    EXPECT_EQ("File a \"b\" \"%FILE%\"", command.text);

    // An empty "parameters" is two quotes; any other empty text stops OK.
    command = BuildWizardCommand("!insertmacro", {{true, kValuePlain, "macro_name", "M"},
                                                  {true, kValueQuoted, "parameters", ""}});
    EXPECT_EQ("!insertmacro M \"\"", command.text);
    command =
        BuildWizardCommand("X", {{true, kValuePlain, "a", "1"}, {true, kValueQuoted, "b", ""}});
    EXPECT_EQ(2, command.error_row);
    EXPECT_EQ("Error with argument 2,\nNo information entered.", command.error);
    command = BuildWizardCommand("X", {{true, kValueQuoted, "a", "`'\""}});
    EXPECT_EQ(1, command.error_row);
    EXPECT_EQ("Error with argument 1,\nText is not quotable.", command.error);

    // A chosen path ending in "$\" could close no string the line writes it in.
    const std::vector<OrvikWizardRow> file_rows = {{false, kValueSwitch, "/a", "/a"},
                                                   {true, kValueFileList, "filespec", ""}};
    wxArrayString files;
    files.Add("/data/ok$\\'s");
    command = BuildWizardCommand("File", file_rows, files);
    EXPECT_EQ(0, command.error_row);
    files.Add("/data/odd$\\");
    command = BuildWizardCommand("File", file_rows, files);
    EXPECT_EQ(2, command.error_row);
    EXPECT_EQ("Error with argument 2,\nText is not quotable.", command.error);
}

TEST(WizardArguments, SwitchValuesParametersAndCommentCharacters)
{
    const wxString kInstTypes = "/NOCUSTOM;/CUSTOMSTRING=;/COMPONENTSONLYONCUSTOM";
    struct Case {
        OrvikWizardRow row;
        const char* text;
    };
    const Case cases[] = {
        // A value typed for a switch gets the switch's name; a whole switch
        // stays as typed.
        {{true, kValuePlain, "/LANG=lang_id", "1033"}, "X /LANG=1033"},
        {{true, kValuePlain, "/LANG=lang_id", "/LANG=1031"}, "X /LANG=1031"},
        {{true, kValuePlain, "/TRIM(LEFT|RIGHT)", "LEFT"}, "X /TRIMLEFT"},
        {{true, kValuePlain, "/TRIM(LEFT|RIGHT)", "/TRIMRIGHT"}, "X /TRIMRIGHT"},
        // Unquoted, these would make the rest of the line a comment.
        {{true, kValuePlain, "restype", "#Icon"}, "X \"#Icon\""},
        {{true, kValuePlain, "x", ";not a comment"}, "X \";not a comment\""},
        {{true, kValuePlain, "x", "/*not a comment"}, "X \"/*not a comment\""},
        {{true, kValuePlain, "/LANG=lang_id", "/*"}, "X \"/*\""},
        {{true, kValuePlain, "x", "a#b"}, "X a#b"},
        // A value after a switch that takes one is quoted once, around the
        // whole switch, and only when it holds a blank.
        {{true, kValuePlain, "/LANG=lang_id", "My lang"}, "X \"/LANG=My lang\""},
        {{true, kValuePlain, "/LANG=lang_id", "\"1033\""}, "X /LANG=1033"},
        {{true, kValueQuoted, "install_type_name", "/CUSTOMSTRING=Custom", kInstTypes},
         "X /CUSTOMSTRING=Custom"},
        {{true, kValueQuoted, "install_type_name", "/CUSTOMSTRING=\"Custom\"", kInstTypes},
         "X /CUSTOMSTRING=Custom"},
        {{true, kValueQuoted, "install_type_name", "/CUSTOMSTRING=My type", kInstTypes},
         "X \"/CUSTOMSTRING=My type\""},
        {{true, kValueQuoted, "install_type_name", "/CUSTOMSTRING='Say \"hi\"'", kInstTypes},
         "X '/CUSTOMSTRING=Say \"hi\"'"},
        {{true, kValueQuoted, "install_type_name", "/CUSTOMSTRING=", kInstTypes},
         "X /CUSTOMSTRING="},
        {{true, kValueQuoted, "install_type_name", "/NOCUSTOM", kInstTypes}, "X \"/NOCUSTOM\""},
        {{true, kValueQuoted, "install_type_name", "Full", kInstTypes}, "X \"Full\""},
        // A quoted text that only looks like such a switch stays as typed.
        {{true, kValueQuoted, "text", "/x=\"y\""}, "X '/x=\"y\"'"},
        // A macro's parameters as typed, or two quotes when empty.
        {{true, kValuePlain, "parameters", "a \"b c\""}, "X a \"b c\""},
        {{true, kValuePlain, "parameters", ""}, "X \"\""},
    };
    for (const Case& c : cases) {
        const OrvikWizardCommand command = BuildWizardCommand("X", {c.row});
        EXPECT_EQ(0, command.error_row) << c.row.text;
        EXPECT_EQ(c.text, command.text) << c.row.text;
    }
}

// "/windows" or two colours: the other form, checked, is the whole argument
// list; unchecked, both colours are asked for.
TEST(WizardArguments, TheOtherFormStandsAlone)
{
    auto rows = [](bool windows, const char* fg, const char* bg) {
        return std::vector<OrvikWizardRow>{
            {windows, kValueSwitch, "/windows", "/windows", "", kLevelOtherForm},
            {true, kValuePlain, "foreground_color", fg},
            {true, kValuePlain, "background_color", bg},
        };
    };
    OrvikWizardCommand command = BuildWizardCommand("InstallColors", rows(true, "", ""));
    EXPECT_EQ(0, command.error_row);
    EXPECT_EQ("InstallColors /windows", command.text);
    command = BuildWizardCommand("InstallColors", rows(true, "0xFF8080", "0x000000"));
    EXPECT_EQ("InstallColors /windows", command.text);
    command = BuildWizardCommand("InstallColors", rows(false, "0xFF8080", "0x000000"));
    EXPECT_EQ("InstallColors 0xFF8080 0x000000", command.text);
    command = BuildWizardCommand("InstallColors", rows(false, "0xFF8080", ""));
    EXPECT_EQ(3, command.error_row);
}

TEST(WizardArguments, FilesRelativeToTheScriptOnlyWhenAsked)
{
    wxArrayString files;
    files.Add("/work/proj/bin/app.exe");
    files.Add("/work/proj/doc/read me.txt");
    files.Add("/elsewhere/x.dll");
    const wxArrayString relative = ScriptFilePaths(files, "/work/proj/setup.nsi", true);
    ASSERT_EQ(3u, relative.size());
    EXPECT_EQ("bin/app.exe", relative[0]);
    EXPECT_EQ("doc/read me.txt", relative[1]);
    EXPECT_EQ("../../elsewhere/x.dll", relative[2]);
    EXPECT_EQ(files, ScriptFilePaths(files, "/work/proj/setup.nsi", false));
}

// A value pasted with its line breaks: inside the quotes of a text they are
// written as "$\r$\n"; a name, a path, a number, a switch's value or the
// other form cannot hold one.
TEST(WizardArguments, LineBreaksOnlyInsideTheQuotesOfAText)
{
    struct Case {
        const char* command;
        OrvikWizardRow row;
        const char* text; // "" when refused
    };
    const Case cases[] = {
        {"DetailPrint", {true, kValueQuoted, "message", "a\nb"}, "DetailPrint \"a$\\r$\\nb\""},
        {"DetailPrint", {true, kValueQuoted, "message", "a\r\nb\rc\n"},
         "DetailPrint \"a$\\r$\\nb$\\r$\\nc$\\r$\\n\""},
        {"MessageBox", {true, kValueQuoted, "messagebox_text", "say \"hi\"\nbye"},
         "MessageBox 'say \"hi\"$\\r$\\nbye'"},
        {"WriteRegStr", {true, kValueQuoted, "new_value_string", "1\n2"},
         "WriteRegStr \"1$\\r$\\n2\""},
        {"StrCpy", {true, kValueQuoted, "str", "x\ny"}, "StrCpy \"x$\\r$\\ny\""},
        // The user's own escapes and variables stay.
        {"DetailPrint", {true, kValueQuoted, "message", "$0 $\\t $\\n\n$INSTDIR"},
         "DetailPrint \"$0 $\\t $\\n$\\r$\\n$INSTDIR\""},
        {"WriteRegStr", {true, kValueQuoted, "entry_name", "a\nb"}, ""},
        {"WriteRegStr", {true, kValueQuoted, "subkey", "Software\\a\nb"}, ""},
        {"Section", {true, kValueQuoted, "section_name", "a\nb"}, ""},
        {"CreateDirectory", {true, kValuePlain, "directory_name", "$INSTDIR\\a\nb"}, ""},
        {"Sleep", {true, kValuePlain, "sleep_time_in_ms", "1\n0"}, ""},
        {"SetFont", {true, kValueQuoted, "font_face_name", "Arial\n"}, ""},
        {"LangString", {true, kValuePlain, "name", "X\nY"}, ""},
    };
    for (const Case& c : cases) {
        const OrvikWizardCommand command = BuildWizardCommand(c.command, {c.row});
        if (c.text[0] == '\0') {
            EXPECT_EQ(1, command.error_row) << c.row.param_name;
            EXPECT_EQ("Error with argument 1,\nA line break can stand only in a text, not in a "
                      "name, a path or a number.",
                      command.error);
        } else {
            EXPECT_EQ(0, command.error_row) << c.row.param_name;
            EXPECT_EQ(c.text, command.text);
            EXPECT_FALSE(command.text.Contains("\n")) << c.text;
        }
    }

    OrvikWizardRow other{true, kValuePlain, "other", "a\nb"};
    other.level = kLevelOtherForm;
    EXPECT_EQ(1, BuildWizardCommand("X", {other}).error_row);
}
