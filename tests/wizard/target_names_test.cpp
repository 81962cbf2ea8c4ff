/*
 * Tests the checks behind the wizard's name fields. They cover which characters Windows refuses in
 * a name, how a typed Outpath becomes a backslash-ended path below a root or is refused, and which
 * section titles makensis takes as uninstaller sections. They also cover Windows' reserved names
 * and length limit, link names that name folders, and the limits on a text written into one script
 * string. Each test runs literal cases through one function and compares its wxString result as
 * UTF-8 bytes.
 */
#include "wizard/target_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Converts to UTF-8 bytes so EXPECT_EQ can compare against char literals and print a readable
// failure.
std::string Str(const wxString& text)
{
    return std::string(text.utf8_str());
}

TEST(TargetNames, CharactersWindowsDoesNotAllowInNames)
{
    // Each row pairs a name with the character the check should report first; 0 means the name
    // passes.
    const struct {
        const char* name;
        // Compared with GetValue() of the returned wxUniChar. '$', ';', '#' and '.' pass, so only
        // Windows' rules are checked here, not script syntax.
        wxUniChar::value_type found;
    } cases[] = {
        {"My App", 0},       {"caf\xc3\xa9 $1 ;#.txt", 0},
        {"Q*bert", '*'},     {"what?", '?'},
        {"say \"hi\"", '"'}, {"a<b", '<'},
        {"a>b", '>'},        {"a|b", '|'},
        {"C:", ':'},         {"tab\there", '\t'},
        {"line\n", '\n'},    {"del\x7f", 0x7f},
        {"back\\slash", '\\'}, {"AC/DC", '/'},
    };
    // Decoding from UTF-8 makes the two-byte sequence in the second row reach the check as one
    // character; streaming c.name names the failing row.
    for (const auto& c : cases)
        EXPECT_EQ(c.found, FindForbiddenNameChar(wxString::FromUTF8(c.name)).GetValue()) << c.name;

    // A drive is allowed as the first part of a path only.
    EXPECT_EQ(0u, FindForbiddenPathChar("C:\\Tools\\a.exe").GetValue());
    // A root variable and a blank inside a part are accepted; only a colon after the first part is
    // refused, as the next case shows.
    EXPECT_EQ(0u, FindForbiddenPathChar("$INSTDIR\\a b\\c.exe").GetValue());
    EXPECT_EQ(':', FindForbiddenPathChar("$INSTDIR\\C:\\a.exe").GetValue());
    // A wildcard is still found after a root variable.
    EXPECT_EQ('*', FindForbiddenPathChar("$DESKTOP\\*.lnk").GetValue());

    // Message layout: the field's label, the character in single quotes, then Windows' reason.
    EXPECT_EQ("The Shortcut Name may not hold the character '*': Windows does not allow it in "
              "file and folder names.",
              Str(ForbiddenCharMessage("Shortcut Name", '*')));
    // Control characters are described by their code point as four hex digits: tab is 9, so
    // U+0009.
    EXPECT_EQ("a control character (U+0009)", Str(DescribeNameChar('\t')));
}

TEST(TargetNames, OutpathsAreWrittenBelowARootOrRefused)
{
    const struct {
        const char* typed;
        const char* written; // "" when refused
        const char* reason = "";
    } cases[] = {
        {"$INSTDIR", "$INSTDIR\\"},
        {"  $INSTDIR\\x  ", "$INSTDIR\\x\\"},
        {"$INSTDIR/lib", "$INSTDIR\\lib\\"},
        {"$INSTDIR//lib\\\\data/", "$INSTDIR\\lib\\data\\"},
        {"${NSISDIR}\\Plugins", "${NSISDIR}\\Plugins\\"},
        {"$PROGRAMFILES64\\App", "$PROGRAMFILES64\\App\\"},
        {"c:/Tools", "c:\\Tools\\"},
        {"", "", "Please enter an Outpath"},
        {"   ", "", "Please enter an Outpath"},
        {"bin", "", "is not a folder of the machine"},
        {"\\bin", "", "is not a folder of the machine"},
        {"\\\\server\\share", "", "is not a folder of the machine"},
        {"$$INSTDIR\\x", "", "is not a folder of the machine"},
        {"$", "", "is not a folder of the machine"},
        {"CC:\\x", "", "is not a folder of the machine"},
        {"$INSTDIR\\*", "", "the character '*'"},
        {"$INSTDIR\\a:b", "", "the character ':'"},
    };
    for (const auto& c : cases) {
        // Labels every failure inside the loop with the typed text.
        SCOPED_TRACE(c.typed);
        wxString problem;
        // The accepted rows show the rules: blanks are trimmed, '/' becomes '\\', repeated
        // separators collapse, one '\\' is appended, and a drive letter keeps its case.
        EXPECT_EQ(c.written, Str(NormalizeOutpath(c.typed, &problem)));
        EXPECT_NE(std::string::npos, Str(problem).find(c.reason)) << Str(problem);
        // Ties the two outputs together: the returned path is empty exactly when a problem is
        // reported.
        EXPECT_EQ(c.written[0] == '\0', !problem.empty());
    }
}

TEST(TargetNames, TitlesMakensisTakesForUninstallerSections)
{
    // Accepted: "un." in any case, or exactly "Uninstall" in any case, optionally preceded by '-',
    // by '!', or by '-' then '!'.
    for (const char* title : {"un.Tools", "UN.x", "un.", "-un.x", "!un.x", "-!un.x", "Uninstall",
                              "uninstall", "-Uninstall", "!UNINSTALL"})
        EXPECT_TRUE(IsUninstallerSectionTitle(title)) << title;
    // Refused: '!' before '-', a doubled '-', a leading blank (titles are not trimmed), trailing
    // text after "Uninstall", and "un" without its dot.
    for (const char* title :
         {"unx", " un.x", "!-un.x", "--un.x", "Uninstall ", "Uninstaller", "Core", "", "un"})
        EXPECT_FALSE(IsUninstallerSectionTitle(title)) << title;
}

// Every rule Windows has for a file or folder name, each refused with its
// reason; the names around them pass.
TEST(TargetNames, WindowsNamingRules)
{
    // 128 characters beyond U+FFFF: 256 as Windows counts them.
    std::string wide_name;
    for (int i = 0; i < 128; ++i)
        wide_name += "\xf0\x9f\x98\x80";
    const struct {
        // A std::string, so repeated and built names fit in the table.
        std::string name;
        const char* reason; // a piece of the message; "" when the name passes
    } cases[] = {
        {"My App", ""},
        {"AC-DC Player 2.0", ""},
        {"CONSOLE", ""},
        {"COM10", ""},
        {"COM0", ""},
        {"LPT", ""},
        {"nul-ish.txt", ""},
        {".hidden", ""},
        {std::string(255, 'n'), ""},
        {"AC/DC Player", "may not hold the character '/': Windows does not allow it in file and "
                         "folder names."},
        {"AC\\DC Player", "may not hold the character '\\'"},
        {"Player.", "may not end in a blank or a dot"},
        {"Player ", "may not end in a blank or a dot"},
        {"...", "may not end in a blank or a dot"},
        {"CON", "may not be 'CON'"},
        {"con", "may not be 'con'"},
        {"PRN.txt", "may not be 'PRN.txt'"},
        {"Aux.tar.gz", "may not be 'Aux.tar.gz'"},
        {"NUL .txt", "may not be 'NUL .txt'"},
        {"COM1", "may not be 'COM1'"},
        {"com9.log", "may not be 'com9.log'"},
        {"LPT1", "may not be 'LPT1'"},
        {"lpt9", "may not be 'lpt9'"},
        {std::string(256, 'n'), "may not be longer than 255 characters"},
        {wide_name,
         "may not be longer than 255 characters"},
    };
    // The pass rows show that the reserved-name check matches whole names only (CONSOLE, COM10,
    // COM0 and LPT pass). The refused rows show it is case-insensitive and looks at the part
    // before the first dot, trailing blanks included ("NUL .txt").
    for (const auto& c : cases) {
        const std::string message = Str(WindowsNameMessage("Application Name", wxString::FromUTF8(c.name)));
        // An empty reason means the name passes and the message must be empty.
        if (c.reason[0] == '\0') {
            EXPECT_EQ("", message) << c.name;
        } else {
            // Every refusal opens with the label that was passed in, so the field is named to the
            // user.
            EXPECT_EQ(0u, message.find("The Application Name ")) << message;
            EXPECT_NE(std::string::npos, message.find(c.reason)) << c.name << ": " << message;
        }
    }
}

// A link name may name folders: each part follows the rules of a name.
TEST(TargetNames, LinkNamesMayHoldFolders)
{
    // Each link name is checked part by part; "/" and "\\" both split it into folders.
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"Setup", ""},
        {"Tools/Setup", ""},
        {"Tools\\Setup", ""},
        {"A/B/C", ""},
        {"Tools/", "has an empty folder name"},
        {"/Setup", "has an empty folder name"},
        {"Tools//Setup", "has an empty folder name"},
        {"Tools./Setup", "may not end in a blank or a dot"},
        // ".lnk" follows the name itself.
        {"Setup.", ""},
        {" ", ""},
        {"CON/Setup", "may not be 'CON'"},
        {"Tools/nul", "may not be 'nul.lnk'"},
        {"Tools/Q*bert", "the character '*'"},
    };
    // "Setup." and " " pass because ".lnk" is appended before the end-in-dot rule applies. For the
    // same reason "Tools/nul" is refused as 'nul.lnk'.
    for (const auto& c : cases) {
        const std::string message = Str(LinkNameMessage("Shortcut Name", c.name));
        if (c.reason[0] == '\0')
            EXPECT_EQ("", message) << c.name;
        else
            EXPECT_NE(std::string::npos, message.find(c.reason)) << c.name << ": " << message;
    }
    // Joins the folder and the name with '\\', turns '/' into '\\' and appends ".lnk".
    EXPECT_EQ("$SMPROGRAMS\\App\\Tools\\Setup.lnk", Str(MakeShortcutLink("$SMPROGRAMS\\App", "Tools/Setup")));
    EXPECT_EQ("$DESKTOP\\A\\B.lnk", Str(MakeShortcutLink("$DESKTOP", "A\\B")));

    // The folders of a typed path below its root follow them too.
    EXPECT_EQ("", Str(PathNamesMessage("Install Directory", "$PROGRAMFILES\\My App")));
    // ".." as a folder is not refused by the end-in-dot rule, and a trailing separator leaves no
    // empty part.
    EXPECT_EQ("", Str(PathNamesMessage("Install Directory", "$INSTDIR\\..\\x\\")));
    // A drive letter counts as the root, so its colon is not checked as a name character.
    EXPECT_EQ("", Str(PathNamesMessage("Install Directory", "C:\\Tools")));
    EXPECT_NE(std::string::npos,
              Str(PathNamesMessage("Install Directory", "$PROGRAMFILES\\AC/DC")).find("'/'"));
    EXPECT_NE(std::string::npos,
              Str(PathNamesMessage("Install Directory", "$PROGRAMFILES\\App.\\x"))
                  .find("end in a blank or a dot"));
    // The reserved-name check applies to folders below the root too, quoted as typed.
    EXPECT_NE(std::string::npos,
              Str(PathNamesMessage("Outpath", "$INSTDIR\\aux\\")).find("may not be 'aux'"));
}

// A text is written into one string of the script: it must be on one line,
// fit what an installer keeps, and let its string close.
TEST(TargetNames, FieldTexts)
{
    EXPECT_EQ("", Str(FindFieldTextProblem("Branding Text", "Built with ${NSISDIR} $\\ x")));
    // Exactly kMaxScriptText characters pass; one more is refused with a message that states 1024.
    EXPECT_EQ("", Str(FindFieldTextProblem("Branding Text", wxString(kMaxScriptText, 'x'))));
    EXPECT_EQ("The Branding Text may hold at most 1024 characters, as many as an installer keeps "
              "in one text.",
              Str(FindFieldTextProblem("Branding Text", wxString(kMaxScriptText + 1, 'x'))));
    // A lone carriage return counts as a line break.
    EXPECT_EQ("The Branding Text must be on one line.\n\nRemove the line break to continue.",
              Str(FindFieldTextProblem("Branding Text", "a\rb")));
    EXPECT_EQ("The Branding Text may not end in \"$\\\": makensis would read it as an escaped "
              "closing quote.",
              Str(FindFieldTextProblem("Branding Text", "costs $\\")));
}

} // namespace
