// Keyed byte shift with chaining that turns a text into a form free of blanks, tabs, line ends
// and filler bytes, and back again: the ENCRYPTSTR and DECYPHERSTR exports.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/text_string.h"

namespace kov::shell {

// The two constants of the scrambled form. Texts kept in files and settings depend on them,
// so they must never change: a text scrambled with other values cannot be restored.
// The chain byte that stands before the first key byte.
inline constexpr unsigned char kScrambleInitialChain = 0x4B;
// The printable byte that introduces a character stored unscrambled.
inline constexpr unsigned char kScrambleEscape = '~';

// The scrambled form is built in a working string of this many bytes before it is copied back.
inline constexpr std::size_t kScrambleWorkingCapacity = 2049;

// True for the bytes a scrambled text never holds on their own: blank, tab, line feed,
// carriage return, the filler byte 255 and the escape byte.
bool IsScrambleReserved(unsigned char b);

// Scrambles text with key and returns at most capacity bytes (and never more than the working
// capacity). An escaped pair is never split: when the next character does not fit whole, the
// result ends before it. An empty key acts as the one-byte key 0.
std::string ScrambleText(std::string_view text, std::string_view key,
                         std::size_t capacity = kScrambleWorkingCapacity);
// Restores a text scrambled with the same key, cut at capacity. An escape byte at the very end
// (which a scrambled text never has) is dropped.
std::string UnscrambleText(std::string_view scrambled, std::string_view key,
                           std::size_t capacity = kScrambleWorkingCapacity);

// The library exports as the macro runtime calls them: text is replaced in place by its
// scrambled (or restored) form, cut at the text's capacity; key is only read.
void EncryptStr(TextString& text, const TextString& key);
void DecypherStr(TextString& text, const TextString& key);

} // namespace kov::shell
