// The packer of intro.com: its LZ77 format round trips awkward inputs and
// refuses broken streams, the parse reaches the optimum that an exhaustive
// search finds, and the file's layout round trips a program with a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tools/com_packer/lz_format.h"
#include "tools/com_packer/packed_com.h"
#include "tools/com_packer/picture_order.h"

namespace {

using com_packer::Pack;
using com_packer::Unpack;
using Bytes = std::vector<uint8_t>;

// The same seed gives the same bytes on each run, so a failure can be repeated. Bytes range from 0
// to values - 1: all 256 values leave next to nothing to compress, while 2 to 4 of them make
// repeats common. The distribution draws ints because the standard does not allow it a byte type.
Bytes Random(std::size_t size, unsigned seed, int values = 256) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> value(0, values - 1);
  Bytes bytes(size);
  for (uint8_t& byte : bytes) {
    byte = static_cast<uint8_t>(value(generator));
  }
  return bytes;
}

// Takes the characters alone, without a terminating zero.
Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const Bytes& part : parts) {
    bytes.insert(bytes.end(), part.begin(), part.end());
  }
  return bytes;
}

struct Input {
  const char* name;
  Bytes bytes;
};

// Inputs at the edges of the format: nothing at all, a single byte, long runs, no repeats, and
// repeats at the limit of the offset. The names show up in the trace of a failing case.
std::vector<Input> AwkwardInputs() {
  // 300 random bytes, which will hardly recur by chance. With kMaxOffset - 300 bytes between two
  // copies, the second starts exactly kMaxOffset after the first and can still be a match. One
  // byte more between them puts the first copy out of reach.
  const Bytes far_part = Random(300, 7);
  return {
      {"empty", {}},
      {"one byte", {0x41}},
      {"two equal bytes", {0, 0}},
      {"a run", Bytes(5000, 0xFF)},
      {"a run after a byte", Joined({{1}, Bytes(4000, 0)})},
      {"two bytes repeated", Joined({Text("ab"), Text("ab"), Text("ab"), Text("ab")})},
      {"every byte value",
       [] {
         // No value occurs twice, so there is nothing to match and the stream is literals alone.
         Bytes bytes(256);
         for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
         return bytes;
       }()},
      {"does not compress", Random(6000, 1)},
      {"a match at the farthest offset",
       Joined({far_part, Random(com_packer::kMaxOffset - far_part.size(), 2), far_part})},
      {"a match one byte too far",
       Joined({far_part, Random(com_packer::kMaxOffset - far_part.size() + 1, 3), far_part})},
      {"a match of 256 bytes back", Joined({far_part, far_part})},
      {"few values", Random(3000, 4, 3)},
      {"text", Text("the scroller scrolls, the scroller scrolls on, the scroller scrolled")},
  };
}

TEST(LzFormatTest, AwkwardInputsRoundTrip) {
  for (const Input& input : AwkwardInputs()) {
    SCOPED_TRACE(input.name);
    const Bytes packed = Pack(input.bytes);
    // The stream does not say how long its data is, so the reader must be given the size.
    const std::optional<Bytes> unpacked = Unpack(packed, input.bytes.size());
    ASSERT_TRUE(unpacked.has_value());
    EXPECT_EQ(*unpacked, input.bytes);
  }
}

TEST(LzFormatTest, RunsShrinkAndDataThatDoesNotCompressGrowsByItsFlagsAlone) {
  EXPECT_TRUE(Pack({}).empty());
  // By the costs in FewestBits(), a literal takes 9 bits and a match at offset 1 for the other
  // 4999 bytes takes 2 + 1 + 8 + 25, which makes 45 bits, or 6 bytes when stored. The bound leaves
  // a little room.
  EXPECT_LE(Pack(Bytes(5000, 0xFF)).size(), 8u);
  // Literals cost 9 bits each: never more than one flag byte for eight of them.
  const Bytes random = Random(6000, 1);
  // The added term is size / 8 rounded up: 6000 random bytes may grow to 6750 and no further.
  EXPECT_LE(Pack(random).size(), random.size() + (random.size() + 7) / 8);
}

TEST(LzFormatTest, BrokenStreamsAreRefused) {
  const Bytes data = Text("abcabcabcabcabcabc, abcabcabcabc");
  const Bytes packed = Pack(data);
  // The stream must be good before it is damaged; otherwise the refusals below would prove
  // nothing.
  ASSERT_EQ(Unpack(packed, data.size()), data);
  struct Case {
    const char* name;
    Bytes packed;
    std::size_t size;
  };
  // The first three rows spoil the real stream or the size asked for. The others are written by
  // hand: flag bits are read from the top of their byte downwards, and literals and offsets follow
  // as whole bytes.
  const Case cases[] = {
      {"cut short", Bytes(packed.begin(), packed.end() - 1), data.size()},
      {"a byte beyond the last token", Joined({packed, {0}}), data.size()},
      {"bytes asked for beyond the stream", packed, data.size() + 1},
      // Bits 0 (a literal: 'x'), 1, 1 (a new match), 0 (gamma 1: H = 0), then
      // the offset byte 1 (offset 2) and bit 0 (length 2), after one byte.
      {"a match reaching before the start", {0b01100000, 'x', 1}, 3},
      // Bits 0 ('x'), 1, 0: a match at the last offset, of which there is none.
      {"a repeated match before any match", {0b01000000, 'x'}, 2},
      // As the first, with offset byte 0 (offset 1): 2 bytes where 1 is left.
      {"a length past the image", {0b01100000, 'x', 0}, 2},
  };
  for (const Case& broken : cases) {
    SCOPED_TRACE(broken.name);
    EXPECT_FALSE(Unpack(broken.packed, broken.size).has_value());
  }
}

// The fewest bits any token sequence of the format takes for `data`, by an
// exhaustive search over every literal and match at every offset and length,
// with the last offset and what came last as its state.
std::size_t FewestBits(const Bytes& data) {
  // The length of a gamma code: one bit for 1, and two more for each doubling, so 2 and 3 take 3
  // bits and 4 to 7 take 5. The values passed in start at 1.
  const auto gamma = [](std::size_t value) {
    std::size_t bits = 1;
    for (; value > 1; value >>= 1) bits += 2;
    return bits;
  };
  // The cost of the rest depends on these three things alone. Remembering it keeps the search from
  // working through the same tail again for each way of reaching it.
  std::map<std::tuple<std::size_t, std::size_t, bool>, std::size_t> known;
  std::function<std::size_t(std::size_t, std::size_t, bool)> rest =
      [&](std::size_t at, std::size_t last, bool after_literal) -> std::size_t {
    if (at == data.size()) return 0;
    const auto key = std::make_tuple(at, last, after_literal);
    if (auto found = known.find(key); found != known.end()) return found->second;
    // A literal is possible at every position, so it gives the first bound: a flag bit and 8 bits
    // of data. It leaves the last offset as it was.
    std::size_t best = 9 + rest(at + 1, last, true);
    for (std::size_t offset = 1; offset <= at; ++offset) {
      // Tries every length up to the first byte that differs. A length may exceed its offset, as a
      // match can read bytes it has just written; that is how a run becomes one token.
      for (std::size_t length = 1;
           at + length <= data.size() && data[at + length - 1] == data[at + length - 1 - offset];
           ++length) {
        // The last offset can be used again only straight after a literal. It costs no offset
        // bits, so even a length of 1 is allowed.
        if (after_literal && offset == last) {
          best = std::min(best, 2 + gamma(length) + rest(at + length, offset, false));
        }
        if (length >= 2) {
          // After a match there is no repeated match to tell apart, so one flag bit is enough.
          // Offset 300 with length 5 after a literal costs 2 + gamma(2) + 8 + gamma(4) = 2 + 3 + 8
          // + 5 = 18 bits.
          const std::size_t bits =
              (after_literal ? 2 : 1) + gamma((offset - 1) / 256 + 1) + 8 + gamma(length - 1);
          best = std::min(best, bits + rest(at + length, offset, false));
        }
      }
    }
    known[key] = best;
    return best;
  };
  // Real offsets start at 1, so a last offset of 0 matches none of them, and no repeated match can
  // come before the first new one.
  return rest(0, 0, true);
}

TEST(LzFormatTest, TheParseIsAsSmallAsAnExhaustiveSearchFinds) {
  for (unsigned seed = 0; seed < 40; ++seed) {
    // Between 10 and 21 bytes of 2 to 4 values: short enough to search exhaustively, with enough
    // repeats for the choices to matter.
    const Bytes data = Random(10 + seed % 12, seed, 2 + static_cast<int>(seed % 3));
    SCOPED_TRACE(std::string(data.begin(), data.end()));
    const Bytes packed = Pack(data);
    com_packer::StreamCounts counts;
    ASSERT_EQ(Unpack(packed, data.size(), &counts), data);
    // Whole bytes count 8 bits each, and the bytes that hold flags count only the bits in use. The
    // unused end of the last one is left out, since FewestBits() knows no padding.
    const std::size_t bits = 8 * (packed.size() - counts.bit_bytes) + counts.bits;
    EXPECT_EQ(bits, FewestBits(data));
  }
}

TEST(PictureOrderTest, ColumnsRunDownwardsAndComeBackAsRows) {
  // Width comes first, then height, so each column below has two bytes.
  const com_packer::PictureShape shape{3, 2};
  const Bytes rows = {1, 2, 3,  //
                      4, 5, 6};
  const Bytes columns = com_packer::ColumnsFirst(rows, shape);
  EXPECT_EQ(columns, (Bytes{1, 4, 2, 5, 3, 6}));
  EXPECT_EQ(com_packer::RowsFirst(columns, shape), rows);
}

// An unpacker as the packer sees it: a jump, its header with run_at and its
// size, and code it does not read.
Bytes FakeUnpacker(std::size_t run_at = 0xFC00, std::size_t size = 240) {
  Bytes unpacker(size, 0x90);
  // Both words are stored low byte first: 0xFC00 becomes 0x00, 0xFC. The size must be at least 6
  // for these writes to stay inside the vector.
  unpacker[2] = static_cast<uint8_t>(run_at & 0xFF);
  unpacker[3] = static_cast<uint8_t>(run_at >> 8);
  unpacker[4] = static_cast<uint8_t>(size & 0xFF);
  unpacker[5] = static_cast<uint8_t>(size >> 8);
  return unpacker;
}

// A program of code-like bytes around a picture with colour ramps down its
// columns.
struct Program {
  Bytes image;
  // Describes the image above, so it is filled in once the image is complete and again whenever
  // the image is replaced.
  com_packer::PlainProgram plain;
};

Program ProgramWithPicture(std::size_t picture_offset, com_packer::PictureShape shape,
                           std::size_t after = 500) {
  Program program;
  program.image = Random(picture_offset, 11, 40);
  for (std::size_t y = 0; y < shape.height; ++y) {
    for (std::size_t x = 0; x < shape.width; ++x) {
      // Going down a column the value rises by 1 and starts over after 16 rows; every 7 columns it
      // moves up by 16. At x = 8, y = 3 it is 16 + 3 + 1 = 20. In wide pictures the cast keeps the
      // low 8 bits.
      program.image.push_back(static_cast<uint8_t>(x / 7 * 16 + y % 16 + 1));
    }
  }
  const Bytes tail = Random(after, 12, 40);
  program.image.insert(program.image.end(), tail.begin(), tail.end());
  program.plain = {program.image, picture_offset, shape};
  return program;
}

TEST(PackedComTest, TheFileUnpacksToThePlainImage) {
  const Bytes unpacker = FakeUnpacker();
  // A picture in the middle of the program, a program that is nothing but its picture, and a tiny
  // picture with one byte after it.
  const Program shapes[] = {ProgramWithPicture(1000, {288, 102}), ProgramWithPicture(0, {10, 2}, 0),
                            ProgramWithPicture(3, {1, 4}, 1)};
  for (const Program& program : shapes) {
    SCOPED_TRACE(program.image.size());
    const com_packer::PackResult packed = com_packer::PackCom(unpacker, program.plain);
    ASSERT_EQ(packed.error, "");
    // The packer writes the header's words alone.
    const auto header_end = com_packer::kHeaderAt + com_packer::kHeaderBytes;
    // The jump, run_at and the size, six bytes in all, must come through as the unpacker had them,
    // and so must everything after the header.
    ASSERT_TRUE(std::equal(unpacker.begin(), unpacker.begin() + 6, packed.com.begin()));
    ASSERT_TRUE(
        std::equal(unpacker.begin() + header_end, unpacker.end(), packed.com.begin() + header_end));
    EXPECT_EQ(com_packer::UnpackCom(packed.com), program.image);
  }
}

TEST(PackedComTest, WhatTheUnpackerCannotDoIsRefusedByName) {
  const Program odd = ProgramWithPicture(100, {8, 3});
  const Program outside = [] {
    Program program = ProgramWithPicture(100, {8, 4});
    // The picture takes 8 * 4 = 32 bytes but starts 8 before the end, so it reaches 24 bytes past
    // it.
    program.plain.picture_offset = program.image.size() - 8;
    return program;
  }();
  const Program too_big = [] {
    Program program = ProgramWithPicture(30000, {8, 4});
    // Random bytes cannot be packed smaller, and the picture at 30000 still lies inside them, so
    // the size is the only thing wrong.
    program.image = Random(33000, 5);
    program.plain.image = program.image;
    return program;
  }();
  struct Case {
    const char* name;
    Bytes unpacker;
    const Program& program;
    const char* error;
  };
  // The last two rows use the program with the odd height as well, yet expect the unpacker's own
  // fault to be named, so that has to be found before the height is looked at.
  const Case cases[] = {
      {"an odd height", FakeUnpacker(), odd, "even height"},
      {"a picture past the image's end", FakeUnpacker(), outside, "outside the image"},
      {"an image too big for the segment", FakeUnpacker(), too_big, "does not fit"},
      {"an unpacker too close to the stack", FakeUnpacker(0xFD20), odd, "DOS's stack"},
      {"no room for a header", Bytes(8, 0x90), odd, "header"},
  };
  for (const Case& refused : cases) {
    SCOPED_TRACE(refused.name);
    const com_packer::PackResult packed =
        com_packer::PackCom(refused.unpacker, refused.program.plain);
    // A refusal gives no file at all, only a message that must contain the phrase from the table.
    EXPECT_TRUE(packed.com.empty());
    EXPECT_NE(packed.error.find(refused.error), std::string::npos) << packed.error;
  }
}

TEST(PackedComTest, ADamagedFileIsNotTakenForTheImage) {
  const Program program = ProgramWithPicture(1000, {288, 102});
  const com_packer::PackResult packed = com_packer::PackCom(FakeUnpacker(), program.plain);
  ASSERT_EQ(packed.error, "");
  Bytes cut = packed.com;
  cut.pop_back();
  EXPECT_FALSE(com_packer::UnpackCom(cut).has_value());
  Bytes header = packed.com;
  // Flipping a bit changes the byte whatever it held. This copy is otherwise whole, so the refusal
  // can come only from the header.
  header[com_packer::kHeaderAt + 4] ^= 0x01;  // unpack_at
  EXPECT_FALSE(com_packer::UnpackCom(header).has_value());
}

}  // namespace
