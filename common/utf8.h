// Strict UTF-8 on bytes from outside: script files, the update server's
// reply. wxString::FromUTF8 is no check: it lets overlong forms, surrogates
// and code points above U+10FFFF through.
#pragma once

#include <cstddef>
#include <string_view>

// The length of the run of ASCII bytes at the start, found eight at a time.
std::size_t AsciiPrefix(const unsigned char* bytes, std::size_t size);

// One character of valid UTF-8 from p[i], which is not ASCII; its length in
// `size`. 0 with size 0 when the bytes there are not valid UTF-8.
char32_t NextUtf8Character(const unsigned char* p, std::size_t i, std::size_t end,
                           std::size_t* size);

// No overlong forms, no surrogates, nothing above U+10FFFF. NUL bytes are
// valid.
bool IsValidUtf8(std::string_view bytes);
