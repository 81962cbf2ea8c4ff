// The keyword file from any bytes, and the lists a keyword file states read
// back as they were written.
#include "common/ini_file.h"
#include "editor/editor_setup.h"
#include "editor/script_file.h"

#include "fuzz_support.h"

namespace {

// A list is one line of the file; a lone CR is data (the editor splits
// keywords at it like at a blank).
void CheckList(const std::optional<wxString>& list)
{
    if (list)
        FUZZ_CHECK(list->find('\n') == wxString::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvik_fuzz::FuzzInput input(data, size);
    const std::string variables = orvik_fuzz::TextOf(input.String(64)).utf8_string();
    const std::string labels = orvik_fuzz::TextOf(input.String(64)).utf8_string();
    const std::string user = orvik_fuzz::TextOf(input.String(64)).utf8_string();
    const std::uint8_t present = input.Integral<std::uint8_t>();
    const std::string bytes = input.Rest();

    const OrvikKeywordLists read = ReadKeywordFile(orvik_fuzz::WriteScratchFile("any.owf", bytes));
    FUZZ_CHECK(read.file_exists);
    if (!read.has_section)
        FUZZ_CHECK(!read.variables && !read.labels && !read.user);
    CheckList(read.variables);
    CheckList(read.labels);
    CheckList(read.user);
    FUZZ_CHECK(!ReadKeywordFile("/nonexistent-orvik-fuzz/wordfile.owf").file_exists);

    // A file of the lists, each present or not, after the input's other
    // named sections when it is UTF-8 (else the file would be read as
    // Windows-1252).
    OrvikIniFile file;
    const OrvikDecodedScript decoded = DecodeScriptBytes(bytes);
    if (decoded.encoding != OrvikScriptEncoding::Windows1252)
        file.Parse(decoded.utf8);
    OrvikIniSection section(std::string("KeyWords"), std::string());
    const std::pair<const char*, const std::string*> keys[] = {
        {"Variables", &variables}, {"Labels", &labels}, {"User", &user}};
    std::optional<wxString> expected[3];
    for (int i = 0; i < 3; ++i) {
        if (!(present >> i & 1) || !section.SetValue(keys[i].first, *keys[i].second))
            continue;
        expected[i] = wxString::FromUTF8(*keys[i].second);
    }
    std::string text;
    for (bool more = file.FirstSection(); more; more = file.NextSection()) {
        const OrvikIniSection other = file.GetSection();
        // The lines before the first header may start with a second
        // byte-order mark, which the reader would take off at the start.
        if (!other.HasName() || other.GetName() == "KeyWords")
            continue;
        text += "[" + other.GetName() + "]\n" + other.GetBody();
        if (!text.empty() && text.back() != '\n')
            text += '\n';
    }
    text += "[KeyWords]\n" + section.GetBody();
    const OrvikKeywordLists lists =
        ReadKeywordFile(orvik_fuzz::WriteScratchFile("lists.owf", text));
    FUZZ_CHECK(lists.file_exists && lists.has_section);
    FUZZ_CHECK(lists.variables == expected[0]);
    FUZZ_CHECK(lists.labels == expected[1]);
    FUZZ_CHECK(lists.user == expected[2]);
    return 0;
}
