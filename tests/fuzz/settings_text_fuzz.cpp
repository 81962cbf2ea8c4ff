// The settings file as the store reads it, from any bytes: its lines come
// back byte for byte, the lines the framework's reader cannot take are
// numbered and never reach it, and the framework then reads, edits and
// writes the text without stopping on an assertion.
#include "platform/settings_text.h"

#include "fuzz_support.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// The lines as the framework counts them: CR LF, CR and LF each end one.
std::size_t LineCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++count;
    }
    return count + (!text.empty() && text.back() != '\n' && text.back() != '\r');
}

std::string Saved(wxFileConfig& store, const wxMBConv& conv)
{
    wxMemoryOutputStream stream;
    FUZZ_CHECK(store.Save(stream, conv));
    std::string text(stream.GetLength(), '\0');
    if (!text.empty())
        stream.CopyTo(text.data(), text.size());
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvik_fuzz::FuzzInput input(data, size);
    const wxString key = orvik_fuzz::TextOf(input.String(16));
    const wxString value = orvik_fuzz::TextOf(input.String(32));
    const bool remove = input.Bool();
    const std::string bytes = input.Rest();

    const OrvikSettingsText text = CheckSettingsText(bytes);
    if (!text.refusal.empty())
        return 0;
    const std::string_view body =
        text.bom ? std::string_view(bytes).substr(3) : std::string_view(bytes);

    // Read and written back, every byte as it was.
    const wxWCharBuffer wide = text.conv.cMB2WC(bytes.data(), bytes.size(), nullptr);
    FUZZ_CHECK(wide.data() != nullptr);
    const wxCharBuffer back = text.conv.cWC2MB(wide.data(), wide.length(), nullptr);
    FUZZ_CHECK(back.data() != nullptr);
    FUZZ_CHECK(std::string_view(back.data(), back.length()) == body);

    std::size_t previous = 0;
    for (const OrvikSettingsFault& fault : text.faults) {
        FUZZ_CHECK(fault.line > previous && fault.line <= LineCount(body));
        FUZZ_CHECK(!fault.reason.empty());
        previous = fault.line;
    }

    // The framework's reader, with the store's conversion; an assertion
    // aborts the run (fuzz_support).
    wxLogNull quiet;
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxFileConfig store(stream, text.conv);
    store.SetExpandEnvVars(false);
    const std::string read = Saved(store, text.conv);
    // Only empty lines are lost by the stream reader; every other line is
    // kept, the skipped ones too.
    std::string expected;
    for (std::size_t start = 0; start < body.size();) {
        std::size_t end = start;
        while (end < body.size() && body[end] != '\n' && body[end] != '\r')
            ++end;
        if (end > start)
            expected.append(body.substr(start, end - start)).append("\n");
        start = end + 1;
    }
    FUZZ_CHECK(read == expected);

    // What the program does with it: a value written, an entry and a group
    // removed, a value read back.
    if (!key.empty() && !key.Contains("/") && !key.StartsWith("!")) {
        const wxString path = "/Preferences/" + key;
        FUZZ_CHECK(store.Write(path, value));
        wxString stored;
        FUZZ_CHECK(store.Read(path, &stored) && stored == value);
        if (remove)
            store.DeleteEntry(path);
    }
    store.DeleteGroup("/MainFrame");
    (void)Saved(store, text.conv);
    return 0;
}
