// The byte layer of scripts: any file opened and saved without an edit
// gives back its bytes (UTF-16 with its mark too), and an edited text saved
// in an encoding reads back as that text whenever the file is recognised as
// that encoding again.
#include "editor/script_file.h"

#include "fuzz_support.h"

namespace {

constexpr OrvikScriptEncoding kEncodings[] = {
    OrvikScriptEncoding::Utf8, OrvikScriptEncoding::Utf8Bom, OrvikScriptEncoding::Windows1252,
    OrvikScriptEncoding::Utf16LeBom, OrvikScriptEncoding::Utf16BeBom};

bool IsUtf8Encoding(OrvikScriptEncoding encoding)
{
    return encoding == OrvikScriptEncoding::Utf8 || encoding == OrvikScriptEncoding::Utf8Bom;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvik_fuzz::FuzzInput input(data, size);
    const std::string bytes = input.Rest();

    const OrvikDecodedScript script = DecodeScriptBytes(bytes);
    FUZZ_CHECK(IsValidUtf8(script.utf8));
    // From the text: a UTF-16 line end is two bytes.
    FUZZ_CHECK(script.line_ends == DetectLineEnds(script.utf8));
    FUZZ_CHECK(IsValidUtf8(bytes) == IsUtf8Encoding(script.encoding));
    std::string saved;
    FUZZ_CHECK(EncodeScriptText(script.utf8, script.encoding, &saved));
    FUZZ_CHECK(saved == bytes);

    // The decoded text taken as an edited one, saved in every encoding.
    for (const OrvikScriptEncoding encoding : kEncodings) {
        std::string written;
        if (!EncodeScriptText(script.utf8, encoding, &written)) {
            FUZZ_CHECK(encoding == OrvikScriptEncoding::Windows1252);
            continue;
        }
        const OrvikDecodedScript again = DecodeScriptBytes(written);
        if (again.encoding == encoding)
            FUZZ_CHECK(again.utf8 == script.utf8);
        // A mark is never taken for text, nor text for a mark, with one.
        if (encoding != OrvikScriptEncoding::Utf8 && encoding != OrvikScriptEncoding::Windows1252)
            FUZZ_CHECK(again.encoding == encoding);
    }
    // Text that is not UTF-8 has no Windows-1252 or UTF-16 form.
    std::string refused;
    if (!IsValidUtf8(bytes)) {
        FUZZ_CHECK(!EncodeScriptText(bytes, OrvikScriptEncoding::Windows1252, &refused));
        FUZZ_CHECK(!EncodeScriptText(bytes, OrvikScriptEncoding::Utf16LeBom, &refused));
    }
    return 0;
}
