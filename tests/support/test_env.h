// Every test runs with its own empty XDG folders, so no test reads or writes
// the settings, data or runtime files of the person running the tests.
#pragma once

#include <string>

namespace orvik_test {

// Installs the listener that gives each test fresh XDG folders. Call once
// from main, after InitGoogleTest.
void InstallTestEnvironment();

// The fresh folder of the running test; a scratch area for its files.
const std::string& TestFolder();

// Writes bytes to a file, creating missing folders; true on success.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// The whole file as bytes; "" when it cannot be read.
std::string ReadFileBytes(const std::string& path);

} // namespace orvik_test
