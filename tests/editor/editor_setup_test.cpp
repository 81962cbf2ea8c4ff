/*
 * Checks two editor setup helpers against tables of cases: the pixel width of the line-number
 * margin for a font size and line count, and the reading of a keyword file into its KeyWords
 * lists. Each case runs under SCOPED_TRACE so a failure names its input, and each keyword file is
 * written into the test folder just before it is read; a case with no content leaves its file
 * unwritten.
 */
#include "editor/editor_setup.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

TEST(EditorSetup, LineNumberMarginWidth)
{
    struct Case {
        int font;
        int lines;
        int width;
    };
    // For font 10 the width steps up only when the line count gains a digit (9 lines give 14, 10
    // give 22) and stays at 60 from six digits on, so 2000000 lines still give 60; fonts 8 and 12
    // scale the widths with the font.
    const Case cases[] = {
        {10, 0, 14},       {10, 1, 14},     {10, 9, 14},     {10, 10, 22},
        {10, 99, 22},      {10, 100, 30},   {10, 999, 30},   {10, 1000, 40},
        {10, 9999, 40},    {10, 10000, 50}, {10, 99999, 50}, {10, 100000, 60},
        {10, 2000000, 60}, {8, 9, 12},      {8, 10, 18},     {12, 1000, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "font " << c.font << ", " << c.lines << " lines");
        EXPECT_EQ(LineNumberMarginWidth(c.font, c.lines), c.width);
    }
}

// Turns the optional wxString into an optional UTF-8 string so it compares with the case's value,
// keeping an absent list apart from an empty one.
std::optional<std::string> Utf8(const std::optional<wxString>& text)
{
    if (!text)
        return std::nullopt;
    return text->utf8_string();
}

TEST(EditorSetup, ReadKeywordFile)
{
    const std::string folder = TestFolder() + "/folder.owf";
    ASSERT_TRUE(std::filesystem::create_directory(folder));

    struct Case {
        const char* name;
        std::optional<std::string> content; // none: no file written
        bool exists;
        bool has_section;
        std::optional<std::string> variables, labels, user;
    };
    const std::optional<std::string> none;
    // Only an exact [KeyWords] header counts: keys under [Other] are skipped, a lowercase
    // [keywords] gives no section, CRLF line ends are read, and Variables= with nothing after it
    // yields an empty string rather than none.
    const Case cases[] = {
        {"missing.owf", none, false, false, none, none, none},
        {"other.owf", "[Other]\nVariables=$0\n", true, false, none, none, none},
        {"full.owf",
         "[Other]\nLabels=wrong\n[KeyWords]\nVariables=$0 $1 $INSTDIR\nLabels=done "
         "retry\nUser=MyMacro\n",
         true, true, "$0 $1 $INSTDIR", "done retry", "MyMacro"},
        {"nolabels.owf", "[KeyWords]\r\nVariables=$R0\r\nUser=Foo Bar\r\n", true, true, "$R0", none,
         "Foo Bar"},
        {"empty.owf", "[KeyWords]\nVariables=\n", true, true, "", none, none},
        {"lower.owf", "[keywords]\nVariables=$0\n", true, false, none, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TestFolder() + "/" + c.name;
        if (c.content) {
            ASSERT_TRUE(WriteFileBytes(path, *c.content));
        }
        const OrvikKeywordLists lists = ReadKeywordFile(wxString::FromUTF8(path));
        EXPECT_EQ(lists.file_exists, c.exists);
        EXPECT_EQ(lists.has_section, c.has_section);
        EXPECT_EQ(Utf8(lists.variables), c.variables);
        EXPECT_EQ(Utf8(lists.labels), c.labels);
        EXPECT_EQ(Utf8(lists.user), c.user);
    }

    const OrvikKeywordLists empty_path = ReadKeywordFile(wxString());
    EXPECT_FALSE(empty_path.file_exists);
    EXPECT_FALSE(empty_path.has_section);

    // A directory counts as existing yet yields no section.
    const OrvikKeywordLists directory = ReadKeywordFile(wxString::FromUTF8(folder));
    EXPECT_TRUE(directory.file_exists);
    EXPECT_FALSE(directory.has_section);
}

} // namespace
