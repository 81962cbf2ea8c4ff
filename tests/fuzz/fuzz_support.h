// What every fuzz target shares: a property that fails ends the run at once,
// so libFuzzer keeps the input and the corpus runner names it; the input is
// taken apart into values with FuzzInput.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace orvik_fuzz {

// Prints the property and where it is checked, then aborts.
[[noreturn]] void Fail(const char* property, const char* file, int line);

#define FUZZ_CHECK(condition)                                                                      \
    ((condition) ? static_cast<void>(0) : orvik_fuzz::Fail(#condition, __FILE__, __LINE__))

// The input as values: strings from the front, numbers and flags from the
// back, so a mutation of one rarely shifts the others. Past the end every
// value is zero or empty.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_size == 0; }

    template <typename T> T Integral()
    {
        static_assert(std::is_integral_v<T>);
        using U = std::make_unsigned_t<T>;
        U value = 0;
        for (std::size_t i = 0; i < sizeof(T) && m_size > 0; ++i) {
            value = static_cast<U>((value << 8) | m_data[m_size - 1]);
            --m_size;
        }
        T result;
        std::memcpy(&result, &value, sizeof result);
        return result;
    }

    // A value from low to high, both included.
    int IntInRange(int low, int high)
    {
        const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
        return static_cast<int>(low + static_cast<std::int64_t>(Integral<std::uint32_t>() % span));
    }

    bool Bool() { return (Integral<std::uint8_t>() & 1) != 0; }

    // Up to max_length bytes, ending before a backslash that is followed by
    // any other byte (a doubled backslash stands for one).
    std::string String(std::size_t max_length)
    {
        std::string out;
        while (m_size > 0 && out.size() < max_length) {
            const char c = static_cast<char>(*m_data);
            ++m_data;
            --m_size;
            if (c == '\\' && m_size > 0) {
                const char next = static_cast<char>(*m_data);
                ++m_data;
                --m_size;
                if (next != '\\')
                    break;
            }
            out += c;
        }
        return out;
    }

    std::string Rest()
    {
        std::string out(reinterpret_cast<const char*>(m_data), m_size);
        m_data += m_size;
        m_size = 0;
        return out;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

// The bytes as text: as UTF-8 when they are valid, else each byte as the
// character of the same number.
wxString TextOf(const std::string& bytes);

// For readers that take a path: the bytes written to a file of that name in
// a folder of this process's own, removed at exit. Returns the file's path.
std::string WriteScratchFile(const std::string& name, const std::string& bytes);
// The whole file; a failed read fails the run.
std::string ReadScratchFile(const std::string& path);

} // namespace orvik_fuzz
