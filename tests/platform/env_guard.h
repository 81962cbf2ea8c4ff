// Helpers for the platform tests: environment changes that undo themselves,
// and small executable scripts that stand in for desktop tools.
#pragma once

#include "support/test_env.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <source_location>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace orvik_test {

// Sets (or with nullopt unsets) a variable until the end of the scope.
class OrvikEnvGuard {
public:
    OrvikEnvGuard(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        Apply(value);
    }
    ~OrvikEnvGuard() { Apply(m_old); }
    OrvikEnvGuard(const OrvikEnvGuard&) = delete;
    OrvikEnvGuard& operator=(const OrvikEnvGuard&) = delete;

private:
    void Apply(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(m_name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }

    std::string m_name;
    std::optional<std::string> m_old;
};

// Writes an executable /bin/sh script; true on success.
inline bool WriteScript(const std::string& path, const std::string& body)
{
    return WriteFileBytes(path, "#!/bin/sh\n" + body) && ::chmod(path.c_str(), 0755) == 0;
}

// Script lines that record the script's arguments in a file: the count on the
// first line, then one argument per line. Written whole, then renamed, so a
// reader never sees half of it.
inline std::string RecordArgumentsTo(const std::string& record_file)
{
    return "{ printf '%s\\n' \"$#\"; printf '%s\\n' \"$@\"; } > '" + record_file +
           ".part'\n/bin/mv '" + record_file + ".part' '" + record_file + "'\n";
}

// The file's bytes once it exists; "" when it does not appear in time (scaled).
inline std::string WaitForFile(const std::string& path, int timeout_ms = 5000,
                               std::source_location where = std::source_location::current())
{
    struct stat info;
    if (!WaitUntil(
            "the file " + path, [&] { return ::stat(path.c_str(), &info) == 0; }, timeout_ms,
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }, where))
        return std::string();
    return ReadFileBytes(path);
}

} // namespace orvik_test
