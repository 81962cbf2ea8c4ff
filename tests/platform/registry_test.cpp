/*
 * Tests a registry emulated on the XDG desktop conventions. Written values go to a store file
 * under XDG_CONFIG_HOME. Some keys are answered from the system instead: the install folder, the
 * NSIS folders from `makensis -HDRINFO`, and open commands taken from the default application's
 * desktop entry. Writing an open command for this program installs a desktop entry and runs
 * `xdg-mime default`. RegistryTest puts a folder of fake tools first on PATH, and those tools
 * record their arguments to a file.
 */
#include "platform/registry.h"

#include "platform/child_process.h"
#include "platform/config_store.h"
#include "platform/folders.h"
#include "platform/paths.h"

#include "env_guard.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/stopwatch.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using orvik_test::OrvikEnvGuard;
using orvik_test::ReadFileBytes;
using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;
using orvik_test::WriteScript;

namespace {

// Converts to UTF-8 so EXPECT_EQ compares std::string values and prints readable text when a check
// fails.
std::string Str(const wxString& text)
{
    return std::string(text.utf8_str());
}

// Canned output for the fake makensis. The tests expect the NSIS folder from the NSISDIR symbol
// and the doc folder from PREFIX_DOC, with values that hold spaces kept whole up to the next
// comma.
const char kHeaderInfo[] =
    "Size of first header is 28 bytes.\n"
    "Size of main header is 300 bytes.\n"
    "\n"
    "Defined symbols: __GLOBAL__,NSIS_CHAR_SIZE=2,NSIS_CPU=x86,NSIS_VERSION=v3.08,"
    "NSISDIR=/opt/fake nsis,PREFIX_CONF=/etc,PREFIX_DATA=/opt/fake nsis,"
    "PREFIX_DOC=/opt/fake-doc\n";

// Fake tools go first on PATH; the real ones stay reachable behind them.
class RegistryTest : public testing::Test {
protected:
    // Puts the bin folder ahead of the old PATH so fake tools shadow real ones, while real ones
    // stay reachable. XDG_DATA_DIRS points into the test folder so the machine's own desktop
    // entries stay out of the lookups. A bin folder that already exists is left as it is.
    RegistryTest()
        : m_bin(TestFolder() + "/bin"),
          m_path("PATH", m_bin + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")),
          m_data_dirs("XDG_DATA_DIRS", TestFolder() + "/system-share")
    {
        ::mkdir(m_bin.c_str(), 0700);
    }

    // Path of a fake tool in the bin folder that is first on PATH.
    std::string Tool(const char* name) const { return m_bin + "/" + name; }
    // File that the fake tools write their recorded arguments to.
    std::string Record() const { return TestFolder() + "/record"; }

    // The desktop's default for both NSIS types, as `xdg-mime default`
    // records it; none for an empty id.
    static void SetDefaultApplication(const std::string& desktop_id)
    {
        // Any earlier list is deleted first, so an empty id leaves no default at all rather than
        // the previous case's default.
        const std::string list = Str(ConfigHomeFolder()) + "/mimeapps.list";
        ::unlink(list.c_str());
        if (!desktop_id.empty())
            ASSERT_TRUE(WriteFileBytes(list, "[Default Applications]\ntext/x-nsis=" + desktop_id +
                                                 "\ntext/x-nsis-header=" + desktop_id + "\n"));
    }

    // A fake xdg-mime that exits with the given status and records its
    // arguments; the default application is the given desktop id.
    void FakeXdgMime(const std::string& default_id, int default_status = 0)
    {
        // The default is set through mimeapps.list, not through the script. The script only
        // records its arguments and exits with default_status, which lets tests see whether
        // xdg-mime was run and how.
        SetDefaultApplication(default_id);
        ASSERT_TRUE(WriteScript(Tool("xdg-mime"), orvik_test::RecordArgumentsTo(Record()) +
                                                      "exit " + std::to_string(default_status) +
                                                      "\n"));
    }

    // m_bin is declared before the two guards, so it is built first and the PATH guard's
    // initialiser can use it; putting it after them would read an unbuilt string.
    const std::string m_bin;
    OrvikEnvGuard m_path;
    OrvikEnvGuard m_data_dirs;
};

// When makensis gives no answer, the NSIS folder is expected to be /usr/share/nsis if that folder
// exists on the test machine, and empty otherwise.
std::string ExpectedNsisFallback()
{
    return wxDirExists("/usr/share/nsis") ? "/usr/share/nsis" : "";
}

} // namespace

TEST(Registry, InstallDirIsTheInstallFolder)
{
    // Key and value names match without regard to case or a trailing backslash.
    EXPECT_EQ(ReadRegistryString("SOFTWARE\\Orvik", "Install_Dir"), InstallFolder());
    EXPECT_EQ(ReadRegistryString("software\\ORVIK\\", "install_dir"), InstallFolder());
    // The install folder is read-only. The write fails and the value read afterwards is unchanged,
    // while another value under the same key reads as empty.
    EXPECT_FALSE(WriteRegistryString("SOFTWARE\\Orvik", "Install_Dir", "/elsewhere"));
    EXPECT_EQ(ReadRegistryString("SOFTWARE\\Orvik", "Install_Dir"), InstallFolder());
    EXPECT_EQ(ReadRegistryString("SOFTWARE\\Orvik", "Other"), "");
}

TEST_F(RegistryTest, NsisFolderComesFromMakensisOnceForEachMakensis)
{
    ASSERT_TRUE(WriteFileBytes(TestFolder() + "/hdrinfo", kHeaderInfo));
    // The fake makensis appends a line to runs each time it starts, records its arguments and then
    // prints the canned header info.
    ASSERT_TRUE(WriteScript(Tool("makensis"), "printf 'run\\n' >> '" + TestFolder() + "/runs'\n" +
                                                  orvik_test::RecordArgumentsTo(Record()) +
                                                  "/bin/cat '" + TestFolder() + "/hdrinfo'\n"));

    EXPECT_EQ(Str(ReadRegistryString("SOFTWARE\\NSIS", "")), "/opt/fake nsis");
    // The record shows a single argument, -HDRINFO.
    EXPECT_EQ(ReadFileBytes(Record()), "1\n-HDRINFO\n");
    EXPECT_EQ(Str(NsisDocFolder()), "/opt/fake-doc");
    // The doc folder and this second read, with the key spelled differently, reuse the first
    // answer: runs holds only one line.
    EXPECT_EQ(Str(ReadRegistryString("Software\\Nsis", "")), "/opt/fake nsis");
    EXPECT_EQ(ReadFileBytes(TestFolder() + "/runs"), "run\n");
    // The NSIS folder is derived from makensis, so writing it is refused.
    EXPECT_FALSE(WriteRegistryString("SOFTWARE\\NSIS", "", "/elsewhere"));
}

TEST_F(RegistryTest, NsisFolderFallsBackWhenMakensisGivesNoAnswer)
{
    const struct {
        const char* name;
        const char* script; // nullptr: no makensis at all
    } cases[] = {
        {"missing", nullptr},
        {"no symbols line", "printf 'Size of first header is 28 bytes.\\n'\n"},
        {"no NSISDIR", "printf 'Defined symbols: __GLOBAL__,NSIS_CPU=x86\\n'\n"},
        {"fails", "exit 1\n"},
        // A hung makensis must not hang the program.
        {"hangs", "exec /bin/sleep 30\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a bin folder of its own as the whole PATH, so only that case's makensis,
        // or none at all, can be found.
        const std::string bin = TestFolder() + "/bin-" + c.name;
        ::mkdir(bin.c_str(), 0700);
        if (c.script != nullptr) {
            ASSERT_TRUE(WriteScript(bin + "/makensis", c.script));
        }
        OrvikEnvGuard path("PATH", bin);
        wxStopWatch watch;
        EXPECT_EQ(Str(ReadRegistryString("SOFTWARE\\NSIS", "")), ExpectedNsisFallback());
        EXPECT_EQ(Str(NsisDocFolder()), "/usr/share/doc/nsis");
        // The hanging script sleeps for 30 seconds. The 8000 ms bound means the lookup must give
        // up well before then and still fall back for both folders.
        EXPECT_LT(watch.Time(), 8000);
    }
}

TEST_F(RegistryTest, FileClassCommandIsTheDefaultApplicationsExecLine)
{
    FakeXdgMime("orvik-test.desktop");
    // The entries' programs are there: the desktop passes over one whose
    // program is missing.
    const std::string editor_folder = TestFolder() + "/an editor/bin";
    // The entry below is unescaped once as a desktop-entry string. The file's doubled backslash
    // becomes one backslash before the space, `\s` becomes a space, and the spaces around `=` are
    // dropped, which gives the expected command. Exec lines in Desktop Action groups are ignored.
    ASSERT_TRUE(WriteScript(editor_folder + "/ed", "exit 0\n"));
    ASSERT_TRUE(WriteScript(Tool("mine"), "exit 0\n"));
    // Found in the second system folder; another group's Exec line does not count.
    ASSERT_TRUE(WriteFileBytes(TestFolder() + "/share2/applications/orvik-test.desktop",
                               "# comment\n"
                               "[Desktop Action other]\n"
                               "Exec=wrong\n"
                               "[Desktop Entry]\n"
                               "Name=Test\n"
                               "Exec = \"" +
                                   TestFolder() +
                                   "/an\\\\ editor/bin/ed\" --new\\sfile %F\n"
                                   "[Desktop Action later]\n"
                                   "Exec=wrong too\n"));
    // The entry is written only in share2, which comes after an empty absolute folder and a
    // relative entry, and it must still be found there.
    OrvikEnvGuard dirs("XDG_DATA_DIRS",
                       TestFolder() + "/share1:relative/share:" + TestFolder() + "/share2");

    // All four class keys map to one of the two NSIS MIME types, and parts such as
    // Shell\\Open\\Command match without regard to case.
    const struct {
        const char* key;
        const char* mime_type;
    } cases[] = {
        {"NSIS.Script\\shell\\open\\command", "text/x-nsis"},
        {"NSISFile\\shell\\open\\command", "text/x-nsis"},
        {"nsis.header\\Shell\\Open\\Command", "text/x-nsis-header"},
        {"NSHFile\\shell\\open\\command", "text/x-nsis-header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Str(ReadClassesRootString(c.key, "")),
                  "\"" + TestFolder() + "/an\\ editor/bin/ed\" --new file %F");
        // Looked up without starting the desktop's tool, which takes seconds.
        EXPECT_EQ("", ReadFileBytes(Record()));
    }

    // The user's own entry comes before the system's.
    ASSERT_TRUE(WriteFileBytes(Str(AppDataFolder()) + "/applications/orvik-test.desktop",
                               "[Desktop Entry]\nExec=mine %f\n"));
    // Now the user's entry in the app data folder's applications folder is found before the one in
    // share2.
    EXPECT_EQ(Str(ReadClassesRootString("NSIS.Script\\shell\\open\\command", "")), "mine %f");
}

TEST_F(RegistryTest, TheDefaultApplicationIsTheOneTheDesktopsToolNames)
{
    const wxString xdg_mime = FindExecutableOnPath("xdg-mime");
    // The expected answers come from the real xdg-mime, so the test is skipped on machines without
    // it.
    if (xdg_mime.empty())
        GTEST_SKIP() << "needs xdg-mime";
    const std::string config = Str(ConfigHomeFolder());
    const std::string data = Str(AppDataFolder()) + "/applications";
    const std::string system = TestFolder() + "/system-share/applications";
    const std::string config_dirs = TestFolder() + "/etc-xdg";
    OrvikEnvGuard config_dirs_guard("XDG_CONFIG_DIRS", config_dirs);
    // Builds an entry whose Exec is the program followed by %f and which declares text/x-nsis; any
    // extra lines go at the end.
    const auto entry = [](const char* program, const char* more = "") {
        return std::string("[Desktop Entry]\nType=Application\nExec=") + program +
               " %f\nMimeType=text/plain;text/x-nsis;\n" + more;
    };
    // Each case sets up one rule by which xdg-mime picks a default. These are the only entry,
    // InitialPreference, the order in mimeinfo.cache, the user's mimeapps.list, the Test desktop's
    // own list named by XDG_CURRENT_DESKTOP, and passing over listed entries that are missing or
    // whose program is missing.
    const struct {
        const char* what;
        const char* desktop; // XDG_CURRENT_DESKTOP
        std::vector<std::pair<std::string, std::string>> files;
    } cases[] = {
        {"the one entry declaring the type", "", {{system + "/a.desktop", entry("/bin/cat")}}},
        {"the highest initial preference",
         "",
         {{system + "/a.desktop", entry("/bin/cat")},
          {data + "/b.desktop", entry("/bin/ls", "InitialPreference=5\n")}}},
        {"the data folder's cache",
         "",
         {{system + "/a.desktop", entry("/bin/cat")},
          {system + "/c.desktop", entry("/bin/echo")},
          {system + "/mimeinfo.cache", "[MIME Cache]\ntext/x-nsis=c.desktop;a.desktop;\n"}}},
        {"the user's list",
         "",
         {{system + "/a.desktop", entry("/bin/cat")},
          {system + "/b.desktop", entry("/bin/ls")},
          {config + "/mimeapps.list",
           "[Added Associations]\ntext/x-nsis=a.desktop;\n"
           "[Default Applications]\ntext/x-nsis=b.desktop;a.desktop\n"}}},
        {"the desktop's own list first",
         "X-One:Test",
         {{system + "/a.desktop", entry("/bin/cat")},
          {system + "/b.desktop", entry("/bin/ls")},
          {config + "/mimeapps.list", "[Default Applications]\ntext/x-nsis=b.desktop\n"},
          {config + "/test-mimeapps.list", "[Default Applications]\ntext/x-nsis=a.desktop\n"}}},
        {"a listed entry not installed, or without its program, passed over",
         "",
         {{system + "/a.desktop", entry("/bin/cat")},
          {system + "/b.desktop", entry("/bin/ls")},
          {system + "/gone.desktop", entry("/nowhere/editor")},
          {config + "/mimeapps.list", "[Default Applications]\ntext/x-nsis=nowhere.desktop\n"},
          {config_dirs + "/mimeapps.list", "[Default Applications]\ntext/x-nsis=gone.desktop\n"},
          {system + "/mimeapps.list", "[Default Applications]\ntext/x-nsis=b.desktop\n"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All four folders are emptied before each case so no file from an earlier case changes
        // the answer. Errors, such as a folder that does not exist, are ignored.
        for (const std::string& folder : {config, data, system, config_dirs}) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        for (const auto& [path, content] : c.files)
            ASSERT_TRUE(WriteFileBytes(path, content));
        OrvikEnvGuard desktop("XDG_CURRENT_DESKTOP", c.desktop);

        const auto tool =
            RunCapturingOutput({xdg_mime.utf8_string(), "query", "default", "text/x-nsis"}, 60000);
        ASSERT_TRUE(tool && tool->exit_code == 0);
        // Only the first line of output is the desktop id, for example "b.desktop".
        const std::string id = tool->output.substr(0, tool->output.find('\n'));
        ASSERT_FALSE(id.empty());
        std::string exec;
        // The case's file whose path ends in that id gives the expected command: the text after
        // "Exec=" up to the end of that line, so b.desktop gives "/bin/ls %f". The size check
        // keeps compare within the path.
        for (const auto& [path, content] : c.files)
            if (path.size() > id.size() &&
                path.compare(path.size() - id.size(), id.size(), id) == 0)
                exec = content.substr(content.find("Exec=") + 5,
                                      content.find('\n', content.find("Exec=")) -
                                          content.find("Exec=") - 5);
        EXPECT_EQ(exec, Str(ReadClassesRootString("NSIS.Script\\shell\\open\\command", "")))
            << "xdg-mime names " << id;
    }
}

TEST_F(RegistryTest, FileClassCommandIsEmptyWithoutADefaultApplication)
{
    const struct {
        const char* name;
        // The three cases are no default, an id with no installed entry, and an id holding a path
        // that climbs out of the applications folder to the entry written below. All of them must
        // give an empty command.
        std::string desktop_id;
    } cases[] = {
        {"no default", ""},
        {"entry not installed", "nowhere.desktop"},
        {"not a file name", "../applications/orvik-test.desktop"},
    };
    ASSERT_TRUE(WriteFileBytes(TestFolder() + "/system-share/applications/orvik-test.desktop",
                               "[Desktop Entry]\nExec=x\n"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeXdgMime(c.desktop_id);
        EXPECT_EQ(Str(ReadClassesRootString("NSIS.Script\\shell\\open\\command", "")), "");
    }
    // With an empty folder as the whole PATH no xdg-mime is found at all, and the command is still
    // empty.
    OrvikEnvGuard path("PATH", TestFolder() + "/empty");
    EXPECT_EQ(Str(ReadClassesRootString("NSIS.Script\\shell\\open\\command", "")), "");
}

TEST_F(RegistryTest, WritingOurOpenCommandMakesUsTheDefaultApplication)
{
    FakeXdgMime("");
    const wxString command = "\"" + ExecutablePath() + "\" \"%1\"";

    EXPECT_TRUE(WriteClassesRootString("NSIS.Header\\shell\\open\\command", "", command));
    // xdg-mime is run with three arguments: default, this program's desktop id, and the MIME type
    // of the key written, here the header type.
    EXPECT_EQ(ReadFileBytes(Record()), "3\ndefault\norvik-lum.desktop\ntext/x-nsis-header\n");

    // The entry written to the user's applications folder turns %1 into %F and lists both NSIS
    // types.
    const std::string entry = Str(AppDataFolder()) + "/applications/orvik-lum.desktop";
    const std::string text = ReadFileBytes(entry);
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"" + Str(ExecutablePath()) + "\" %F\n"), std::string::npos);
    EXPECT_NE(text.find("MimeType=text/x-nsis;text/x-nsis-header;\n"), std::string::npos);
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);

    // A bare name that PATH finds as this program is the program too.
    ASSERT_EQ(0, ::symlink(ExecutablePath().fn_str(), Tool("orvik-lum").c_str()));
    EXPECT_TRUE(WriteClassesRootString("NSISFile\\shell\\open\\command", "", "orvik-lum %f"));
    EXPECT_EQ(ReadFileBytes(Record()), "3\ndefault\norvik-lum.desktop\ntext/x-nsis\n");

    // When xdg-mime exits with status 1, the write reports failure.
    FakeXdgMime("", 1);
    EXPECT_FALSE(WriteClassesRootString("NSIS.Script\\shell\\open\\command", "", command));
}

TEST_F(RegistryTest, AnInstalledDesktopEntryIsUsedOnlyWhenItStartsThisProgram)
{
    const std::string installed = TestFolder() + "/system-share/applications/orvik-lum.desktop";
    const std::string users = Str(AppDataFolder()) + "/applications/orvik-lum.desktop";
    // An installed entry that already starts this program is used as it is. A bare name that PATH
    // does not find, or another program, gets a user entry of this program's own that shadows the
    // installed one.
    const struct {
        const char* what;
        std::string exec;
        bool own_entry;
    } cases[] = {
        {"this program", "\"" + Str(ExecutablePath()) + "\" %F", false},
        // The desktop finds no such program on PATH and drops the entry.
        {"a bare name not on PATH", "orvik-lum %F", true},
        {"another program", "/usr/bin/env %F", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(users.c_str());
        FakeXdgMime("");
        const std::string entry = "[Desktop Entry]\nExec=" + c.exec + "\n";
        ASSERT_TRUE(WriteFileBytes(installed, entry));
        EXPECT_TRUE(WriteClassesRootString("NSIS.Script\\shell\\open\\command", "",
                                           "\"" + ExecutablePath() + "\" \"%1\""));
        EXPECT_EQ(ReadFileBytes(Record()), "3\ndefault\norvik-lum.desktop\ntext/x-nsis\n");
        // The installed file is never touched; the user's own entry, which
        // the desktop reads first, stands in for one that does not work.
        EXPECT_EQ(ReadFileBytes(installed), entry);
        EXPECT_EQ(c.own_entry, wxFileExists(wxString::FromUTF8(users)));
    }
}

TEST_F(RegistryTest, OnlyACommandThatStartsThisProgramNamesIt)
{
    // The link in the bin folder resolves to this program, so its bare name names us. A bare name
    // with no such link on PATH does not.
    ASSERT_EQ(0, ::symlink(ExecutablePath().fn_str(), Tool("orvik-link").c_str()));
    const std::string exe = Str(ExecutablePath());
    // CommandProgram takes the first word after leading spaces, honouring double quotes and
    // backslash escapes inside them, so "/a\"b" gives /a"b. An unclosed quote or an empty command
    // gives an empty program.
    const struct {
        std::string command;
        std::string program;
        bool names_us;
    } cases[] = {
        {"\"" + exe + "\" \"%1\"", exe, true},
        {exe + " %F", exe, true},
        {"  orvik-link %F", "orvik-link", true},
        {"orvik-lum %F", "orvik-lum", false},
        {"/usr/bin/env %F", "/usr/bin/env", false},
        {"\"/opt/an editor/ed\" --new", "/opt/an editor/ed", false},
        {"\"/a\\\"b\" x", "/a\"b", false},
        {"\"" + exe, "", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(c.program, Str(CommandProgram(wxString::FromUTF8(c.command))));
        EXPECT_EQ(c.names_us, NamesThisProgram(wxString::FromUTF8(c.command)));
    }
}

TEST_F(RegistryTest, AnOpenCommandOfAnotherProgramIsKeptInTheStore)
{
    FakeXdgMime("");
    // A command for another program is kept in the store and read back as written.
    EXPECT_TRUE(WriteClassesRootString("NSIS.Script\\shell\\open\\command", "", "vim \"%1\""));
    EXPECT_EQ(Str(ReadClassesRootString("NSIS.Script\\shell\\open\\command", "")), "vim \"%1\"");
    EXPECT_EQ(ReadFileBytes(Record()), ""); // no "default" run
}

TEST(RegistryStore, WrittenValuesReadBack)
{
    // Text is kept as written, including spaces, quotes, and dollar and percent signs, with
    // nothing expanded. Key and value names may hold slashes, dots, brackets, '=' and UTF-8.
    const struct {
        const char* key;
        const char* value_name;
        const char* text;
    } cases[] = {
        {"SOFTWARE\\Tamsel\\Orvik Lum", "Path", "$INSTDIR\\bin"},
        {"SOFTWARE\\Tamsel\\Orvik Lum", "", "default value"},
        {"SOFTWARE\\Tamsel\\Orvik Lum", "Spaces", "  kept  "},
        {"SOFTWARE\\Tamsel\\Orvik Lum", "Quotes", "\"%1\" ${NSISDIR} %APPDATA% ~/x"},
        {"SOFTWARE\\Odd/Name\\..\\[x]", "a=b/c", "odd names"},
        {"SOFTWARE\\Tamsel", "Unicode \xc3\xa9", "caf\xc3\xa9"},
        {"SOFTWARE\\Tamsel", "Empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.value_name);
        EXPECT_TRUE(WriteRegistryString(wxString::FromUTF8(c.key), wxString::FromUTF8(c.value_name),
                                        wxString::FromUTF8(c.text)));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.value_name);
        const wxString key = wxString::FromUTF8(c.key);
        const wxString value_name = wxString::FromUTF8(c.value_name);
        EXPECT_EQ(Str(ReadRegistryString(key, value_name)), c.text);
        // Names ignore case, as in the registry.
        EXPECT_EQ(Str(ReadRegistryString(key.Upper(), value_name.Upper())), c.text);
    }

    // The store file under XDG_CONFIG_HOME must have mode 0600, readable and writable only by its
    // owner.
    const std::string store =
        std::getenv("XDG_CONFIG_HOME") + std::string("/Orvik Lum/registry.conf");
    struct stat info;
    ASSERT_EQ(::stat(store.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(RegistryStore, KeysAndRootsAreKeptApart)
{
    EXPECT_EQ(ReadRegistryString("SOFTWARE\\Missing", "Value"), "");
    EXPECT_EQ(ReadClassesRootString("Missing\\shell", ""), "");

    // The split between key and value name is part of identity, so A\\B with value C, A with value
    // B\\C, and A/B with value C are three distinct values. Class keys are kept apart from the
    // software root.
    ASSERT_TRUE(WriteRegistryString("A\\B", "C", "key A\\B, value C"));
    ASSERT_TRUE(WriteRegistryString("A", "B\\C", "key A, value B\\C"));
    ASSERT_TRUE(WriteRegistryString("A/B", "C", "key A/B, value C"));
    ASSERT_TRUE(WriteClassesRootString("A\\B", "C", "classes root"));
    EXPECT_EQ(ReadRegistryString("A\\B", "C"), "key A\\B, value C");
    EXPECT_EQ(ReadRegistryString("A", "B\\C"), "key A, value B\\C");
    EXPECT_EQ(ReadRegistryString("A/B", "C"), "key A/B, value C");
    EXPECT_EQ(ReadClassesRootString("A\\B", "C"), "classes root");
    // A key's default value stays empty until it is written itself.
    EXPECT_EQ(ReadRegistryString("A\\B", ""), "");

    // Writing an existing value replaces it.
    ASSERT_TRUE(WriteRegistryString("A\\B", "C", "changed"));
    EXPECT_EQ(ReadRegistryString("A\\B", "C"), "changed");
}

TEST(RegistryStore, WriteFailsWithoutAPlaceForTheStore)
{
    const std::string blocked = TestFolder() + "/blocked";
    ASSERT_TRUE(WriteFileBytes(blocked, "a file, not a folder"));
    // XDG_CONFIG_HOME names a regular file, so no store folder can be made there. The write fails
    // and the read finds nothing.
    OrvikEnvGuard config("XDG_CONFIG_HOME", blocked);
    EXPECT_FALSE(WriteRegistryString("SOFTWARE\\Tamsel", "Value", "text"));
    EXPECT_EQ(ReadRegistryString("SOFTWARE\\Tamsel", "Value"), "");
}
