// A large NSIS script made up for the benchmarks: the same bytes on every
// run and every machine, with the mix of constructs real installer scripts
// have (sections, functions, macros, comments, strings with variables,
// labels, registry writes, message boxes).
#pragma once

#include <cstddef>
#include <string>

// The script, LF line ends, just over `min_bytes` long.
std::string MakeLargeNsisScript(std::size_t min_bytes);

// The same kind of script for makensis to build: Delete instead of File (the
// files do not exist), and calls only to functions it has.
std::string MakeCompilableNsisScript(std::size_t min_bytes);
