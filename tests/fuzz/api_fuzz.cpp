// The API file from any bytes: its lines, command words, keyword list,
// lookups and call tips agree with each other.
#include "editor/api_file.h"

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvik_fuzz::FuzzInput input(data, size);
    const wxString probe = orvik_fuzz::TextOf(input.String(32));
    const std::string bytes = input.Rest();

    OrvikApiFile api;
    wxString error;
    FUZZ_CHECK(api.Load(orvik_fuzz::WriteScratchFile("nsis.api", bytes), &error));
    const wxArrayString lines = api.GetLines();
    for (const wxString& line : lines)
        FUZZ_CHECK(!line.empty() && line.find('\n') == wxString::npos);

    wxString keywords;
    std::size_t next_line = 0;
    for (const wxString& word : api.GetCommandWords()) {
        FUZZ_CHECK(!word.empty() && word.find(' ') == wxString::npos);
        keywords << word << ' ';
        // The words come from unindented lines, in file order.
        while (next_line < lines.size() &&
               (lines[next_line].StartsWith(" ") || lines[next_line].StartsWith("\t") ||
                !lines[next_line].StartsWith(word + " ")))
            ++next_line;
        FUZZ_CHECK(next_line < lines.size());
        ++next_line;

        // The entry found is the first line starting with the word and a
        // blank, and its call tip starts with that line.
        const int entry = api.FindEntry(word);
        FUZZ_CHECK(entry >= 0 && static_cast<std::size_t>(entry) < lines.size());
        FUZZ_CHECK(lines[entry].StartsWith(word + " "));
        for (int i = 0; i < entry; ++i)
            FUZZ_CHECK(!lines[i].StartsWith(word + " "));
        const wxString tip = api.GetCallTip(entry);
        FUZZ_CHECK(tip.StartsWith(lines[entry]));
    }
    FUZZ_CHECK(api.GetKeywords() == keywords);

    const int found = api.FindEntry(probe);
    if (probe.empty())
        FUZZ_CHECK(found == -1);
    if (found >= 0)
        FUZZ_CHECK(lines[found].StartsWith(probe + " "));
    for (const int outside : {-1, static_cast<int>(lines.size())})
        FUZZ_CHECK(api.GetCallTip(outside).empty());

    // A failed load keeps what was loaded.
    FUZZ_CHECK(!api.Load("/nonexistent-orvik-fuzz/nsis.api", &error) && !error.empty());
    FUZZ_CHECK(api.GetLines() == lines);
    return 0;
}
