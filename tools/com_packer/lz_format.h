// The packed format that intro.com's unpacker (dos/unpacker.asm) reads: LZ77
// literals and matches in one stream of bits interleaved with whole bytes.
//
// A bit comes from the top of a bit byte, which is fetched from the stream at
// the moment its first bit is needed; literal and offset bytes are fetched as
// they are needed, so the two kinds of byte interleave in the order the
// unpacker reads them. A token, after a literal (and at the start):
//   0, byte                       a literal byte
//   1, 0, gamma(Length)           a match at the last match's offset
//   1, 1, gamma(H + 1), byte L,   a match at a new offset: the Length bytes that
//      gamma(Length - 1)          start Offset = H * 256 + L + 1 bytes back
// and after a match, where the last offset would only have made it longer:
//   0, byte                       a literal byte
//   1, gamma(H + 1), byte L,      a match at a new offset
//      gamma(Length - 1)
// gamma(v), v >= 1, is Elias's gamma code interleaved: for each bit of v below
// its top one, from the highest, a 1 and that bit; then a 0. Offsets reach
// 32,768 (H <= 127); a new match is 2 bytes long or more, a repeated one 1 or
// more. A match may overlap the bytes it copies, which repeats them. The stream
// has no end marker: the unpacker stops when it has written the image's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace com_packer {

constexpr std::size_t kMaxOffset = 32768;
constexpr std::size_t kMinMatch = 2;

// The bits of a packed stream: how many bytes hold them and how many were read.
struct StreamCounts {
  std::size_t bit_bytes = 0;
  std::size_t bits = 0;
};

// The parse keeps the cheapest ways to reach each position, up to `arrivals`
// of them that differ in the last offset or in what came last, the one state
// that a token's cost depends on. From each it tries every literal, repeated
// match and new match at the nearest offset of each length and at the 16
// nearest offsets (a farther offset can pay for itself in a repeated match
// later); matches longer than 64 bytes at their full length only.
constexpr std::size_t kDefaultArrivals = 16;

// The smallest stream that parse finds for `data`, among those of one size one
// of the fewest tokens, which the unpacker runs fastest. On inputs of a few
// dozen bytes it is as small as an exhaustive search finds.
std::vector<uint8_t> Pack(std::span<const uint8_t> data, std::size_t arrivals = kDefaultArrivals);

// The `size` bytes that `packed` unpacks to, as the unpacker writes them; none
// when the stream is malformed: it ends early, holds bytes beyond the last
// token, reaches back before the start or past `size`.
std::optional<std::vector<uint8_t>> Unpack(std::span<const uint8_t> packed, std::size_t size,
                                           StreamCounts* counts = nullptr);

}  // namespace com_packer
