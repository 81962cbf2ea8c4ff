/*
 * Shared runtime for the fuzz targets. wx is set up once, and any wx assertion aborts just as a
 * failed property does, so the run stops on the input that caused it. Text is made from bytes as
 * UTF-8 when they are valid, else as Latin-1. Scratch files go into one folder, made on the first
 * write and removed at exit. A write or read that fails ends the run through Fail.
 */
#include "fuzz_support.h"

#include "common/utf8.h"

#include <wx/debug.h>
#include <wx/init.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// A wx assertion is a broken precondition in our code; the default handler
// would ask on the terminal whether to go on.
void AbortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                   const wxString& msg)
{
    std::fprintf(stderr, "wx assertion in %s (%s:%d): %s %s\n", func.utf8_str().data(),
                 file.utf8_str().data(), line, cond.utf8_str().data(), msg.utf8_str().data());
    std::abort();
}

// A function-local static, so every call shares one folder path, which stays empty until
// WriteScratchFile first makes the folder.
std::filesystem::path& ScratchFolder()
{
    static std::filesystem::path folder;
    return folder;
}

void RemoveScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(ScratchFolder(), ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    // The static makes wxInitialize run only once, however often this is called; a failed start
    // aborts.
    static const bool initialised = wxInitialize();
    if (!initialised)
        std::abort();
    wxSetAssertHandler(AbortOnAssert);
    return 0;
}

namespace orvik_fuzz {

void Fail(const char* property, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, property);
    std::abort();
}

wxString TextOf(const std::string& bytes)
{
    if (IsValidUtf8(bytes))
        return wxString::FromUTF8(bytes.data(), bytes.size());
    // Latin-1 maps each byte to the code point of the same number, so any bytes decode.
    return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}

std::string WriteScratchFile(const std::string& name, const std::string& bytes)
{
    std::filesystem::path& folder = ScratchFolder();
    if (folder.empty()) {
        // In memory when it can be: the readers' saves flush each file to
        // disk, which would slow a fuzzing run to a few inputs a second.
        const char* tmp = std::getenv("TMPDIR");
        // Picks TMPDIR when it is set and not empty, else /dev/shm when it exists, else /tmp.
        const std::string base = tmp && *tmp                                 ? tmp
                                 : std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                                                                             : "/tmp";
        std::string pattern = base + "/orvik-fuzz-XXXXXX";
        // mkdtemp fills in the XXXXXX in place, so pattern then holds the new folder's name.
        if (!::mkdtemp(pattern.data()))
            Fail("a scratch folder is made", __FILE__, __LINE__);
        folder = pattern;
        // Registered only here, when the folder is made, so it is registered once.
        std::atexit(RemoveScratchFolder);
    }
    const std::filesystem::path path = folder / name;
    // Truncating makes a name written earlier hold only the new bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check makes a failed flush show in the stream's state too.
    out.close();
    if (!out)
        Fail("the scratch file is written", __FILE__, __LINE__);
    return path.string();
}

std::string ReadScratchFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read through the stream buffer, so this mainly catches a file that could not
    // be opened.
    if (!in)
        Fail("the scratch file is read", __FILE__, __LINE__);
    return bytes;
}

} // namespace orvik_fuzz
