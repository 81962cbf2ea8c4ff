// The install wizard with a large folder, through its real windows: a folder
// of 20,000 files added through the Add Files dialog and its folder dialog,
// then Next to the options page, which offers every installed file as the
// application executable; the Create Shortcut dialog opened, which offers
// them all as targets; and 5,000 rows removed on the components page, then
// the rest. The same steps with a folder of one file are the floor: what the
// windows cost whatever the folder holds. A folder of 5,000 files shows how
// the cost grows. Figures are the CPU time of the whole process.
//
// Built by `make bench`; run with `cmake --build build/bench --target
// run_bench_wizard` (it needs a display, so it runs under xvfb-run). Without
// arguments the binary writes the folders and runs itself once per
// measurement, so that each child starts the program fresh. It never fails on
// a slow result, it only reports.
#include "app/frame.h"
#include "bench/bench_support.h"
#include "common/command_ids.h"
#include "wizard/install_wizard.h"
#include "wizard/wizard_dialogs.h"
#include "wizard/wizard_pages.h"

#include <gtk/gtk.h>
#include <wx/dirdlg.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr std::size_t kFolderSizes[] = {1, 5000, 20000};
constexpr std::size_t kFilesPerSubfolder = 1000;
constexpr std::size_t kRemovedFirst = 5000;
constexpr int kRuns = 3;
constexpr int kChildTimeoutMs = 15 * 60 * 1000;
constexpr double kAddGoalMs = 2000;
constexpr double kDialogGoalMs = 1000;

// The dialogs of the run in the order the program shows them: each step is
// given the dialog and returns its answer, or wxID_NONE to let it show for
// real (having queued what to do inside its modal loop).
class OrvikBenchDialogs : public wxModalDialogHook {
public:
    using Step = std::function<int(wxDialog*)>;

    OrvikBenchDialogs() { Register(); }
    ~OrvikBenchDialogs() override { Unregister(); }

    void Then(Step step) { m_steps.push_back(std::move(step)); }
    bool Failed() const { return m_failed; }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (m_steps.empty()) {
            std::fprintf(stderr, "unexpected dialog \"%s\"\n",
                         dialog->GetTitle().utf8_str().data());
            m_failed = true;
            return wxID_CANCEL;
        }
        const Step step = std::move(m_steps.front());
        m_steps.pop_front();
        return step(dialog);
    }
    void Exit(wxDialog*) override {}

private:
    std::deque<Step> m_steps;
    bool m_failed = false;
};

void Press(wxWindow* parent, wxWindowID id)
{
    wxWindow* button = parent->FindWindow(id);
    if (!button)
        return;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// What the event loop does before the next input: pending events, the
// repaint, one idle pass.
void Settle(wxWindow* window)
{
    wxTheApp->ProcessPendingEvents();
    window->Update();
    wxTheApp->ProcessIdle();
}

void Print(const char* key, double value)
{
    std::printf("%s %.1f\n", key, value);
    std::fflush(stdout);
}

// The folder dialog, shown for real, is pointed at the folder from its parent
// (listing the folder itself would measure GTK's file list) and accepted.
int ChooseFolder(wxDialog* dialog, const std::string& folder)
{
    dialog->CallAfter([dialog, folder] {
        auto* chooser = GTK_FILE_CHOOSER(dialog->GetHandle());
        gtk_file_chooser_set_current_folder(chooser,
                                            std::filesystem::path(folder).parent_path().c_str());
        const auto start = OrvikClock::now();
        for (;;) {
            gtk_file_chooser_select_filename(chooser, folder.c_str());
            gchar* chosen = gtk_file_chooser_get_filename(chooser);
            const bool there = chosen && folder == chosen;
            g_free(chosen);
            if (there || MillisecondsSince(start) > 20000)
                break;
            PumpEvents(20);
        }
        gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), GTK_RESPONSE_ACCEPT);
    });
    return wxID_NONE;
}

void SelectRows(wxListCtrl* list, long count)
{
    for (long row = 0; row < count; ++row)
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// The steps inside the wizard's modal loop; false when one did not go as
// planned.
bool DriveSteps(OrvikInstallWizard* wizard, OrvikBenchDialogs& dialogs, const std::string& folder,
                std::size_t files)
{
    Settle(wizard);
    Press(wizard, wxID_FORWARD);
    Press(wizard, wxID_FORWARD);
    OrvikWizardComponentsPage* components = wizard->GetComponentsPage();
    if (wizard->GetCurrentPage() != components)
        return Fail("the components page was not reached") == 0;
    Settle(wizard);

    dialogs.Then([](wxDialog* dialog) {
        dialog->CallAfter([dialog] { Press(dialog, OrvikAddFilesDialog::ID_SELECT_DIRECTORY); });
        return int(wxID_NONE);
    });
    dialogs.Then([folder](wxDialog* dialog) { return ChooseFolder(dialog, folder); });
    double cpu = ProcessCpuMilliseconds();
    Press(components, ID_WIZARD_ADD_FILES);
    Settle(wizard);
    const double added = ProcessCpuMilliseconds();
    Print("add_cpu_ms", added - cpu);
    if (static_cast<std::size_t>(components->m_fileList->GetItemCount()) != files)
        return Fail("the folder's files were not all added") == 0;
    Press(wizard, wxID_FORWARD);
    Settle(wizard);
    const double next = ProcessCpuMilliseconds();
    Print("next_cpu_ms", next - added);
    Print("add_and_next_cpu_ms", next - cpu);
    if (wizard->GetCurrentPage() != wizard->GetOptionsPage())
        return Fail("the options page was not reached") == 0;

    Press(wizard, wxID_FORWARD);
    Settle(wizard);
    dialogs.Then([&cpu](wxDialog* dialog) {
        dialog->CallAfter([dialog, &cpu] {
            Settle(dialog);
            Print("shortcut_dialog_cpu_ms", ProcessCpuMilliseconds() - cpu);
            dialog->EndModal(wxID_CANCEL);
        });
        return int(wxID_NONE);
    });
    cpu = ProcessCpuMilliseconds();
    Press(wizard->GetShortcutsPage(), ID_WIZARD_ADD_SHORTCUT);
    Settle(wizard);
    Print("shortcut_dialog_closed_cpu_ms", ProcessCpuMilliseconds() - cpu);

    Press(wizard, wxID_BACKWARD);
    Press(wizard, wxID_BACKWARD);
    Settle(wizard);
    wxListCtrl* list = components->m_fileList;
    const long first = static_cast<long>(std::min(files, kRemovedFirst));
    SelectRows(list, first);
    Settle(wizard);
    dialogs.Then([](wxDialog*) { return int(wxID_YES); });
    cpu = ProcessCpuMilliseconds();
    Press(components, ID_WIZARD_REMOVE_FILES);
    Settle(wizard);
    Print("remove_first_cpu_ms", ProcessCpuMilliseconds() - cpu);
    const long rest = list->GetItemCount();
    if (rest > 0) {
        list->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        dialogs.Then([](wxDialog*) { return int(wxID_YES); });
        cpu = ProcessCpuMilliseconds();
        Press(components, ID_WIZARD_REMOVE_FILES);
        Settle(wizard);
        Print("remove_rest_cpu_ms", ProcessCpuMilliseconds() - cpu);
    } else {
        Print("remove_rest_cpu_ms", 0);
    }
    Print("rows_left", list->GetItemCount());
    return true;
}

int RunChildMode(char* program_name, const std::string& folder, std::size_t files,
                 const std::string& xdg_root)
{
    OrvikWxSession session(new OrvikBenchApp, program_name);
    if (!session.Started())
        return Fail("cannot start wx (no display?)");
    if (!UseFreshXdgFolders(xdg_root))
        return Fail("cannot make the XDG folders under " + xdg_root);
    auto* app = static_cast<OrvikBenchApp*>(wxTheApp);
    if (!app->StartUp())
        return Fail("the program did not start");
    PumpEvents(300);

    OrvikBenchDialogs dialogs;
    bool driven = false;
    dialogs.Then([&](wxDialog* dialog) {
        auto* wizard = dynamic_cast<OrvikInstallWizard*>(dialog);
        if (!wizard)
            return int(wxID_CANCEL);
        wizard->CallAfter([&, wizard] {
            driven = DriveSteps(wizard, dialogs, folder, files);
            Press(wizard, wxID_CANCEL);
        });
        return int(wxID_NONE);
    });
    wxCommandEvent command(wxEVT_MENU, ID_NEW_SCRIPT_WIZARD);
    GetMainFrame()->ProcessWindowEvent(command);
    PumpEvents(100);
    if (!driven || dialogs.Failed())
        return Fail("the wizard run did not go as planned");
    if (OrvikFrame* frame = GetMainFrame()) {
        frame->Close(true);
        for (int i = 0; i < 200 && GetMainFrame(); ++i)
            PumpEvents(10);
    }
    return 0;
}

// --- The parent ------------------------------------------------------------------

// `files` files in sub-folders of a thousand, a few of them executables.
std::optional<std::string> WriteFolder(const std::string& root, std::size_t files)
{
    const std::string folder = root + "/payload" + std::to_string(files);
    for (std::size_t i = 0; i < files; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/part%02zu/file%05zu.%s", i / kFilesPerSubfolder, i,
                      i % 997 == 0 ? "exe" : "dat");
        const std::string path = folder + name;
        if (i % kFilesPerSubfolder == 0)
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (!WriteWholeFile(path, "x"))
            return std::nullopt;
    }
    return folder;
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
    if (!RunChild({*self, "warmup"}, kChildTimeoutMs))
        return 1;

    std::vector<std::string> folders;
    for (std::size_t files : kFolderSizes) {
        const std::optional<std::string> folder = WriteFolder(temp.Path(), files);
        if (!folder)
            return Fail("cannot write the folder of " + std::to_string(files) + " files");
        folders.push_back(*folder);
    }
    // Runs in turns, each size once per round, so all see the same load.
    std::vector<OrvikChildValues> values(folders.size());
    int children = 0;
    for (int run = 0; run < kRuns; ++run) {
        for (std::size_t i = 0; i < folders.size(); ++i) {
            const std::string xdg_root = temp.Path() + "/xdg" + std::to_string(children++);
            ::mkdir(xdg_root.c_str(), 0700);
            const std::optional<OrvikChildValues> v =
                RunChild({*self, "steps", folders[i], std::to_string(kFolderSizes[i]), xdg_root},
                         kChildTimeoutMs);
            if (!v || ValuesOf(*v, "rows_left").empty())
                return Fail("a run of " + std::to_string(kFolderSizes[i]) + " files failed");
            values[i].insert(v->begin(), v->end());
        }
    }

    const auto row = [&](const char* what, const char* key, double goal) {
        std::printf("%s (CPU ms, median of %d; lowest-highest):\n", what, kRuns);
        for (std::size_t i = 0; i < folders.size(); ++i) {
            const std::vector<double> all = ValuesOf(values[i], key);
            std::printf("  %6zu files: %8.0f  (%.0f-%.0f)\n", kFolderSizes[i], Median(all),
                        all.empty() ? 0.0 : all.front(), all.empty() ? 0.0 : all.back());
        }
        const double floor = Median(ValuesOf(values.front(), key));
        const double large = Median(ValuesOf(values.back(), key));
        std::printf("  %zu files less the floor of 1 file: %.0f ms",
                    kFolderSizes[std::size(kFolderSizes) - 1], large - floor);
        if (goal > 0)
            std::printf(" (goal: <= %.0f ms at %zu files)", goal,
                        kFolderSizes[std::size(kFolderSizes) - 1]);
        std::printf("\n");
    };
    std::printf("\n");
    row("Add a folder and Next to page 4", "add_and_next_cpu_ms", kAddGoalMs);
    row("  of which Next to page 4", "next_cpu_ms", 0);
    row("Open the Create Shortcut dialog", "shortcut_dialog_cpu_ms", kDialogGoalMs);
    row("Remove 5,000 rows", "remove_first_cpu_ms", kDialogGoalMs);
    row("Remove the other rows", "remove_rest_cpu_ms", kDialogGoalMs);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "warmup" && argc == 2)
        return RunWarmUp(argv[0]);
    if (mode == "steps" && argc == 5)
        return RunChildMode(argv[0], argv[2], std::strtoul(argv[3], nullptr, 10), argv[4]);
    if (argc == 1)
        return RunParent();
    std::fprintf(stderr, "usage: %s [warmup | steps FOLDER FILES XDG_ROOT]\n", argv[0]);
    return 2;
}
