/*
 * Checks the call-tip helpers. CallTipCommandWord cuts a script line down to the word a tip is
 * looked up by, and the lookup test shows how that word finds or misses an entry in a loaded API
 * file. IsCallTipTrigger decides from a typed character and the lexer style at that point whether
 * a tip shows.
 */
#include "editor/api_file.h"
#include "editor/call_tip.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace {

TEST(CallTip, CommandWord)
{
    struct Case {
        const char* line;
        const char* word;
    };
    // Leading and trailing blanks, tabs and line ends are dropped; a blank ends the word, while a
    // tab ends it only when no blank follows.
    const Case cases[] = {
        {"MessageBox MB_OK \"hi\"", "MessageBox"},
        {"  \t MessageBox MB_OK", "MessageBox"},
        {"MessageBox\tMB_OK", "MessageBox"},
        {"Abort", "Abort"},
        {"Abort\r\n", "Abort"},
        {"Abort   ", "Abort"},
        {"\tAbort\t", "Abort"},
        // The cut falls at the first blank even after a tab.
        {"MessageBox\tMB_OK \"a b\"", "MessageBox\tMB_OK"},
        {"", ""},
        {" \t ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CallTipCommandWord(c.line), c.word);
    }
}

TEST(CallTip, TabAfterCommandFindsNoEntry)
{
    const std::string path = orvik_test::TestFolder() + "/nsis.api";
    ASSERT_TRUE(orvik_test::WriteFileBytes(path, "MessageBox mb_option_list text\n"));
    OrvikApiFile api;
    ASSERT_TRUE(api.Load(wxString::FromUTF8(path), nullptr));
    // With a later blank the word keeps the tab and MB_OK, so it names no entry and FindEntry
    // gives -1. With no blank the tab ends it, and entry 0, the file's only line, is found.
    EXPECT_EQ(api.FindEntry(CallTipCommandWord("MessageBox\tMB_OK \"a b\"")), -1);
    EXPECT_EQ(api.FindEntry(CallTipCommandWord("MessageBox MB_OK \"a b\"")), 0);
    EXPECT_EQ(api.FindEntry(CallTipCommandWord("MessageBox\tMB_OK")), 0);
    // The lookup is case-sensitive: lower-case messagebox misses the entry.
    EXPECT_EQ(api.FindEntry(CallTipCommandWord("messagebox MB_OK")), -1);
}

TEST(CallTip, Trigger)
{
    struct Case {
        int ch;
        int style;
        bool shows;
    };
    // In these cases only an ASCII letter typed in style 5 or in styles 9 to 12 shows a tip;
    // digits, underscore, blank, the byte 0xE9 and the punctuation just outside A-Z and a-z do
    // not.
    const Case cases[] = {
        {'a', 5, true},   {'Z', 9, true},   {'x', 10, true}, {'x', 11, true},  {'A', 12, true},
        {'z', 4, false},  {'x', 6, false},  {'x', 8, false}, {'x', 13, false}, {'x', 0, false},
        {'1', 5, false},  {'_', 5, false},  {' ', 9, false}, {0xE9, 5, false}, {'@', 5, false},
        {'[', 12, false}, {'`', 12, false}, {'{', 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ch << " style " << c.style);
        EXPECT_EQ(IsCallTipTrigger(c.ch, c.style), c.shows);
    }
}

} // namespace
