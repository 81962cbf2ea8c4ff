// Feeds arbitrary bytes to the INI parser and edits the result with keys and
// values taken from the input, checking what every caller relies on.
#include "common/ini_file.h"

#include "fuzz_support.h"

#include <string>

namespace {

// Rebuilds the text from the parsed sections. A section with an empty name (the lines before any
// header) is written without a "[...]" line, and each body is appended as it stands, so parsing
// the result again should give the same split.
std::string Serialise(OrvikIniFile& file)
{
    std::string out;
    for (bool more = file.FirstSection(); more; more = file.NextSection()) {
        const OrvikIniSection section = file.GetSection();
        if (!section.GetName().empty())
            out += "[" + section.GetName() + "]\n";
        out += section.GetBody();
    }
    return out;
}

void WalkKeys(OrvikIniSection section)
{
    // Counts the lines that hold at least one '='. The loop below must visit this many keys. For
    // example, "a=1\nb\nc=2=3" counts 1 for the first line, 0 for "b" and 1 for the unterminated
    // last line, which makes 2.
    const std::size_t lines_with_equals = [&] {
        std::size_t count = 0;
        bool seen = false;
        for (const char c : section.GetBody()) {
            seen = seen || c == '=';
            if (c == '\n') {
                count += seen;
                seen = false;
            }
        }
        return count + seen;
    }();
    std::size_t steps = 0;
    for (bool more = section.FirstKey(); more; more = section.NextKey()) {
        // Checked on every step, so a walk that yields an extra key fails at once instead of
        // running on.
        FUZZ_CHECK(++steps <= lines_with_equals);
        FUZZ_CHECK(section.GetKey().find('\n') == std::string::npos);
        FUZZ_CHECK(section.GetValue().find('\n') == std::string::npos);
        const std::string key = section.GetKey();
        // Looks the key up on a second object so that the walk's own position for NextKey is left
        // alone.
        OrvikIniSection probe(section);
        FUZZ_CHECK(probe.FindKey(key));
        (void)probe.GetIntValue();
    }
    FUZZ_CHECK(steps == lines_with_equals);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvik_fuzz::FuzzInput input(data, size);
    const std::string key = input.String(64);
    const std::string value = input.String(64);
    const std::string text = input.Rest();

    OrvikIniFile file;
    // Parse must accept any bytes at all.
    FUZZ_CHECK(file.Parse(text));
    const std::string once = Serialise(file);
    OrvikIniFile again;
    again.Parse(once);
    // A CR left before a line end by "\r\r\n" reads as a CR LF the second time.
    if (once.find("\r\n") == std::string::npos)
        FUZZ_CHECK(Serialise(again) == once);

    for (bool more = file.FirstSection(); more; more = file.NextSection()) {
        OrvikIniSection section = file.GetSection();
        WalkKeys(section);

        const std::string before = section.GetBody();
        // A CR or LF in the key or the value would split the line, so SetValue must refuse it and
        // leave the body as it was.
        const bool has_break = (key + value).find_first_of("\r\n") != std::string::npos;
        FUZZ_CHECK(section.SetValue(key, value) == !has_break);
        if (has_break) {
            FUZZ_CHECK(section.GetBody() == before);
            continue;
        }
        FUZZ_CHECK(section.FindKey(key));
        FUZZ_CHECK(section.GetValue() == value);
        WalkKeys(section);
        FUZZ_CHECK(section.RemoveKey(key));
        // Setting and then removing the key may change the body by less than one "key=value" line
        // plus its line end. For example, with an empty body, key "a" and value "b", the body must
        // stay under 5 bytes.
        FUZZ_CHECK(section.GetBody().size() < before.size() + key.size() + value.size() + 3);
        FUZZ_CHECK(section.SetValue(key, 12345));
        FUZZ_CHECK(section.FindKey(key) && section.GetIntValue() == 12345);
        file.AddSection(section, false);
    }
    // Whatever the lookup returns, it must be a single line.
    FUZZ_CHECK(file.GetValue(key, value).find('\n') == std::string::npos);
    return 0;
}
