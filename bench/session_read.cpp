// Reading and writing a session of many documents, as Load Session and the
// exit's save do it (the file read and parsed, every path checked on disk;
// the session built and written), at four sizes. The floor, measured in the
// same run on the same files, is the work no reader or writer can skip: the
// file read and parsed, or its bytes written, and each path looked up as
// often as the session names it (as a document and as a tab). A reader that grows with
// the size and no faster keeps the same ratio to its floor at every size;
// one that grows with the square of it shows a ratio four times larger at
// each step.
//
// Built by `make bench`; run with `cmake --build build/bench --target
// run_bench_session` or the binary itself (it needs no display). It never
// fails on a slow result, it only reports.
#include "bench/bench_support.h"
#include "common/ini_file.h"
#include "common/session_file.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

#include <wx/init.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr int kSizes[] = {1000, 4000, 16000, 64000};
constexpr int kRuns = 5;
// The largest size's ratio to its floor against the smallest's.
constexpr double kGrowthGoal = 1.5;

// What the frame checks each path with.
bool FileExists(const std::string& path)
{
    return IsRegularFile(wxString(path.c_str(), *wxConvFileName));
}

struct OrvikSessionFigures {
    double floor_ms = 0;
    double read_ms = 0;
    double write_floor_ms = 0;
    double write_ms = 0;
};

// The best of the runs of each step, in this thread's CPU time.
OrvikSessionFigures Measure(const std::string& folder, int count)
{
    ::mkdir(folder.c_str(), 0700);
    std::vector<OrvikSessionDocument> docs;
    std::vector<std::string> tabs;
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "/script" + std::to_string(i) + ".nsi";
        WriteWholeFile(path, "");
        docs.push_back({path, 700, 500, 10, 20, i, i == count / 2});
        tabs.push_back(path);
    }
    const std::string session_path = folder + "/big.ose";
    BuildSession(docs, tabs, FileExists).SaveAs(session_path);
    std::string bytes;
    for (const OrvikSessionDocument& doc : docs)
        bytes += "[File]\nPath=" + doc.path + "\nw=700\nh=500\nx=10\ny=20\nPos=0\n";

    OrvikSessionFigures best{1e18, 1e18, 1e18, 1e18};
    for (int run = 0; run < kRuns; ++run) {
        double start = ThreadCpuMilliseconds();
        {
            OrvikIniFile session;
            session.Load(session_path);
            int found = 0;
            for (const std::string& tab : tabs)
                found += FileExists(tab) && FileExists(tab) ? 1 : 0;
            if (found != count || session.GetSectionCount() != count + 1)
                std::printf("error floor read %d of %d\n", found, count);
        }
        best.floor_ms = std::min(best.floor_ms, ThreadCpuMilliseconds() - start);

        start = ThreadCpuMilliseconds();
        {
            OrvikIniFile session;
            session.Load(session_path);
            const OrvikSessionPlan plan = ReadSession(session, FileExists);
            if (static_cast<int>(plan.documents.size()) != count ||
                static_cast<int>(plan.tab_order.size()) != count)
                std::printf("error read %zu of %d\n", plan.documents.size(), count);
        }
        best.read_ms = std::min(best.read_ms, ThreadCpuMilliseconds() - start);

        start = ThreadCpuMilliseconds();
        for (const std::string& tab : tabs)
            if (!FileExists(tab) || !FileExists(tab))
                std::printf("error floor write\n");
        WriteFileAtomically(folder + "/floor.ose", bytes, nullptr);
        best.write_floor_ms = std::min(best.write_floor_ms, ThreadCpuMilliseconds() - start);

        start = ThreadCpuMilliseconds();
        BuildSession(docs, tabs, FileExists).SaveAs(folder + "/written.ose");
        best.write_ms = std::min(best.write_ms, ThreadCpuMilliseconds() - start);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx(argc, argv);
    if (!wx.IsOk())
        return Fail("wx did not start");
    const std::optional<std::string> temp = MakeTempFolder();
    if (!temp)
        return Fail("no temporary folder");
    OrvikTempFolder folder(*temp);

    double first_read = 0;
    double first_write = 0;
    double last_read = 0;
    double last_write = 0;
    std::printf("entries  floor_ms  read_ms  ratio  write_floor_ms  write_ms  ratio\n");
    for (int count : kSizes) {
        const std::string sub = folder.Path() + "/" + std::to_string(count);
        const OrvikSessionFigures f = Measure(sub, count);
        const double read_ratio = f.read_ms / f.floor_ms;
        const double write_ratio = f.write_ms / f.write_floor_ms;
        std::printf("%7d  %8.1f  %7.1f  %5.2f  %14.1f  %8.1f  %5.2f\n", count, f.floor_ms,
                    f.read_ms, read_ratio, f.write_floor_ms, f.write_ms, write_ratio);
        std::fflush(stdout);
        if (first_read == 0) {
            first_read = read_ratio;
            first_write = write_ratio;
        }
        last_read = read_ratio;
        last_write = write_ratio;
    }
    const double read_growth = last_read / first_read;
    const double write_growth = last_write / first_write;
    std::printf("read_growth %.2f (goal <= %.1f: %s)\n", read_growth, kGrowthGoal,
                read_growth <= kGrowthGoal ? "met" : "missed");
    std::printf("write_growth %.2f (goal <= %.1f: %s)\n", write_growth, kGrowthGoal,
                write_growth <= kGrowthGoal ? "met" : "missed");
    return 0;
}
