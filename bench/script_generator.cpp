/*
 * Builds NSIS installer script text for the benchmarks from a fixed seed, so the same bytes come
 * out on every call. MakeScript writes a header, then draws one unit at a time until the text
 * reaches the requested size. Half of the draws become sections, four in ten become functions and
 * one in ten becomes a macro. Each unit number is used once, so every label, section and function
 * name it forms is unique. All draws come from one generator in a fixed order, so adding, removing
 * or reordering any Pick, Below or Chance call changes every byte after it.
 */
#include "bench/script_generator.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace {

// Our own generator: the standard distributions may differ between library
// versions, and the script must not.
class OrvikScriptRandom {
public:
    explicit OrvikScriptRandom(std::uint64_t seed) : m_state(seed) {}

    // One xorshift step on the 64-bit state, then a multiply whose high 32 bits are returned. A
    // zero state stays zero under every step, so the seed must not be zero.
    std::uint32_t Next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return static_cast<std::uint32_t>((m_state * 0x2545F4914F6CDD1DULL) >> 32);
    }
    // 0 .. count-1
    std::size_t Below(std::size_t count) { return Next() % count; }
    // Below(100) gives 0..99, so Chance(15) is true for the 15 values 0..14.
    bool Chance(int percent) { return Below(100) < static_cast<std::size_t>(percent); }

    // N is taken from the array type, so a list can grow without any count to update; a list must
    // never be empty, since Below(0) divides by zero.
    template <std::size_t N> std::string_view Pick(const std::string_view (&items)[N])
    {
        return items[Below(N)];
    }

private:
    std::uint64_t m_state;
};

constexpr std::string_view kWords[] = {
    "core",    "runtime", "plugins", "docs",   "samples", "drivers", "fonts",   "themes",
    "locale",  "updater", "service", "shell",  "network", "backup",  "reports", "database",
    "scripts", "tools",   "addons",  "viewer", "import",  "export",  "cache",   "skins",
};
constexpr std::string_view kExtensions[] = {"dll", "exe", "dat", "ini", "txt", "chm", "xml"};
constexpr std::string_view kRootKeys[] = {"HKLM", "HKCU", "HKCR", "SHCTX"};
constexpr std::string_view kUserVars[] = {"$0", "$1", "$2", "$R0", "$R1", "$R2", "$Counter"};
constexpr std::string_view kComments[] = {
    "; keep the previous settings when upgrading",
    "; the service must be stopped before its files are replaced",
    "# older versions wrote this key under the user's hive",
    "; shortcuts go to the folder chosen on the start menu page",
    "; TODO: drop once the 2.x upgrade path is retired",
    "# the uninstaller removes exactly what is written here",
};

class OrvikScriptWriter {
public:
    // Holds a reference to the caller's string, which must outlive the writer.
    explicit OrvikScriptWriter(std::string* out) : m_out(*out) {}

    // Each indent level is four spaces, and every line ends with LF only.
    void Line(int indent, std::string_view text)
    {
        m_out.append(static_cast<std::size_t>(indent) * 4, ' ');
        m_out.append(text);
        m_out.push_back('\n');
    }
    // Parts are appended in order with no separator, so callers supply their own spaces and
    // quotes.
    void Line(int indent, std::initializer_list<std::string_view> parts)
    {
        m_out.append(static_cast<std::size_t>(indent) * 4, ' ');
        for (std::string_view part : parts)
            m_out.append(part);
        m_out.push_back('\n');
    }

private:
    std::string& m_out;
};

// For a script that makensis builds: no File commands (whose files do not
// exist), sections around the inserted macros, and only functions written
// earlier are called.
struct OrvikCompilable {
    // Set once from MakeScript; when false, the script uses File commands and may call any helper
    // number.
    bool on = false;
    // Unit numbers of functions already written, in increasing order; sections pick their Call
    // targets only from these.
    std::vector<std::size_t> functions;
};

void WriteHeader(OrvikScriptWriter& w)
{
    w.Line(0, "; Installer script made up for the large-file benchmark.");
    w.Line(0, "!include \"MUI2.nsh\"");
    w.Line(0, "!include \"LogicLib.nsh\"");
    w.Line(0, "!define PRODUCT_NAME \"Sample Suite\"");
    w.Line(0, "!define PRODUCT_VERSION \"4.2.1\"");
    w.Line(0, "!define BUILD_DIR \"..\\build\\Release\"");
    w.Line(0, "!define REG_ROOT \"Software\\${PRODUCT_NAME}\"");
    w.Line(0, "Name \"${PRODUCT_NAME} ${PRODUCT_VERSION}\"");
    w.Line(0, "OutFile \"setup-${PRODUCT_VERSION}.exe\"");
    w.Line(0, "InstallDir \"$PROGRAMFILES\\${PRODUCT_NAME}\"");
    w.Line(0, "RequestExecutionLevel admin");
    w.Line(0, "Var StartMenuFolder");
    w.Line(0, "Var Counter");
    w.Line(0, "!insertmacro MUI_PAGE_DIRECTORY");
    w.Line(0, "!insertmacro MUI_PAGE_INSTFILES");
    w.Line(0, "!insertmacro MUI_LANGUAGE \"English\"");
    w.Line(0, "");
}

// Labels skip_n and done_n carry the unit number, so they never clash with another section's
// labels.
void WriteSection(OrvikScriptWriter& w, OrvikScriptRandom& random, std::size_t unit,
                  const OrvikCompilable& compilable)
{
    const std::string n = std::to_string(unit);
    const std::string_view word = random.Pick(kWords);
    const std::string module = std::string(word) + n;
    if (random.Chance(15)) {
        w.Line(0, "/*");
        w.Line(0, {"  The ", word, " component ", n, " installs its files and registers them."});
        w.Line(0, "  Removing it leaves the shared runtime in place.");
        w.Line(0, "*/");
    }
    w.Line(0, {"; ----- ", module, " -----"});
    w.Line(0, {"Section \"", word, " component ", n, "\" Sec", n});
    w.Line(1, random.Chance(50) ? "SectionIn 1 2" : "SectionIn 1");
    w.Line(1, {"SetOutPath \"$INSTDIR\\", module, "\""});
    // Between 2 and 6 file lines per section.
    const std::size_t files = 2 + random.Below(5);
    // Both branches draw a word and an extension in the same order, so the compilable script takes
    // the same random draws here as the other one. Braced lists are evaluated left to right, which
    // keeps that order fixed on any compiler.
    for (std::size_t i = 0; i < files; ++i) {
        const std::string index = std::to_string(i);
        if (compilable.on)
            w.Line(1, {"Delete \"$INSTDIR\\", module, "\\", random.Pick(kWords), "_", index, ".",
                       random.Pick(kExtensions), ".old\""});
        else
            w.Line(1, {"File \"${BUILD_DIR}\\", module, "\\bin\\", random.Pick(kWords), "_", index,
                       ".", random.Pick(kExtensions), "\""});
    }
    if (random.Chance(40))
        w.Line(1, random.Pick(kComments));
    // One key is drawn and reused, so the write, the DWORD and the read in this section all name
    // the same root.
    const std::string_view root = random.Pick(kRootKeys);
    w.Line(1, {"WriteRegStr ", root, " \"${REG_ROOT}\\", module, "\" \"Path\" \"$INSTDIR\\", module,
               "\""});
    w.Line(1, {"WriteRegDWORD ", root, " \"${REG_ROOT}\\", module, "\" \"Installed\" ",
               std::to_string(random.Below(256))});
    const std::string_view var = random.Pick(kUserVars);
    w.Line(1, {"ReadRegStr ", var, " ", root, " \"${REG_ROOT}\\", module, "\" \"Version\""});
    w.Line(1, {"StrCmp ", var, " \"\" skip_", n});
    w.Line(2, {"MessageBox MB_YESNO|MB_ICONQUESTION \"Replace ", module, " ", var,
               " in $INSTDIR?$\\r$\\nIts settings are kept.\" IDYES done_", n, " IDNO skip_", n});
    w.Line(0, {"  skip_", n, ":"});
    w.Line(1, {"DetailPrint \"Installed ", module, " into $INSTDIR (", var, ")\""});
    if (random.Chance(60)) {
        w.Line(1, {"${If} $Counter > ", std::to_string(random.Below(10))});
        w.Line(2, "IntOp $Counter $Counter + 1");
        w.Line(1, "${Else}");
        // Drawn in every mode to keep the sequence aligned. It gives 0..unit, and without
        // compilable it may name a unit that is not a function. In compilable mode it is folded
        // onto a written one: helper 7 with three functions picks functions[1].
        const std::size_t helper = random.Below(unit + 1);
        if (!compilable.on)
            w.Line(2, {"Call Helper", std::to_string(helper)});
        else if (!compilable.functions.empty())
            w.Line(2, {"Call Helper",
                       std::to_string(compilable.functions[helper % compilable.functions.size()])});
        else
            w.Line(2, "IntOp $Counter $Counter - 1");
        w.Line(1, "${EndIf}");
    }
    w.Line(0, {"  done_", n, ":"});
    w.Line(1, {"CreateShortCut \"$SMPROGRAMS\\$StartMenuFolder\\", module, ".lnk\" \"$INSTDIR\\",
               module, "\\", word, ".exe\""});
    w.Line(0, "SectionEnd");
    w.Line(0, "");
}

// Functions are always the same in both modes, since they contain no File command and call
// nothing.
void WriteFunction(OrvikScriptWriter& w, OrvikScriptRandom& random, std::size_t unit)
{
    const std::string n = std::to_string(unit);
    w.Line(0, {"; Helper", n, ": the last ", random.Pick(kWords),
               " setting, joined to the one on the stack"});
    w.Line(0, {"Function Helper", n});
    w.Line(1, "Exch $R0");
    w.Line(1, "Push $R1");
    w.Line(1, {"ReadRegStr $R1 HKCU \"${REG_ROOT}\" \"", random.Pick(kWords), "\""});
    w.Line(1, "StrCpy $R2 \"$R0-$R1\" 16");
    w.Line(1, {"WriteINIStr \"$INSTDIR\\${PRODUCT_NAME}.ini\" \"Helper", n, "\" \"",
               random.Pick(kWords), "\" \"$R2\""});
    if (random.Chance(30)) {
        w.Line(1, "!ifdef DEBUG_BUILD");
        w.Line(2, {"DetailPrint \"Helper", n, ": $R2\""});
        w.Line(1, "!endif");
    }
    w.Line(0, {"  loop_", n, ":"});
    w.Line(2, "IntOp $R3 $R3 + 1");
    // The loop bound is drawn from 2..21.
    w.Line(2, {"IntCmp $R3 ", std::to_string(2 + random.Below(20)), " end_", n, " loop_", n,
               " end_", n});
    w.Line(0, {"  end_", n, ":"});
    if (random.Chance(30))
        w.Line(1, random.Pick(kComments));
    w.Line(1, "Pop $R1");
    w.Line(1, "Exch $R0");
    w.Line(0, "FunctionEnd");
    w.Line(0, "");
}

void WriteMacro(OrvikScriptWriter& w, OrvikScriptRandom& random, std::size_t unit,
                const OrvikCompilable& compilable)
{
    const std::string n = std::to_string(unit);
    w.Line(0, {"!macro InstallData", n, " NAME TARGET"});
    w.Line(1, "SetOutPath \"${TARGET}\"");
    if (compilable.on)
        w.Line(1, "Delete \"${TARGET}\\${NAME}.old\"");
    else
        w.Line(1, "File \"/oname=${NAME}.dat\" \"data\\${NAME}.dat\"");
    w.Line(1, "WriteINIStr \"$INSTDIR\\settings.ini\" \"${NAME}\" \"Target\" \"${TARGET}\"");
    w.Line(0, "!macroend");
    const std::string_view word = random.Pick(kWords);
    // In compilable mode the insertion is wrapped in a hidden section named -dataN, since the
    // macro holds instructions that must sit inside a section.
    if (compilable.on) {
        w.Line(0, {"Section \"-data", n, "\""});
        w.Line(1, {"!insertmacro InstallData", n, " \"", word, "\" \"$INSTDIR\\", word, "\""});
        w.Line(0, "SectionEnd");
    } else {
        w.Line(0, {"!insertmacro InstallData", n, " \"", word, "\" \"$INSTDIR\\", word, "\""});
    }
    w.Line(0, "");
}

std::string MakeScript(std::size_t min_bytes, bool compilable)
{
    std::string script;
    // The extra 4096 bytes cover the overshoot of the last unit, so the string rarely reallocates.
    script.reserve(min_bytes + 4096);
    OrvikScriptWriter writer(&script);
    OrvikScriptRandom random(0x4F52564B4C554DULL);
    OrvikCompilable state;
    state.on = compilable;
    WriteHeader(writer);
    // The size is checked only between units, so the result is at least min_bytes and exceeds it
    // by at most one unit.
    for (std::size_t unit = 0; script.size() < min_bytes; ++unit) {
        const std::size_t kind = random.Below(10);
        if (kind < 5) {
            WriteSection(writer, random, unit, state);
        } else if (kind < 9) {
            WriteFunction(writer, random, unit);
            // Recorded after the function is written, so only later sections can call it.
            state.functions.push_back(unit);
        } else {
            WriteMacro(writer, random, unit, state);
        }
    }
    return script;
}

} // namespace

// Uses File commands for files that do not exist, so makensis cannot build this script.
std::string MakeLargeNsisScript(std::size_t min_bytes)
{
    return MakeScript(min_bytes, false);
}

std::string MakeCompilableNsisScript(std::size_t min_bytes)
{
    return MakeScript(min_bytes, true);
}
