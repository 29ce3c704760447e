// The chaining modes over a 64-bit block cipher, one function each way (OFB and CTR are the same
// both ways). Each runs on a chaining value the caller keeps and passes in: the block that links
// one step to the next (the previous ciphertext block in CBC and CFB block, the feedback register
// in CFB 8-bit, the output register in OFB, the counter in CTR). The value is left where the next
// call on the same stream goes on from.
//
// Every function writes exactly in.size() bytes into the start of out, which holds at least as
// many. A tail shorter than a block is xored with E(chain) (with E of the counter in CTR), and
// that step is used up, so only splits at multiples of 8 bytes leave the output unchanged (CFB
// 8-bit is split-invariant). in may be out; buffers that overlap partially are not supported.
//
// The cipher must be keyed: the functions reach its block primitives, which do not check.
#pragma once

#include "crypto/blockcipher64.h"

#include <cstdint>
#include <span>

using ChainBlock = std::span<uint8_t, 8>;

void cbcEncipher(const BlockCipher64& cipher, ChainBlock previous, std::span<const uint8_t> in,
                 std::span<uint8_t> out);
// The tail takes E, not D: the same step as enciphering, so both sides end on the same chain.
void cbcDecipher(const BlockCipher64& cipher, ChainBlock previous, std::span<const uint8_t> in,
                 std::span<uint8_t> out);

void cfb8BitEncipher(const BlockCipher64& cipher, ChainBlock feedback, std::span<const uint8_t> in,
                     std::span<uint8_t> out);
void cfb8BitDecipher(const BlockCipher64& cipher, ChainBlock feedback, std::span<const uint8_t> in,
                     std::span<uint8_t> out);

void cfbBlockEncipher(const BlockCipher64& cipher, ChainBlock previous, std::span<const uint8_t> in,
                      std::span<uint8_t> out);
void cfbBlockDecipher(const BlockCipher64& cipher, ChainBlock previous, std::span<const uint8_t> in,
                      std::span<uint8_t> out);

void ofbCipher(const BlockCipher64& cipher, ChainBlock output, std::span<const uint8_t> in,
               std::span<uint8_t> out);

// The counter is big-endian and steps once per block, a tail included.
void ctrCipher(const BlockCipher64& cipher, ChainBlock counter, std::span<const uint8_t> in,
               std::span<uint8_t> out);

// Adds 1 modulo 2^64 to the big-endian counter.
void stepCounter(ChainBlock counter);
