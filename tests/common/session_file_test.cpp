/*
 * Tests the session helpers. BuildSession turns open documents and a tab order into an
 * OrvikIniFile with numbered FileN sections and a FileToolbar list, and ReadSession turns such a
 * file back into an OrvikSessionPlan of documents and tab order. Disk checks go through an
 * OrvikFileExists callback, here a lookup in a fixed set, so no real files are needed. The other
 * tests cover naming: unique numbered names drawn from a supplied generator, one fixed reopen name
 * per profile, and matching or adding the session extension.
 */
#include "common/session_file.h"

#include <gtest/gtest.h>

#include <set>

namespace {

OrvikFileExists ExistsIn(std::set<std::string> files)
{
    // The set is moved into the lambda so it outlives the call, and a path counts as existing only
    // if it is in that set.
    return [files = std::move(files)](const std::string& path) { return files.count(path) > 0; };
}

std::string Text(const OrvikIniFile& file)
{
    // Renders each section as "[name]\n" plus its body. Unlike a save, this writes brackets even
    // for an empty or missing name.
    std::string text;
    // Walks a copy, because the walk moves a section cursor and the file passed in is const.
    OrvikIniFile copy = file;
    for (bool more = copy.FirstSection(); more; more = copy.NextSection()) {
        const OrvikIniSection section = copy.GetSection();
        text += "[" + section.GetName() + "]\n" + section.GetBody();
    }
    return text;
}

} // namespace

TEST(SessionFile, BuildWritesExistingDocumentsAndTabsNumberedWithoutGaps)
{
    const auto exists = ExistsIn({"/s/a.nsi", "/s/b.nsh", "/s/c.nsi"});
    // Fields in order are path, w, h, x, y, pos and selected, matching the keys written.
    const std::vector<OrvikSessionDocument> docs = {
        {"/s/a.nsi", 700, 500, 10, 20, 42, false},
        {"", 1, 1, 1, 1, 0, false},               // untitled: no section, no number
        {"/s/deleted.nsi", 1, 1, 1, 1, 0, false}, // gone from disk
        {"/s/b.nsh", 640, 480, 0, 0, 7, true},
    };
    const OrvikIniFile session =
        BuildSession(docs, {"/s/b.nsh", "/s/deleted.nsi", "/s/a.nsi", ""}, exists);
    // Only existing documents get a section, and the numbers close up, so b.nsh becomes File2
    // though it came fourth. The tab list drops the deleted and untitled entries the same way, and
    // Selected is written only when it is true.
    EXPECT_EQ("[File1]\nPath=/s/a.nsi\nw=700\nh=500\nx=10\ny=20\nPos=42\n"
              "[File2]\nPath=/s/b.nsh\nw=640\nh=480\nx=0\ny=0\nPos=7\nSelected=true\n"
              "[FileToolbar]\nFile1=/s/b.nsh\nFile2=/s/a.nsi\n",
              Text(session));
}

TEST(SessionFile, TabSectionIsWrittenEvenWhenEmpty)
{
    const OrvikIniFile session = BuildSession({}, {}, ExistsIn({}));
    EXPECT_EQ("[FileToolbar]\n", Text(session));
}

TEST(SessionFile, ReadGivesThePlan)
{
    OrvikIniFile session;
    ASSERT_TRUE(session.Parse("[File1]\nPath=/s/a.nsi\nw=700\nh=500\nx=10\ny=20\nPos=42\n"
                              "Selected=true\n"
                              "[File2]\nPath=/s/gone.nsi\nSelected=true\n"
                              "[File3]\nw=1\n"
                              "[File4]\nPath=/s/b.nsh\nPos=7\nSelected=true\n"
                              "[File6]\nPath=/s/c.nsi\n"
                              "[FileToolbar]\nFile1=/s/b.nsh\nFile2=/s/gone.nsi\nFile3=/s/a.nsi\n"
                              "File4=/s/b.nsh\nFile6=/s/c.nsi\n"));
    // File2's path is not on disk and File3 has no Path, so both are dropped and File4 becomes the
    // second document.
    const OrvikSessionPlan plan =
        ReadSession(session, ExistsIn({"/s/a.nsi", "/s/b.nsh", "/s/c.nsi"}));
    // Sections stop at the first missing number; File6 is never reached.
    ASSERT_EQ(2u, plan.documents.size());
    EXPECT_EQ("/s/a.nsi", plan.documents[0].path);
    EXPECT_EQ(700, plan.documents[0].w);
    EXPECT_EQ(500, plan.documents[0].h);
    EXPECT_EQ(10, plan.documents[0].x);
    EXPECT_EQ(20, plan.documents[0].y);
    EXPECT_EQ(42, plan.documents[0].pos);
    EXPECT_FALSE(plan.documents[0].selected); // a later "Selected" wins
    EXPECT_EQ("/s/b.nsh", plan.documents[1].path);
    // A key a section lacks, such as w in File4, reads as 0.
    EXPECT_EQ(0, plan.documents[1].w);
    EXPECT_TRUE(plan.documents[1].selected);
    // For the tab keys: b.nsh is at 1, gone.nsi is dropped, a.nsi is at 3, and b.nsh is at 4
    // again.
    ASSERT_TRUE(plan.has_tab_order);
    // A path listed twice stands at its later place; keys stop at File5.
    EXPECT_EQ((std::vector<std::string>{"/s/a.nsi", "/s/b.nsh"}), plan.tab_order);
}

TEST(SessionFile, BuildThenReadRoundTrips)
{
    const auto exists = ExistsIn({"/p/one.nsi", "/p/two words.nsi", "/p/three.nsh"});
    const std::vector<OrvikSessionDocument> docs = {
        {"/p/one.nsi", 1, 2, 3, 4, 5, false},
        {"/p/two words.nsi", 6, 7, 8, 9, 10, true},
        {"/p/three.nsh", 11, 12, 13, 14, 15, false},
    };
    const std::vector<std::string> tabs = {"/p/three.nsh", "/p/one.nsi", "/p/two words.nsi"};
    // The build output feeds the reader directly, and positions, selection and tab order must all
    // match.
    const OrvikSessionPlan plan = ReadSession(BuildSession(docs, tabs, exists), exists);
    ASSERT_EQ(3u, plan.documents.size());
    for (size_t i = 0; i < docs.size(); ++i) {
        EXPECT_EQ(docs[i].path, plan.documents[i].path);
        EXPECT_EQ(docs[i].pos, plan.documents[i].pos);
        EXPECT_EQ(docs[i].selected, plan.documents[i].selected);
    }
    EXPECT_EQ(tabs, plan.tab_order);
}

TEST(SessionFile, UniqueNames)
{
    const std::string folder = "/home/u/.local/share/Orvik Lum/sessions/";
    // Numbers have at least three digits.
    int next = 7;
    // 7 is padded to three digits, which gives reopen007.
    EXPECT_EQ(folder + "reopen007.ose",
              MakeUniqueFileName(folder, "ose", "reopen", ExistsIn({}), [&next] { return next; }));

    // Taken names are skipped.
    std::vector<int> numbers = {12, 12, 31000};
    size_t i = 0;
    // 12 pads to reopen012, which is taken, so the generator is asked again. The repeated 12 is
    // taken too, and 31000 needs no padding.
    EXPECT_EQ(folder + "reopen31000.ose",
              MakeUniqueFileName(folder, "ose", "reopen", ExistsIn({folder + "reopen012.ose"}),
                                 [&] { return numbers[i++]; }));

    // 100 collisions give up.
    int calls = 0;
    EXPECT_EQ("", MakeUniqueFileName(folder, "ose", "reopen", ExistsIn({folder + "reopen500.ose"}),
                                     [&calls] {
                                         ++calls;
                                         return 500;
                                     }));
    // Every draw gives the taken 500, so after exactly 100 calls the result is an empty string.
    EXPECT_EQ(100, calls);
}

TEST(SessionFile, EachProfileHasOneReopenSessionOfItsOwn)
{
    const std::string folder = "/d/sessions/";
    const std::string a = "/home/u/.config/Orvik Lum/orvik-lum.conf";
    const std::string b = "/home/u/other-profile/Orvik Lum/orvik-lum.conf";
    // The name depends on the profile's configuration path: the same path gives the same name, and
    // a different or empty path gives another.
    const std::string name = ProfileSessionFileName(folder, "ose", "reopen", a);
    // Every exit of a profile writes the same file, whatever came between.
    EXPECT_EQ(name, ProfileSessionFileName(folder, "ose", "reopen", a));
    EXPECT_NE(name, ProfileSessionFileName(folder, "ose", "reopen", b));
    EXPECT_NE(name, ProfileSessionFileName(folder, "ose", "reopen", ""));
    // It is one of the program's own names, which the next exit replaces.
    EXPECT_TRUE(IsGeneratedSessionName(name, folder, "reopen", "ose")) << name;
    EXPECT_TRUE(IsGeneratedSessionName(ProfileSessionFileName(folder, "ose", "reopen", ""), folder,
                                       "reopen", "ose"));
}

TEST(SessionFile, OnlyGeneratedNamesCountAsTheProgramsOwn)
{
    const std::string folder = "/d/sessions/";
    // The cases accept three and five digits between prefix and extension and reject two and six.
    // Letters, another folder or another extension also fail.
    const struct {
        const char* path;
        bool generated;
    } cases[] = {
        {"/d/sessions/reopen007.ose", true},  {"/d/sessions/reopen32767.ose", true},
        {"/d/sessions/reopen12.ose", false},  {"/d/sessions/reopen123456.ose", false},
        {"/d/sessions/reopenabc.ose", false}, {"/d/sessions/mywork.ose", false},
        {"/d/other/reopen007.ose", false},    {"/d/sessions/reopen007.nsi", false},
        {"/home/u/.bashrc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.generated, IsGeneratedSessionName(c.path, folder, "reopen", "ose"));
    }
}

TEST(SessionFile, PathsTheIniFormCannotHoldTakeNoNumber)
{
    // A line break in a path cannot be written; the entries after it must
    // keep consecutive numbers or a reader stops at the gap.
    const auto exists = ExistsIn({"/s/a.nsi", "/s/new\nline.nsi", "/s/b.nsi"});
    const std::vector<OrvikSessionDocument> docs = {
        {"/s/a.nsi", 1, 1, 1, 1, 0, false},
        {"/s/new\nline.nsi", 1, 1, 1, 1, 0, false},
        {"/s/b.nsi", 1, 1, 1, 1, 0, true},
    };
    const std::vector<std::string> tabs = {"/s/b.nsi", "/s/new\nline.nsi", "/s/a.nsi"};
    // The path with a line break gets no section and no tab entry, so b.nsi takes File2 and stays
    // selected.
    const OrvikSessionPlan plan = ReadSession(BuildSession(docs, tabs, exists), exists);
    ASSERT_EQ(2u, plan.documents.size());
    EXPECT_EQ("/s/a.nsi", plan.documents[0].path);
    EXPECT_EQ("/s/b.nsi", plan.documents[1].path);
    EXPECT_TRUE(plan.documents[1].selected);
    EXPECT_EQ((std::vector<std::string>{"/s/b.nsi", "/s/a.nsi"}), plan.tab_order);
}

TEST(SessionFile, SessionNamesMatchTheirExtensionInAnyCase)
{
    // A path counts as a session when its last component ends in "." plus the extension in any
    // case, with something before the dot. WithSessionExtension keeps session paths as they are
    // and appends the extension to everything else; a trailing dot is reused, not doubled.
    const struct {
        const char* path;
        bool session;
        const char* saved_as;
    } cases[] = {
        {"/s/work.ose", true, "/s/work.ose"},
        {"/s/WORK.OSE", true, "/s/WORK.OSE"},
        {"/s/work.Ose", true, "/s/work.Ose"},
        {"/s/mysess", false, "/s/mysess.ose"},
        {"/s/mysess.", false, "/s/mysess.ose"},
        {"/s/my.project", false, "/s/my.project.ose"},
        {"/s/work.ose.bak", false, "/s/work.ose.bak.ose"},
        {"/s/x.oses", false, "/s/x.oses.ose"},
        {"/s.ose/work", false, "/s.ose/work.ose"},
        {"/s/.ose", false, "/s/.ose.ose"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.session, IsSessionPath(std::string_view(c.path)));
        // The string_view and wxString overloads must agree.
        EXPECT_EQ(c.session, IsSessionPath(wxString(c.path)));
        EXPECT_EQ(c.saved_as, WithSessionExtension(c.path));
    }
}

TEST(SessionFile, ASectionOrKeyGivenTwiceCountsAtItsFirstPlace)
{
    OrvikIniFile session;
    // The first Pos in a section counts, and the repeated File1 and FileToolbar headers add
    // nothing. In the toolbar the first File1 gives b.nsi, so a.nsi stands at File2.
    ASSERT_TRUE(session.Parse("[File1]\nPath=/s/a.nsi\nPos=1\nPos=2\n"
                              "[FileToolbar]\nFile1=/s/b.nsi\nFile1=/s/a.nsi\nFile2=/s/a.nsi\n"
                              "[File1]\nPath=/s/b.nsi\n"
                              "[File2]\nPath=/s/b.nsi\n"
                              "[FileToolbar]\nFile1=/s/c.nsi\n"));
    const OrvikSessionPlan plan =
        ReadSession(session, ExistsIn({"/s/a.nsi", "/s/b.nsi", "/s/c.nsi"}));
    ASSERT_EQ(2u, plan.documents.size());
    EXPECT_EQ("/s/a.nsi", plan.documents[0].path);
    EXPECT_EQ(1, plan.documents[0].pos);
    EXPECT_EQ("/s/b.nsi", plan.documents[1].path);
    EXPECT_EQ((std::vector<std::string>{"/s/b.nsi", "/s/a.nsi"}), plan.tab_order);
}

TEST(SessionFile, ALargeSessionComesBackWhole)
{
    // Many documents, each tab listed twice: the later place counts.
    constexpr int kCount = 2000;
    std::set<std::string> files;
    std::vector<OrvikSessionDocument> docs;
    std::vector<std::string> tabs;
    for (int i = 0; i < kCount; ++i) {
        const std::string path = "/big/script" + std::to_string(i) + ".nsi";
        files.insert(path);
        // Only the middle document is selected, and each field is offset from i so that swapped
        // fields would show.
        docs.push_back({path, i, i + 1, i + 2, i + 3, i * 7, i == kCount / 2});
        tabs.push_back(path);
    }
    std::vector<std::string> listed = tabs;
    // The paths are listed forward and then backward, so each appears twice and its later,
    // reversed place counts.
    listed.insert(listed.end(), tabs.rbegin(), tabs.rend());
    const auto exists = ExistsIn(files);
    OrvikIniFile reread;
    // The built file is rendered to text and parsed again, so the round trip also passes through
    // the text form with 4000 toolbar keys.
    ASSERT_TRUE(reread.Parse(Text(BuildSession(docs, listed, exists))));
    const OrvikSessionPlan plan = ReadSession(reread, exists);
    ASSERT_EQ(docs.size(), plan.documents.size());
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(docs[i].path, plan.documents[i].path);
        EXPECT_EQ(docs[i].w, plan.documents[i].w);
        EXPECT_EQ(docs[i].pos, plan.documents[i].pos);
        EXPECT_EQ(docs[i].selected, plan.documents[i].selected);
    }
    EXPECT_EQ(std::vector<std::string>(tabs.rbegin(), tabs.rend()), plan.tab_order);
}
