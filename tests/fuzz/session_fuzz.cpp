// A session file read, written back and read again gives the same documents,
// places, selection and tab order; which paths exist is taken from the input.
#include "common/session_file.h"

#include "fuzz_support.h"

#include <algorithm>
#include <set>

namespace {

bool Holdable(const std::string& path)
{
    return path.find_first_of("\r\n") == std::string::npos;
}

bool Same(const OrvikSessionDocument& a, const OrvikSessionDocument& b)
{
    return a.path == b.path && a.w == b.w && a.h == b.h && a.x == b.x && a.y == b.y &&
           a.pos == b.pos && a.selected == b.selected;
}

void CheckPlan(const OrvikSessionPlan& plan, const OrvikFileExists& exists)
{
    FUZZ_CHECK(std::count_if(plan.documents.begin(), plan.documents.end(),
                             [](const OrvikSessionDocument& d) { return d.selected; }) <= 1);
    for (const OrvikSessionDocument& doc : plan.documents)
        FUZZ_CHECK(!doc.path.empty() && exists(doc.path));
    const std::set<std::string> distinct(plan.tab_order.begin(), plan.tab_order.end());
    FUZZ_CHECK(distinct.size() == plan.tab_order.size());
    for (const std::string& path : plan.tab_order)
        FUZZ_CHECK(!path.empty() && exists(path));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvik_fuzz::FuzzInput input(data, size);
    // A path holding this byte names no existing file.
    const char missing = static_cast<char>(input.Integral<std::uint8_t>());
    const OrvikFileExists exists = [missing](const std::string& path) {
        return path.find(missing) == std::string::npos;
    };

    OrvikIniFile session;
    FUZZ_CHECK(session.Load(orvik_fuzz::WriteScratchFile("read.ose", input.Rest())));
    const OrvikSessionPlan plan = ReadSession(session, exists);
    CheckPlan(plan, exists);
    FUZZ_CHECK(plan.has_tab_order == (session.FindSection("FileToolbar") >= 0));

    const std::string written = orvik_fuzz::WriteScratchFile("written.ose", std::string());
    OrvikIniFile out = BuildSession(plan.documents, plan.tab_order, exists);
    FUZZ_CHECK(out.SaveAs(written));
    OrvikIniFile again;
    FUZZ_CHECK(again.Load(written));
    const OrvikSessionPlan read_back = ReadSession(again, exists);
    CheckPlan(read_back, exists);

    // Only a path with a line break cannot be written; everything else comes
    // back as it was.
    std::vector<OrvikSessionDocument> expected_documents;
    std::copy_if(plan.documents.begin(), plan.documents.end(),
                 std::back_inserter(expected_documents),
                 [](const OrvikSessionDocument& d) { return Holdable(d.path); });
    std::vector<std::string> expected_tabs;
    std::copy_if(plan.tab_order.begin(), plan.tab_order.end(), std::back_inserter(expected_tabs),
                 Holdable);
    FUZZ_CHECK(read_back.has_tab_order);
    FUZZ_CHECK(read_back.tab_order == expected_tabs);
    FUZZ_CHECK(std::equal(read_back.documents.begin(), read_back.documents.end(),
                          expected_documents.begin(), expected_documents.end(), Same));

    // Writing what was read back gives the same file.
    const std::string first_bytes = orvik_fuzz::ReadScratchFile(written);
    OrvikIniFile rewritten = BuildSession(read_back.documents, read_back.tab_order, exists);
    FUZZ_CHECK(rewritten.SaveAs(written));
    FUZZ_CHECK(orvik_fuzz::ReadScratchFile(written) == first_bytes);
    return 0;
}
