// Base64 of RFC 4648 (standard alphabet, "=" padding, no line breaks) between bytes and text.
// The routines keep no state and never raise.
//
// Decoding reads whole quartets only (a trailing 1 to 3 characters are ignored). "=" is the pad
// mark 255: in the third position the quartet yields one byte, in the fourth two; in the first or
// second position it is not special and enters the arithmetic as 255. A padded quartet does not
// end decoding. Any character outside the alphabet and "=" counts as the value 0, so the length
// of the result never depends on such characters. Negative counts are treated as 0.
#pragma once

#include <cstdint>
#include <string>

// Writes 4 * ((count + 2) / 3) characters to output and returns that number.
int32_t encodeBase64(const void* input, void* output, int32_t count);
// Writes at most 3 * (count / 4) bytes to output and returns the number written.
int32_t decodeBase64(const void* input, void* output, int32_t count);

std::string encodeBase64Text(const std::string& bytes);
std::string decodeBase64Text(const std::string& text);
