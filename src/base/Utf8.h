#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 text as the program stores and shows it. Well-formed means: no stray continuation byte, no
// overlong form, no surrogate, nothing above U+10FFFF and no sequence cut short.

// Length of the well-formed sequence at p (n bytes available), with its code point in cp; 0 when
// the bytes there are not one.
size_t DecodeUtf8(const unsigned char* p, size_t n, char32_t& cp);
// Appends the encoding of code point cp (not a surrogate, at most U+10FFFF).
void AppendUtf8(char32_t cp, std::string& out);

bool IsValidUtf8(std::string_view text);
bool IsAscii(std::string_view text);
// Every byte that starts no well-formed sequence becomes U+FFFD, so the result is valid UTF-8.
std::string ToValidUtf8(std::string_view text);

// UTF-16 code units to UTF-8, appended to out; an unpaired surrogate becomes U+FFFD.
void AppendUtf16AsUtf8(std::u16string_view units, std::string& out);
std::string Utf16ToUtf8(std::u16string_view units);

// Counting and cutting by characters. A character starts at every byte that is not a continuation
// byte (10xxxxxx), so a cut never splits a sequence and a malformed byte counts as one.
size_t CodePointCount(std::string_view text);
// The first count characters of text (all of it when it has fewer).
std::string_view FirstCodePoints(std::string_view text, size_t count);
// text without a multi-byte sequence cut short at its end, as a cut by bytes leaves one.
std::string_view DropPartialUtf8(std::string_view text);
