// UTF-8 checks on bytes from outside: script files, the update server's
// reply. wxString::FromUTF8 is no check: it lets overlong forms, surrogates
// and code points above U+10FFFF through.
#pragma once

#include <cstddef>
#include <string_view>

// The length of the run of ASCII bytes at the start, found eight at a time.
std::size_t AsciiPrefix(const unsigned char* bytes, std::size_t size);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// NUL bytes are valid.
bool IsValidUtf8(std::string_view bytes);
