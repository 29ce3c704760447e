// Base64 of RFC 4648 (standard alphabet, "=" padding, no line breaks) between bytes and text.
// The routines keep no state and never raise.
//
// Decoding reads whole quartets only (a trailing 1 to 3 characters are ignored). "=" is the pad
// mark 255: in the third position the quartet yields one byte, in the fourth two; in the first or
// second position it is not special and enters the arithmetic as 255. A padded quartet does not
// end decoding. Any character outside the alphabet and "=" counts as the value 0, so the length
// of the result never depends on such characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Writes 4 * ((bytes.size() + 2) / 3) characters to the start of text, which holds at least as
// many, and returns that number.
std::size_t encodeBase64(std::span<const uint8_t> bytes, std::span<char> text);
// Writes at most 3 * (text.size() / 4) bytes to the start of bytes, which holds at least as
// many, and returns the number written.
std::size_t decodeBase64(std::span<const char> text, std::span<uint8_t> bytes);

std::string encodeBase64Text(const std::string& bytes);
std::string decodeBase64Text(const std::string& text);
