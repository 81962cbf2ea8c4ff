/*
 * Tests the helpers that turn preference texts into values and pick where file choosers open.
 * LeadingNumber reads the integer at the start of a text. CheckNumberField applies a field's
 * allowed range to that number and fills an error text when it refuses. FilePickerStart splits a
 * stored path into a folder and a name, falling back to defaults. SessionsPickerStart makes the
 * sessions folder when the stored path does not exist.
 */
#include "prefs/preferences_values.h"

#include "prefs/preference_keys.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <sys/stat.h>

// Leading blanks and a sign are accepted, leading zeros are dropped ("007" gives 7), text after
// the digits is ignored ("12pt" gives 12), and a number too large for long gives no value rather
// than a clipped one.
TEST(PreferencesNumbers, LeadingNumberReadsTheDigitsAtTheStart)
{
    const struct {
        const char* text;
        std::optional<long> expected;
    } cases[] = {
        {"10", 10},
        {"12pt", 12},
        {"  7", 7},
        {"+3", 3},
        {"-4", -4},
        {"007", 7},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"a12", std::nullopt},
        {"-", std::nullopt},
        {" ", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, LeadingNumber(c.text)) << c.text;
}

// Only the leading number is checked against the field's range, so "12abc" passes as 12. Font size
// accepts 6 to 72, tab spacing refuses 0 and 33 and accepts 8, and indent accepts 0 and 32.
TEST(PreferencesNumbers, FieldsRefuseTextsTheEditorCannotUse)
{
    const struct {
        const OrvikNumberField* field;
        const char* text;
        std::optional<long> expected;
    } cases[] = {
        {&kFontSizeField, "14", 14},
        {&kFontSizeField, "6", 6},
        {&kFontSizeField, "72", 72},
        {&kFontSizeField, "5", std::nullopt},
        {&kFontSizeField, "73", std::nullopt},
        {&kFontSizeField, "12abc", 12},
        {&kFontSizeField, "abc", std::nullopt},
        {&kFontSizeField, "0", std::nullopt},
        {&kFontSizeField, "-10", std::nullopt},
        {&kTabSpacingField, "0", std::nullopt},
        {&kTabSpacingField, "8", 8},
        {&kTabSpacingField, "33", std::nullopt},
        {&kIndentField, "0", 0},
        {&kIndentField, "32", 32},
        {&kIndentField, "", std::nullopt},
    };
    for (const auto& c : cases) {
        wxString error;
        EXPECT_EQ(c.expected, CheckNumberField(c.text, *c.field, &error))
            << c.field->label << " " << c.text;
        // The error text is filled exactly when no value comes back.
        EXPECT_EQ(c.expected.has_value(), error.empty()) << c.text;
    }
    wxString error;
    CheckNumberField("abc", kFontSizeField, &error);
    // The message is built from the field's label and both ends of its range.
    EXPECT_EQ("Font Size must be a whole number from 6 to 72.", error);
    EXPECT_STREQ(kPrefFontSize, kFontSizeField.key);
    EXPECT_STREQ(kPrefTabSpacing, kTabSpacingField.key);
    EXPECT_STREQ(kPrefIndent, kIndentField.key);
}

// A value ending in a separator keeps its folder and takes the default name. A bare name takes the
// default folder. An empty value takes both defaults. "a/b" splits at its last separator.
TEST(PreferencesPickers, FilePickerStartsAtTheValueOrTheDefaults)
{
    const struct {
        const char* value;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/opt/nsis/makensis", "/opt/nsis", "makensis"},
        {"/opt/nsis/", "/opt/nsis", "makensis"},
        {"", "/usr/bin", "makensis"},
        {"mymakensis", "/usr/bin", "mymakensis"},
        {"a/b", "a", "b"},
    };
    for (const auto& c : cases) {
        const OrvikPickerStart start = FilePickerStart(c.value, "/usr/bin", "makensis");
        EXPECT_EQ(c.folder, start.folder) << c.value;
        EXPECT_EQ(c.name, start.name) << c.value;
    }
}

// The test environment must start without the sessions folder. A path that does not exist makes
// the picker create the folder with owner-only permissions (0700) and start in it; the start it
// returns has no closing separator.
TEST(PreferencesPickers, SessionsPickerCreatesTheSessionsFolderForAMissingPath)
{
    const wxString sessions = SessionsFolder();
    ASSERT_FALSE(sessions.empty());
    ASSERT_FALSE(wxDirExists(sessions));
    const wxString start = SessionsPickerStart("/no/such/folder/");
    EXPECT_TRUE(wxDirExists(sessions));
    EXPECT_EQ(sessions, start + "/");
    struct stat info {};
    ASSERT_EQ(0, ::stat(sessions.fn_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 0777u);
}

TEST(PreferencesPickers, SessionsPickerStartsBeforeTheLastSeparatorOfAnExistingFolder)
{
    const wxString root = wxString::FromUTF8(orvik_test::TestFolder());
    ASSERT_TRUE(wxMkdir(root + "/s"));
    // A value with a closing separator starts in that folder; one without it
    // starts in its parent, as the folder part of the value.
    EXPECT_EQ(root + "/s", SessionsPickerStart(root + "/s/"));
    EXPECT_EQ(root, SessionsPickerStart(root + "/s"));
}
