// The help table from any text: every well-formed line can be looked up in
// any ASCII case, and no topic leads out of the help file's folder.
#include "editor/help_table.h"
#include "common/string_utils.h"

#include "fuzz_support.h"

#include <wx/filename.h>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvik_fuzz::FuzzInput input(data, size);
    const wxString probe = orvik_fuzz::TextOf(input.String(32));
    const std::string text = input.Rest();

    // Both files go in one scratch folder, so Chapter4.html is a page that exists beside the help
    // file.
    orvik_fuzz::WriteScratchFile("Chapter4.html", "<html></html>");
    const wxString help_file = wxString::FromUTF8(orvik_fuzz::WriteScratchFile("index.html", ""));
    const wxString folder = wxFileName(help_file).GetPath();
    const OrvikHelpTable table = OrvikHelpTable::Parse(text);
    // Parse gives at most one entry per line, and a text with n newlines has at most n + 1 lines.
    FUZZ_CHECK(table.size() <=
               static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    // Loading the same bytes from a file must give as many entries as parsing them does.
    FUZZ_CHECK(
        OrvikHelpTable::Load(wxString::FromUTF8(orvik_fuzz::WriteScratchFile("help.tsv", text)))
            .size() == table.size());

    const auto check_topic = [&](const wxString& topic) {
        const OrvikHelpAddress address = HelpAddressFor(help_file, topic, table);
        if (address.file != help_file)
            FUZZ_CHECK(wxFileName(address.file).GetPath() == folder);
        const std::optional<OrvikHelpTopic> found = table.Find(topic);
        const std::optional<OrvikHelpTopic> lower = table.Find(AsciiLower(topic));
        FUZZ_CHECK(lower.has_value() == found.has_value());
        FUZZ_CHECK(!found || (lower->page == found->page && lower->anchor == found->anchor));
        // The anchor is the found topic's own, and it is empty when the topic is empty or not
        // found.
        FUZZ_CHECK(address.anchor == (found && !topic.empty() ? found->anchor : wxString()));
    };
    check_topic(probe);

    // Each line of three fields is found, unless its page is a path.
    std::size_t start = 0;
    while (start < text.size()) {
        // When no newline is left, find returns npos, so min takes the text's end.
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // A CRLF line end leaves a trailing CR, which is dropped before the line is split.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const wxArrayString fields = wxSplit(wxString::FromUTF8(line), '\t', '\0');
        if (line.empty() || line[0] == '#' || fields.size() != 3 || fields[0].empty() ||
            fields[1].empty() || fields[2].empty())
            continue;
        check_topic(fields[0]);
        const std::optional<OrvikHelpTopic> found = table.Find(fields[0]);
        // A page that is a path or a dot name is never kept as written; such a line may be dropped
        // or stored differently.
        if (fields[1].Contains("/") || fields[1] == "." || fields[1] == "..")
            FUZZ_CHECK(!found || found->page != fields[1]);
        else
            FUZZ_CHECK(found.has_value());
    }
    return 0;
}
