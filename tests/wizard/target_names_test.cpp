#include "wizard/target_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Str(const wxString& text)
{
    return std::string(text.utf8_str());
}

TEST(TargetNames, CharactersWindowsDoesNotAllowInNames)
{
    const struct {
        const char* name;
        wxUniChar::value_type found;
    } cases[] = {
        {"My App", 0},       {"caf\xc3\xa9 $1 ;#.txt", 0},
        {"Q*bert", '*'},     {"what?", '?'},
        {"say \"hi\"", '"'}, {"a<b", '<'},
        {"a>b", '>'},        {"a|b", '|'},
        {"C:", ':'},         {"tab\there", '\t'},
        {"line\n", '\n'},    {"del\x7f", 0x7f},
        {"back\\slash", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, FindForbiddenNameChar(wxString::FromUTF8(c.name)).GetValue()) << c.name;

    // A drive is allowed as the first part of a path only.
    EXPECT_EQ(0u, FindForbiddenPathChar("C:\\Tools\\a.exe").GetValue());
    EXPECT_EQ(0u, FindForbiddenPathChar("$INSTDIR\\a b\\c.exe").GetValue());
    EXPECT_EQ(':', FindForbiddenPathChar("$INSTDIR\\C:\\a.exe").GetValue());
    EXPECT_EQ('*', FindForbiddenPathChar("$DESKTOP\\*.lnk").GetValue());

    EXPECT_EQ("The Shortcut Name may not hold the character '*': Windows does not allow it in "
              "file and folder names.",
              Str(ForbiddenCharMessage("Shortcut Name", '*')));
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
        SCOPED_TRACE(c.typed);
        wxString problem;
        EXPECT_EQ(c.written, Str(NormalizeOutpath(c.typed, &problem)));
        EXPECT_NE(std::string::npos, Str(problem).find(c.reason)) << Str(problem);
        EXPECT_EQ(c.written[0] == '\0', !problem.empty());
    }
}

TEST(TargetNames, TitlesMakensisTakesForUninstallerSections)
{
    for (const char* title : {"un.Tools", "UN.x", "un.", "-un.x", "!un.x", "-!un.x", "Uninstall",
                              "uninstall", "-Uninstall", "!UNINSTALL"})
        EXPECT_TRUE(IsUninstallerSectionTitle(title)) << title;
    for (const char* title :
         {"unx", " un.x", "!-un.x", "--un.x", "Uninstall ", "Uninstaller", "Core", "", "un"})
        EXPECT_FALSE(IsUninstallerSectionTitle(title)) << title;
}

} // namespace
