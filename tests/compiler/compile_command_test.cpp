// The compile command without a child process: settings, argument vector,
// branding line, the fed lines, the installer path and error lines.
#include "compiler/compile_command.h"

#include "platform/child_process.h"
#include "prefs/preference_keys.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

#include <map>
#include <sstream>

using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

namespace {

OrvikCompileSettings Settings(bool stdin_mode, const wxString& args = wxString())
{
    OrvikCompileSettings settings;
    settings.compiler = "/usr/bin/makensis";
    settings.stdin_mode = stdin_mode;
    settings.extra_args = args;
    return settings;
}

} // namespace

TEST(CompileCommand, ReadsEachKeyWithTheCompileDefaults)
{
    wxFileConfig empty("test", "", TestFolder() + "/empty.ini", "", wxCONFIG_USE_LOCAL_FILE);
    const OrvikCompileSettings defaults = ReadCompileSettings(&empty);
    EXPECT_EQ(CompileDefaultNsisPath(), defaults.compiler);
    EXPECT_EQ("", defaults.extra_args);
    EXPECT_FALSE(defaults.save_on_compile);
    EXPECT_TRUE(defaults.stdin_mode);
    EXPECT_FALSE(defaults.use_branding);
    EXPECT_TRUE(defaults.branding_if_needed);
    EXPECT_EQ(CompileDefaultBrandingText(), defaults.branding_text);

    wxFileConfig config("test", "", TestFolder() + "/set.ini", "", wxCONFIG_USE_LOCAL_FILE);
    config.Write(kPrefNsisPath, "/opt/nsis/makensis");
    config.Write(kPrefNsisArgs, "-V2");
    config.Write(kPrefSaveOnCompile, 1L);
    config.Write(kPrefCompileStdOut, 2L); // a switch is on only at exactly 1
    config.Write(kPrefUseBrandingText, 1L);
    config.Write(kPrefBrandingTextIfNeeded, 0L);
    config.Write(kPrefBrandingText, "Mine");
    const OrvikCompileSettings read = ReadCompileSettings(&config);
    EXPECT_EQ("/opt/nsis/makensis", read.compiler);
    EXPECT_EQ("-V2", read.extra_args);
    EXPECT_TRUE(read.save_on_compile);
    EXPECT_FALSE(read.stdin_mode);
    EXPECT_TRUE(read.use_branding);
    EXPECT_FALSE(read.branding_if_needed);
    EXPECT_EQ("Mine", read.branding_text);
}

TEST(CompileCommand, ExtraArgumentsAreShellWordsBeforeTheScript)
{
    struct Case {
        bool stdin_mode;
        const char* args;
        std::vector<std::string> argv;
    };
    const Case cases[] = {
        {false, "", {"/usr/bin/makensis", "/s d/a b.nsi"}},
        {true, "", {"/usr/bin/makensis", "-"}},
        {false, "-V2", {"/usr/bin/makensis", "-V2", "/s d/a b.nsi"}},
        {true,
         "-V2  -X\"OutFile 'my setup.exe'\" -DNAME=a\\ b",
         {"/usr/bin/makensis", "-V2", "-XOutFile 'my setup.exe'", "-DNAME=a b", "-"}},
        // Nothing is run through a shell.
        {true, "-DX=$(reboot);rm", {"/usr/bin/makensis", "-DX=$(reboot);rm", "-"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.argv, BuildCompileCommand(Settings(c.stdin_mode, c.args), "/s d/a b.nsi"))
            << c.args;
    }
}

TEST(CompileCommand, ArgumentsSplitByShellQuotingRules)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"a  b\tc", {"a", "b", "c"}},
        // Single quotes keep everything, backslashes of Windows paths too.
        {"-DOUT='C:\\build\\out dir'", {"-DOUT=C:\\build\\out dir"}},
        {"'it''s'", {"its"}},
        // In double quotes a backslash escapes only $ ` " and itself.
        {"\"C:\\dir\\\" \\$HOME\"", {"C:\\dir\" $HOME"}},
        {"\"a\\\\b\"", {"a\\b"}},
        // Outside quotes it escapes any character.
        {"a\\ b \\'c\\\"", {"a b", "'c\""}},
        {"''", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"x\\\ny", {"xy"}},
        {"end\\", {"end\\"}},
        {"'unclosed quote", {"unclosed quote"}},
        {"-DNAME=\"\u00e9t\u00e9\"", {"-DNAME=\xc3\xa9t\xc3\xa9"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.words, SplitArguments(wxString::FromUTF8(c.text))) << c.text;
}

TEST(CompileCommand, OnlyNsiScriptsCompile)
{
    EXPECT_TRUE(IsCompilableScript("/a/setup.nsi"));
    EXPECT_TRUE(IsCompilableScript("/a/SETUP.NSI"));
    EXPECT_FALSE(IsCompilableScript("/a/header.nsh"));
    EXPECT_FALSE(IsCompilableScript("/a/nsi"));
    EXPECT_FALSE(IsCompilableScript(""));
}

TEST(CompileCommand, BrandingLineOnlyWhenTheScriptSetsNone)
{
    struct Case {
        const char* script;
        bool sets;
    };
    const Case cases[] = {
        {"", false},
        {"Name x\nSection\nSectionEnd\n", false},
        {"  ; BrandingText \"old\"\n\t# brandingtext x\n", false},
        {";BrandingText a\r\n  BrandingText \"b\"\r\n", true},
        {"  BrandingText \"x\"", true},
        {"brandingTEXT x", true},
        {"Name x ; BrandingText", true},        // after other text, even a comment
        {"!define MUI_BRANDINGTEXT_X 1", true}, // inside a longer word
        {"; one\rBrandingText x", true},        // old Mac line ends
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sets, ScriptSetsBrandingText(c.script)) << c.script;
}

TEST(CompileCommand, StandardInputTextAppendsTheBrandingLineVerbatim)
{
    OrvikCompileSettings settings = Settings(true);
    settings.branding_text = "Orvik \"Lum\" - \xc3\xa9";
    const std::string line = "\nBrandingText \"Orvik \"Lum\" - \xc3\xa9\"\n ";
    EXPECT_EQ(line, BrandingLine(wxString::FromUTF8("Orvik \"Lum\" - \xc3\xa9")));

    struct Case {
        bool use;
        bool if_needed;
        const char* script;
        bool appended;
    };
    const Case cases[] = {
        {false, true, "Name x", false},           {true, true, "Name x", true},
        {true, true, "BrandingText own", false},  {true, false, "BrandingText own", true},
        {true, true, "; BrandingText own", true},
    };
    settings.branding_text = wxString::FromUTF8("Orvik \"Lum\" - \xc3\xa9");
    for (const Case& c : cases) {
        settings.use_branding = c.use;
        settings.branding_if_needed = c.if_needed;
        EXPECT_EQ(std::string(c.script) + (c.appended ? line : ""), StdinText(c.script, settings))
            << c.script;
    }
}

TEST(CompileCommand, FeedLinesEachEndWithNewline)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ((Lines{"a\n", "b\n"}), SplitFeedLines("a\nb"));
    EXPECT_EQ((Lines{"a\n", "\n"}), SplitFeedLines("a\n"));
    EXPECT_EQ((Lines{"a\r\n", "b\r\n", "\n"}), SplitFeedLines("a\r\nb\r\n"));
    EXPECT_EQ((Lines{"\n"}), SplitFeedLines(""));
}

TEST(CompileResult, InstallerPathOnlyFromASuccessfulCompile)
{
    struct Case {
        const char* output;
        int exit_code;
        const char* path; // "" for none
    };
    const Case cases[] = {
        {"Processing...\nOutput: \"/b/setup.exe\"\nInstall: 1 page\n", 0, "/b/setup.exe"},
        {"Output: \"/b/setup.exe\"", 0, "/b/setup.exe"},
        {"Output: \"setup test.exe\"\r\n", 0, "/w d/setup test.exe"},
        {"Output: \"sub/../x.exe\"\n", 0, "/w d/x.exe"},
        {"Output: \"/b/a\nb.exe\"", 0, "/b/ab.exe"},
        {"Output: \"/b/unfinished", 0, "/b/unfinished"},
        {"Output: \"first.exe\"\nOutput: \"second.exe\"\n", 0, "/w d/first.exe"},
        // The marker is printed before the file is written.
        {"Output: \"nodir/x.exe\"\nCan't open output file\nError - aborting creation process\n", 1,
         ""},
        {"Error in script \"<stdin>\" on line 5 -- aborting creation process\n", 1, ""},
        {"Output: /b/x.exe\n", 0, ""},
        {"", 0, ""},
        {"Output: \"/b/x.exe\"\n", -1, ""},
    };
    for (const Case& c : cases) {
        const OrvikCompileResult result = ParseCompileResult(c.output, c.exit_code, "/w d");
        EXPECT_EQ(c.path, result.installer_path) << c.output;
        EXPECT_EQ(*c.path ? wxString("Output: ") + c.path : wxString("Error creating install."),
                  result.status)
            << c.output;
    }
}

TEST(CompileResult, MarkerAndPathMayArriveInAnyPieces)
{
    const wxString output = "warning: x\nOutput: \"/b/my setup.exe\"\nOutput: \"/b/other.exe\"\n";
    for (std::size_t cut = 0; cut <= output.length(); ++cut) {
        for (std::size_t second = cut; second <= output.length(); second += 3) {
            OrvikOutputPathScanner scanner;
            scanner.Feed(output.Left(cut));
            scanner.Feed(output.Mid(cut, second - cut));
            scanner.Feed(output.Mid(second));
            ASSERT_EQ(std::optional<wxString>("/b/my setup.exe"), scanner.PrintedPath())
                << cut << " " << second;
        }
    }
    OrvikOutputPathScanner none;
    none.Feed("Output: ");
    none.Feed("no quote\n");
    EXPECT_FALSE(none.PrintedPath().has_value());
    OrvikOutputPathScanner open;
    open.Feed("Output: \"/b/a");
    open.Feed("b");
    EXPECT_EQ(std::optional<wxString>("/b/ab"), open.PrintedPath());
    EXPECT_EQ("/b/ab", CompileResultFromPath(open.PrintedPath(), 0, "/w").installer_path);
}

// Lines as makensis 3.08 prints them (see ErrorLinesOfTheRealCompiler).
TEST(ErrorLine, LineNumberAndFileFromCompilerLines)
{
    struct Case {
        const char* line;
        const char* number; // nullptr: the line names no place
        const char* file;
    };
    const Case cases[] = {
        {"Error in script \"/tmp/My Dir/bad.nsi\" on line 5 -- aborting creation process", "5",
         "/tmp/My Dir/bad.nsi"},
        {"Error in script \"<stdin>\" on line 5 -- aborting creation process", "5", "<stdin>"},
        {"!include: error in script: \"sub dir/inc.nsh\" on line 2", "2", "sub dir/inc.nsh"},
        {"warning 6000: unknown variable/constant \"UNKNOWNVAR\" detected, ignoring (w.nsi:7)", "7",
         "w.nsi"},
        {"warning 6000: unknown variable/constant \"a (b\" detected, ignoring (<stdin>:6)", "6",
         "<stdin>"},
        {"warning: !warning: msg (warn.nsi:5)", "5", "warn.nsi"},
        {"  !warning: msg here (Sub Dir/Warn.NSI:12)", "12", "Sub Dir/Warn.NSI"},
        {"ERROR in script \"C:\\Scripts\\My.nsi\" on line 12", "12", "C:\\Scripts\\My.nsi"},
        {"warning: thing at /tmp/Dir/Inc.nsh:7", "7", "/tmp/Dir/Inc.nsh"},
        {"Error on line 4: unexpected at end", "4", ""},
        {"error: no line here", nullptr, nullptr},
        {"warning 6001: Variable \"unused\" not referenced or never set, wasting memory!", nullptr,
         nullptr},
        {"Error - aborting creation process", nullptr, nullptr},
        {"Invalid command: \"FooBar\" (bad.nsi:5)", nullptr, nullptr},
        {"Processed 1 file, writing output (x86-unicode):", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<OrvikErrorLocation> location = ParseErrorLine(c.line);
        if (!c.number) {
            EXPECT_FALSE(location.has_value()) << c.line;
            continue;
        }
        ASSERT_TRUE(location.has_value()) << c.line;
        EXPECT_EQ(c.number, location->line_number) << c.line;
        EXPECT_EQ(c.file, location->file) << c.line;
    }
}

TEST(ErrorLine, ErrorLinesOfTheRealCompiler)
{
    const wxString makensis = MakensisOnPath();
    if (!wxFileName::IsFileExecutable(makensis))
        GTEST_SKIP() << "no makensis";
    const std::string folder = TestFolder() + "/Mixed Case";
    ASSERT_TRUE(WriteFileBytes(folder + "/Inc Dir/Inc.nsh", "\n!warning \"look\"\nBogus\n"));
    ASSERT_TRUE(WriteFileBytes(folder + "/Main.nsi", "OutFile \"x.exe\"\nSection\nSectionEnd\n"
                                                     "!include \"" +
                                                         folder + "/Inc Dir/Inc.nsh\"\n"));
    // makensis prints its errors on standard error; the test's own shell
    // joins the two as the compile pipe does.
    const auto both = RunCapturingOutput({"/bin/sh", "-c", "\"$0\" \"$1\" 2>&1",
                                          std::string(makensis.fn_str()), folder + "/Main.nsi"},
                                         30000);
    ASSERT_TRUE(both.has_value());
    std::map<std::string, std::pair<std::string, std::string>> found;
    std::istringstream lines(both->output);
    for (std::string line; std::getline(lines, line);) {
        if (const auto location = ParseErrorLine(wxString::FromUTF8(line)))
            found[line.substr(0, 12)] = {std::string(location->line_number.utf8_str()),
                                         std::string(location->file.utf8_str())};
    }
    const std::string include = folder + "/Inc Dir/Inc.nsh";
    EXPECT_EQ(std::make_pair(std::string("2"), include), found["warning: !wa"]);
    EXPECT_EQ(std::make_pair(std::string("3"), include), found["!include: er"]);
    EXPECT_EQ(std::make_pair(std::string("4"), folder + "/Main.nsi"), found["Error in scr"]);
}

TEST(ErrorLine, GotoTargetIsTheNamedFileOrTheCompiledScript)
{
    const std::string folder = TestFolder() + "/my scripts";
    const std::string script = folder + "/Main.nsi";
    ASSERT_TRUE(WriteFileBytes(script, "x"));
    ASSERT_TRUE(WriteFileBytes(folder + "/sub dir/Inc.nsh", "x"));
    ASSERT_TRUE(WriteFileBytes(folder + "/stdin", "x"));
    ASSERT_TRUE(WriteFileBytes(folder + "/<stdin>", "x"));
    ASSERT_TRUE(WriteFileBytes(folder + "/a|b.nsh", "x"));
    struct Case {
        std::string command;
        long line;
        std::string path;
    };
    const Case cases[] = {
        {"COMPILEPLATE|5|sub dir/Inc.nsh", 5, folder + "/sub dir/Inc.nsh"},
        {"COMPILEPLATE|5|sub dir/inc.nsh", 5, script}, // names keep their case
        {"COMPILEPLATE|7|stdin", 7, script},
        {"COMPILEPLATE|7|<stdin>", 7, script},
        {"COMPILEPLATE|2|", 2, script},
        {"COMPILEPLATE|2|missing.nsh", 2, script},
        {"COMPILEPLATE|2|sub dir", 2, script},
        {"COMPILEPLATE|3|a|b.nsh", 3, folder + "/a|b.nsh"},
        {"COMPILEPLATE|9|" + folder + "/./sub dir/Inc.nsh", 9, folder + "/sub dir/Inc.nsh"},
        {"COMPILEPLATE|12abc|", 12, script},
        {"COMPILEPLATE|0|", 0, script},
        {"COMPILEPLATE|x1|", 0, script},
        {"COMPILEPLATE|99999999999999999999|", 0, script},
        {"COMPILEPLATE", 0, script},
    };
    for (const Case& c : cases) {
        const OrvikGotoErrorTarget target = ResolveGotoErrorCommand(c.command, script);
        EXPECT_EQ(c.line, target.line) << c.command;
        EXPECT_EQ(c.path, target.path) << c.command;
    }
}
