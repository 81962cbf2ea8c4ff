// What the Function/Section outline costs, against the same program with the
// Design Plate's About page selected as the floor, all in the real event loop
// (idle passes, timers and the paints that follow them):
// - opening a 20 MB script: the About page's cost of opening it until it is
//   painted, against the View page's until its outline is complete, and the
//   longest stop of the event loop meanwhile; also with every processor kept
//   busy by other work; and the NSIS lexer's own single pass over the text,
//   which the outline cannot do without;
// - one keystroke that changes the nesting of the whole script (the first
//   "SectionEnd" deleted): the longest stop of the event loop after it;
// - Replace All of every "$INSTDIR" (about 130,000 of them);
// - the function wizard of Call and StrCmp, whose rows offer the script's
//   functions and labels, against DetailPrint's, opened by a double click in
//   the functions list;
// - the CPU taken while idle, a keystroke in 100,000 lines, and the outline's
//   cost per MB at three sizes.
//
// Built by `make bench`; run with `cmake --build build/bench --target
// run_bench_outline` (it needs a display, so it runs under xvfb-run). Without
// arguments the binary writes the scripts and runs itself once per
// measurement, so each child starts the program fresh. It never fails on a
// slow result, it only reports.
#include "app/frame.h"
#include "bench/bench_support.h"
#include "bench/script_generator.h"
#include "designplate/design_plate.h"
#include "designplate/function_list.h"
#include "designplate/function_wizard.h"
#include "designplate/tree_panel.h"
#include "editor/doc_manager.h"
#include "editor/text_edit_ctrl.h"

#include "app/find_dialog.h"

#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr std::size_t kLargeBytes = 20 * 1024 * 1024;
// The smaller sizes of the growth check.
constexpr std::size_t kGrowthBytes[] = {5 * 1024 * 1024, 10 * 1024 * 1024};
constexpr int kKeystrokeLines = 100000;
// Pairs of children, About then View, taken in turns so both see the same
// load on the machine.
constexpr int kRuns = 3;
constexpr int kWarmUpKeystrokes = 3;
constexpr int kKeystrokes = 30;
constexpr int kBetweenKeystrokesMs = 30;
constexpr int kIdleMs = 3000;
constexpr int kSettleMs = 500;
constexpr int kAfterKeystrokeMs = 2000;
constexpr int kWizardRuns = 3;
constexpr int kAfterWizardMs = 1000;
constexpr int kChildTimeoutMs = 15 * 60 * 1000;
constexpr double kOutlineGoal = 2.0;
constexpr double kGapGoalMs = 50;
constexpr double kRenestGoal = 5.0;
constexpr double kWizardGoal = 2.0;
constexpr double kKeystrokeGoal = 2.0;

enum { kAboutPage = 0, kFunctionsPage = 1, kViewPage = 2 };

const char* const kWizardCommands[] = {"DetailPrint", "Call", "StrCmp"};

OrvikSectionTree* TreeOf(OrvikTextEditCtrl* editor)
{
    return dynamic_cast<OrvikSectionTree*>(editor->GetSectionTree());
}

bool OutlineComplete(OrvikTextEditCtrl* editor)
{
    return TreeOf(editor) && !TreeOf(editor)->HasPendingWork();
}

// Every processor kept busy while it lives, as other work on the machine
// would.
class OrvikLoad {
public:
    OrvikLoad()
    {
        const unsigned count = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!m_stop)
                    spin = spin + 1;
            });
    }
    ~OrvikLoad()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    OrvikLoad(const OrvikLoad&) = delete;
    OrvikLoad& operator=(const OrvikLoad&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// The program started with the plate on `page`, `script` opened in it as from
// the file menu, until the window has painted the script: prints what that
// took, wall time and this thread's CPU.
struct OrvikOpenedScript {
    wxDocument* doc = nullptr;
    OrvikTextEditCtrl* editor = nullptr;
    OrvikClock::time_point start;
    double cpu_start = 0;
};

std::optional<OrvikOpenedScript> StartAndOpen(const std::string& script, int page,
                                              const std::string& xdg_root)
{
    const std::string settings = "[DesignPlate]\nDisplay=1\nPage=" + std::to_string(page) + "\n";
    if (!UseFreshXdgFolders(xdg_root, settings)) {
        Fail("cannot make the XDG folders under " + xdg_root);
        return std::nullopt;
    }
    auto* app = static_cast<OrvikBenchApp*>(wxTheApp);
    if (!app->StartUp()) {
        Fail("the program did not start");
        return std::nullopt;
    }
    RunEventLoop(300);
    if (GetMainFrame()->GetDesignPlate()->GetSelection() != page) {
        Fail("the plate did not start on page " + std::to_string(page));
        return std::nullopt;
    }

    OrvikOpenedScript opened;
    opened.start = OrvikClock::now();
    opened.cpu_start = ThreadCpuMilliseconds();
    opened.doc = GetDocManager()->CreateDocument(script, wxDOC_SILENT);
    opened.editor = EditorOf(opened.doc);
    if (!opened.doc || !opened.editor) {
        Fail("the document did not open");
        return std::nullopt;
    }
    // The handler stays bound after this returns: it holds its flag.
    const auto painted = std::make_shared<bool>(false);
    opened.editor->Bind(wxEVT_PAINT, [painted](wxPaintEvent& event) {
        *painted = true;
        event.Skip();
    });
    RunEventLoop(5, [painted] { return !*painted; });
    PrintOpenTimes(opened.start, opened.cpu_start);
    return opened;
}

// With the View page, runs the real event loop until the outline is
// complete and prints what the opening cost until then, with the longest stop
// of the loop since the paint.
bool CompleteOutline(const OrvikOpenedScript& opened, int page)
{
    if (page != kViewPage)
        return true;
    OrvikGapMeter gaps;
    gaps.Begin();
    const auto deadline = OrvikClock::now() + std::chrono::milliseconds(kChildTimeoutMs / 2);
    RunEventLoop(5,
                 [&] { return !OutlineComplete(opened.editor) && OrvikClock::now() < deadline; });
    const double gap = gaps.Finish();
    if (!OutlineComplete(opened.editor))
        return Fail("the outline was not done in time") == 0;
    std::printf("outline_ms %.1f\n", MillisecondsSince(opened.start));
    std::printf("outline_cpu_ms %.1f\n", ThreadCpuMilliseconds() - opened.cpu_start);
    std::printf("outline_gap_ms %.1f\n", gap);
    std::printf("outline_items %zu\n", TreeOf(opened.editor)->GetRows().size());
    std::fflush(stdout);
    return true;
}

// The CPU the program takes while nobody does anything, the editor focused
// and its caret blinking, in ms per second.
void MeasureIdle(OrvikTextEditCtrl* editor)
{
    editor->SetFocus();
    RunEventLoop(300);
    const auto start = OrvikClock::now();
    const double cpu_start = ThreadCpuMilliseconds();
    RunEventLoop(kIdleMs);
    std::printf("idle_cpu_ms_per_s %.2f\n",
                (ThreadCpuMilliseconds() - cpu_start) * 1000.0 / MillisecondsSince(start));
    std::fflush(stdout);
}

// Deletes the text of the first "SectionEnd" with one real keystroke, the
// word selected: every block after it now nests in the first section. The
// longest stop of the event loop from the keystroke until the outline has
// followed, and a while after.
bool MeasureRenesting(const OrvikOpenedScript& opened)
{
    OrvikTextEditCtrl* editor = opened.editor;
    editor->SetFocus();
    RunEventLoop(kSettleMs);
    const int end = editor->FindText(0, editor->GetLength(), "SectionEnd", wxSTC_FIND_MATCHCASE);
    if (end < 0 || !editor->HasFocus())
        return Fail("no SectionEnd to delete, or the editor has no keyboard") == 0;
    editor->SetSelection(end, end + 10);
    OrvikGapMeter gaps;
    gaps.Begin();
    const auto key = OrvikClock::now();
    wxUIActionSimulator().Char(WXK_DELETE);
    bool deleted = false;
    RunEventLoop(5, [&] {
        deleted = deleted || editor->GetTextRange(end, end + 10) != "SectionEnd";
        const bool outline = !TreeOf(editor) || OutlineComplete(editor);
        return !(deleted && outline && MillisecondsSince(key) > kAfterKeystrokeMs) &&
               MillisecondsSince(key) < kChildTimeoutMs / 2;
    });
    std::printf("renest_gap_ms %.1f\n", gaps.Finish());
    std::fflush(stdout);
    return deleted || Fail("the keystroke deleted nothing") == 0;
}

// The NSIS lexer alone, once over the whole text with the About page, its
// change notifications to the program left out as the outline leaves them
// out: the part of the outline's cost that is the lexer's own, since the
// outline needs every line's fold level from it at least once.
void MeasureLexerPass(const OrvikOpenedScript& opened)
{
    OrvikTextEditCtrl* editor = opened.editor;
    RunEventLoop(kSettleMs);
    const int mask = editor->GetModEventMask();
    editor->SetModEventMask(
        mask & ~(wxSTC_MOD_CHANGEFOLD | wxSTC_MOD_CHANGEMARKER | wxSTC_MOD_CHANGESTYLE));
    const double cpu_start = ThreadCpuMilliseconds();
    editor->Colourise(0, -1);
    const double cpu = ThreadCpuMilliseconds() - cpu_start;
    editor->SetModEventMask(mask);
    std::printf("lexer_cpu_ms %.1f\n", cpu);
    std::fflush(stdout);
}

// Replaces every "$INSTDIR" as the Replace dialog's Replace All does; the CPU
// it takes until the outline has followed.
void MeasureReplaceAll(const OrvikOpenedScript& opened)
{
    OrvikTextEditCtrl* editor = opened.editor;
    RunEventLoop(kSettleMs);
    const double cpu_start = ThreadCpuMilliseconds();
    const int before = editor->GetLength();
    const auto start = OrvikClock::now();
    ReplaceAllInEditor(editor, "$INSTDIR", "$OUTDIR", wxFR_DOWN | wxFR_MATCHCASE);
    RunEventLoop(5, [&] {
        return (TreeOf(editor) && !OutlineComplete(editor)) || MillisecondsSince(start) < kSettleMs;
    });
    std::printf("replace_cpu_ms %.1f\n", ThreadCpuMilliseconds() - cpu_start);
    std::printf("replace_hits %.0f\n", (before - editor->GetLength()) / 1.0);
    std::fflush(stdout);
}

// Notes when the function wizard comes up and closes it again.
class OrvikWizardWatch : public wxModalDialogHook {
public:
    OrvikWizardWatch() { Register(); }
    ~OrvikWizardWatch() override { Unregister(); }

    std::optional<OrvikClock::time_point> shown;
    double cpu_at_shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (!dynamic_cast<OrvikFunctionWizard*>(dialog))
            return wxID_NONE;
        shown = OrvikClock::now();
        cpu_at_shown = ThreadCpuMilliseconds();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// Opens the wizards by double clicks in the functions list, the caret in a
// function half way down the script: the time until each shows.
bool MeasureWizards(const OrvikOpenedScript& opened)
{
    OrvikTextEditCtrl* editor = opened.editor;
    const int middle = editor->GetLength() / 2;
    const int function = editor->FindText(middle, editor->GetLength(), "\nFunction ", 0);
    if (function < 0)
        return Fail("no function half way down") == 0;
    editor->GotoLine(editor->LineFromPosition(function) + 3);
    RunEventLoop(kSettleMs);
    OrvikFunctionList* list = GetMainFrame()->GetDesignPlate()->GetFunctionList();
    OrvikWizardWatch watch;
    wxUIActionSimulator pointer;
    for (int run = 0; run < kWizardRuns; ++run) {
        for (const char* command : kWizardCommands) {
            const long item = list->FindItem(-1, command);
            if (item < 0)
                return Fail(std::string("no item for ") + command) == 0;
            list->EnsureVisible(item);
            RunEventLoop(200);
            wxRect rect;
            list->GetItemRect(item, rect);
            pointer.MouseMove(list->ClientToScreen(rect.GetPosition() + wxPoint(20, 5)));
            RunEventLoop(100);
            watch.shown.reset();
            const auto start = OrvikClock::now();
            const double cpu_start = ThreadCpuMilliseconds();
            pointer.MouseDblClick();
            RunEventLoop(5, [&] { return !watch.shown && MillisecondsSince(start) < 120000; });
            if (!watch.shown)
                return Fail(std::string("the wizard of ") + command + " did not come") == 0;
            const double ms =
                std::chrono::duration<double, std::milli>(*watch.shown - start).count();
            std::printf("wizard_ms_%s %.1f\n", command, ms);
            std::printf("wizard_cpu_ms_%s %.1f\n", command, watch.cpu_at_shown - cpu_start);
            std::fflush(stdout);
            // GTK takes a press within twice the double-click time of the
            // last double click's first press, at the same spot, for a
            // triple click: the next double click would not be one.
            RunEventLoop(kAfterWizardMs);
        }
    }
    return true;
}

// One measurement in a program of its own: "open" (and "loaded", with every
// processor busy) opens the script and waits for the outline; "renest",
// "replace" and "wizard" go on as their names say; "keys" types.
int RunChildMode(char* program_name, const std::string& mode, const std::string& script, int page,
                 const std::string& xdg_root)
{
    OrvikWxSession session(new OrvikBenchApp, program_name);
    if (!session.Started())
        return Fail("cannot start wx (no display?)");
    std::optional<OrvikLoad> load;
    if (mode == "loaded")
        load.emplace();
    const std::optional<OrvikOpenedScript> opened = StartAndOpen(script, page, xdg_root);
    if (!opened || !CompleteOutline(*opened, page))
        return 1;
    load.reset();
    bool done = true;
    if (mode == "renest")
        done = MeasureRenesting(*opened);
    else if (mode == "replace")
        MeasureReplaceAll(*opened);
    else if (mode == "lexer")
        MeasureLexerPass(*opened);
    else if (mode == "wizard")
        done = MeasureWizards(*opened);
    else if (mode == "keys")
        MeasureKeystrokes(opened->editor, kWarmUpKeystrokes, kKeystrokes, kBetweenKeystrokesMs);
    if (mode == "open" || mode == "keys")
        MeasureIdle(opened->editor);
    CloseDocumentAndFrame(opened->doc);
    return done ? 0 : 1;
}

// --- The parent ------------------------------------------------------------------

// The generated script cut after the blank line that ends the unit holding
// line `lines`, so that every block it opens is closed.
std::string ScriptOfLines(int lines)
{
    const std::string script = MakeLargeNsisScript(static_cast<std::size_t>(lines) * 60);
    std::size_t pos = 0;
    for (int line = 0; line < lines && pos != std::string::npos; ++line)
        pos = script.find('\n', pos + 1);
    const std::size_t unit_end = pos == std::string::npos ? pos : script.find("\n\n", pos);
    return unit_end == std::string::npos ? script : script.substr(0, unit_end + 2);
}

class OrvikParent {
public:
    OrvikParent(std::string self, std::string folder)
        : m_self(std::move(self)), m_folder(std::move(folder))
    {
    }

    // One child of `mode` on `script` with the plate on `page`.
    std::optional<OrvikChildValues> Run(const char* mode, const std::string& script, int page)
    {
        const std::string xdg_root = m_folder + "/xdg" + std::to_string(m_children++);
        ::mkdir(xdg_root.c_str(), 0700);
        return RunChild({m_self, mode, script, std::to_string(page), xdg_root}, kChildTimeoutMs);
    }

    // Children in turns, About then View, `runs` times.
    bool RunPairs(const char* mode, const std::string& script, OrvikChildValues* about,
                  OrvikChildValues* view, int runs = kRuns)
    {
        for (int run = 0; run < runs; ++run) {
            const std::optional<OrvikChildValues> a = Run(mode, script, kAboutPage);
            const std::optional<OrvikChildValues> v = Run(mode, script, kViewPage);
            if (!a || !v)
                return false;
            about->insert(a->begin(), a->end());
            view->insert(v->begin(), v->end());
        }
        return true;
    }

    std::optional<std::string> Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_folder + "/" + name;
        if (!WriteWholeFile(path, text))
            return std::nullopt;
        std::printf("%s: %.1f MB, %ld lines\n", name.c_str(),
                    Megabytes(static_cast<double>(text.size()) / 1024.0),
                    static_cast<long>(std::count(text.begin(), text.end(), '\n')));
        std::fflush(stdout);
        return path;
    }

private:
    std::string m_self;
    std::string m_folder;
    int m_children = 0;
};

// "lowest .. highest (median)" of a key's values.
std::string Spread(const OrvikChildValues& values, const std::string& key)
{
    const std::vector<double> all = ValuesOf(values, key);
    if (all.empty())
        return "-";
    char text[96];
    std::snprintf(text, sizeof text, "%.0f .. %.0f (median %.0f)", all.front(), all.back(),
                  Median(all));
    return text;
}

// The outline of 20 MB against the About page's opening, quiet or loaded.
void ReportOpening(const char* title, const OrvikChildValues& about, const OrvikChildValues& view)
{
    const double about_ms = Median(ValuesOf(about, "open_ms"));
    const double about_cpu = Median(ValuesOf(about, "open_cpu_ms"));
    const double view_ms = Median(ValuesOf(view, "outline_ms"));
    const double view_cpu = Median(ValuesOf(view, "outline_cpu_ms"));
    std::printf("\n%s\n", title);
    std::printf("  About page, open until painted: %s ms wall, %s ms CPU\n",
                Spread(about, "open_ms").c_str(), Spread(about, "open_cpu_ms").c_str());
    std::printf("  View page, open until the outline is complete: %s ms wall, %s ms CPU, "
                "%.0f rows\n",
                Spread(view, "outline_ms").c_str(), Spread(view, "outline_cpu_ms").c_str(),
                Lowest(view, "outline_items"));
    std::printf("  ratio of the medians: CPU %.2f, wall %.2f (goal <= %.1f)\n",
                view_cpu / about_cpu, view_ms / about_ms, kOutlineGoal);
    std::printf("  longest stop of the event loop while the outline filled: %s ms (goal <= %.0f)\n",
                Spread(view, "outline_gap_ms").c_str(), kGapGoalMs);
}

int RunParent()
{
    const std::optional<std::string> self = SelfPath();
    if (!self)
        return Fail("cannot find this program");
    const std::optional<std::string> temp_path = MakeTempFolder();
    if (!temp_path)
        return Fail("cannot make a temporary folder");
    const OrvikTempFolder temp(*temp_path);
    OrvikParent parent(*self, temp.Path());

    const std::optional<std::string> large =
        parent.Write("large.nsi", MakeLargeNsisScript(kLargeBytes));
    const std::optional<std::string> typed =
        parent.Write("typed.nsi", ScriptOfLines(kKeystrokeLines));
    if (!large || !typed)
        return Fail("cannot write the scripts");
    if (!RunChild({*self, "warmup"}, kChildTimeoutMs))
        return 1;

    OrvikChildValues open_about;
    OrvikChildValues open_view;
    if (!parent.RunPairs("open", *large, &open_about, &open_view))
        return 1;
    ReportOpening("20 MB opened:", open_about, open_view);
    std::printf("  idle CPU afterwards: About %.2f ms/s, View %.2f ms/s (goal: View ~ About)\n",
                Lowest(open_about, "idle_cpu_ms_per_s"), Lowest(open_view, "idle_cpu_ms_per_s"));

    // How much of that is the lexer's own single pass over the text.
    OrvikChildValues lexer;
    for (int run = 0; run < kRuns; ++run) {
        const std::optional<OrvikChildValues> values = parent.Run("lexer", *large, kAboutPage);
        if (!values)
            return 1;
        lexer.insert(values->begin(), values->end());
    }
    const double lexer_floor =
        Median(ValuesOf(open_about, "open_cpu_ms")) + Median(ValuesOf(lexer, "lexer_cpu_ms"));
    std::printf("  the NSIS lexer once over the whole text: %s ms CPU; the About page's open and "
                "that pass: %.0f ms; the View page's outline against it: CPU %.2f\n",
                Spread(lexer, "lexer_cpu_ms").c_str(), lexer_floor,
                Median(ValuesOf(open_view, "outline_cpu_ms")) / lexer_floor);

    OrvikChildValues loaded_about;
    OrvikChildValues loaded_view;
    if (!parent.RunPairs("loaded", *large, &loaded_about, &loaded_view, 2))
        return 1;
    ReportOpening("20 MB opened with every processor busy:", loaded_about, loaded_view);

    OrvikChildValues renest_about;
    OrvikChildValues renest_view;
    if (!parent.RunPairs("renest", *large, &renest_about, &renest_view))
        return 1;
    const double about_stop = Median(ValuesOf(renest_about, "renest_gap_ms"));
    const double view_stop = Median(ValuesOf(renest_view, "renest_gap_ms"));
    std::printf("\none keystroke re-nesting 20 MB, longest stop of the event loop: About %s ms, "
                "View %s ms, ratio of the medians %.2f (goal <= %.1f)\n",
                Spread(renest_about, "renest_gap_ms").c_str(),
                Spread(renest_view, "renest_gap_ms").c_str(), view_stop / about_stop, kRenestGoal);

    OrvikChildValues replace_about;
    OrvikChildValues replace_view;
    if (!parent.RunPairs("replace", *large, &replace_about, &replace_view, 2))
        return 1;
    std::printf("Replace All of %.0f \"$INSTDIR\" in 20 MB, CPU until the outline follows: "
                "About %s ms, View %s ms\n",
                Lowest(replace_view, "replace_hits"),
                Spread(replace_about, "replace_cpu_ms").c_str(),
                Spread(replace_view, "replace_cpu_ms").c_str());

    // The wizards from the Functions page, where the list is.
    const std::optional<OrvikChildValues> wizards = parent.Run("wizard", *large, kFunctionsPage);
    if (!wizards)
        return 1;
    const double detail = Median(ValuesOf(*wizards, "wizard_ms_DetailPrint"));
    std::printf("\nwizard opened by a double click, 20 MB, caret in a function: DetailPrint %s ms",
                Spread(*wizards, "wizard_ms_DetailPrint").c_str());
    for (const char* command : {"Call", "StrCmp"}) {
        const std::string key = std::string("wizard_ms_") + command;
        std::printf(", %s %s ms (ratio %.2f)", command, Spread(*wizards, key).c_str(),
                    Median(ValuesOf(*wizards, key)) / detail);
    }
    std::printf(" (goal <= %.1f)\n", kWizardGoal);

    OrvikChildValues keys_about;
    OrvikChildValues keys_view;
    if (!parent.RunPairs("keys", *typed, &keys_about, &keys_view))
        return 1;
    std::printf("idle CPU, %d lines: About %.2f ms/s, View %.2f ms/s\n", kKeystrokeLines,
                Lowest(keys_about, "idle_cpu_ms_per_s"), Lowest(keys_view, "idle_cpu_ms_per_s"));
    const std::vector<double> about_keys = ValuesOf(keys_about, "keystroke_ms");
    const std::vector<double> view_keys = ValuesOf(keys_view, "keystroke_ms");
    std::printf("keystroke, %d lines: About median %.2f ms (slowest %.2f), View median %.2f ms "
                "(slowest %.2f), ratio %.2f (goal <= %.1f)\n",
                kKeystrokeLines, Median(about_keys), about_keys.empty() ? 0.0 : about_keys.back(),
                Median(view_keys), view_keys.empty() ? 0.0 : view_keys.back(),
                Median(view_keys) / Median(about_keys), kKeystrokeGoal);

    // Growth: the outline's whole cost per MB at three sizes.
    std::printf("growth, View page (open until the outline is complete, CPU per MB):\n");
    std::vector<std::pair<double, double>> per_mb;
    for (std::size_t bytes : kGrowthBytes) {
        const std::string name = "growth" + std::to_string(bytes >> 20) + ".nsi";
        const std::optional<std::string> path = parent.Write(name, MakeLargeNsisScript(bytes));
        if (!path)
            return Fail("cannot write " + name);
        OrvikChildValues values;
        for (int run = 0; run < kRuns; ++run) {
            const std::optional<OrvikChildValues> v = parent.Run("open", *path, kViewPage);
            if (!v)
                return 1;
            values.insert(v->begin(), v->end());
        }
        per_mb.emplace_back(static_cast<double>(bytes >> 20),
                            Median(ValuesOf(values, "outline_cpu_ms")));
    }
    per_mb.emplace_back(20.0, Median(ValuesOf(open_view, "outline_cpu_ms")));
    for (const auto& [mb, ms] : per_mb)
        std::printf("  %2.0f MB: %.0f ms, %.1f ms per MB\n", mb, ms, ms / mb);
    std::printf("  per-MB cost at 20 MB / at 5 MB: %.2f (goal ~1: linear)\n",
                (per_mb.back().second / per_mb.back().first) /
                    (per_mb.front().second / per_mb.front().first));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "warmup" && argc == 2)
        return RunWarmUp(argv[0]);
    if (argc == 5 && (mode == "open" || mode == "loaded" || mode == "renest" || mode == "replace" ||
                      mode == "lexer" || mode == "wizard" || mode == "keys"))
        return RunChildMode(argv[0], mode, argv[2], std::atoi(argv[3]), argv[4]);
    if (argc == 1)
        return RunParent();
    std::fprintf(stderr,
                 "usage: %s [warmup | open|loaded|renest|replace|lexer|wizard|keys SCRIPT PAGE "
                 "XDG_ROOT]\n",
                 argv[0]);
    return 2;
}
