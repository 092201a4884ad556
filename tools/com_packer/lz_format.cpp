#include "tools/com_packer/lz_format.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace com_packer {
namespace {

std::size_t GammaBits(std::size_t value) {
  return 2 * std::bit_width(value) - 1;
}

std::size_t HighPart(std::size_t offset) {
  return (offset - 1) / 256;
}

constexpr std::size_t kLiteralBits = 9;

// A new match costs one flag bit more after a literal, where a repeated match
// is its alternative.
std::size_t NewMatchBits(bool after_literal, std::size_t offset, std::size_t length) {
  return (after_literal ? 2 : 1) + GammaBits(HighPart(offset) + 1) + 8 + GammaBits(length - 1);
}

std::size_t RepeatedMatchBits(std::size_t length) {
  return 2 + GammaBits(length);
}

// The cost of a parse: its size in bits first, then its number of tokens, so
// that of two parses of one size the one the unpacker runs faster wins.
constexpr uint64_t kBitWeight = uint64_t{1} << 32;

uint64_t Cost(std::size_t bits) {
  return bits * kBitWeight + 1;
}

class BitWriter {
 public:
  void Bit(bool bit) {
    if (used_ == 8) {
      bit_byte_ = out_.size();
      out_.push_back(0);
      used_ = 0;
    }
    if (bit) {
      out_[bit_byte_] |= static_cast<uint8_t>(0x80 >> used_);
    }
    ++used_;
  }
  void Byte(uint8_t value) { out_.push_back(value); }
  void Gamma(std::size_t value) {
    for (int bit = std::bit_width(value) - 2; bit >= 0; --bit) {
      Bit(true);
      Bit(((value >> bit) & 1) != 0);
    }
    Bit(false);
  }
  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
  std::size_t bit_byte_ = 0;
  int used_ = 8;
};

// Positions of earlier occurrences of each position's first two bytes, nearest
// first: previous[i] is the last j < i with the same two bytes, or -1.
std::vector<int64_t> PreviousPairs(std::span<const uint8_t> data) {
  std::vector<int64_t> previous(data.size(), -1);
  std::vector<int64_t> last(65536, -1);
  for (std::size_t i = 0; i + 1 < data.size(); ++i) {
    const std::size_t pair = std::size_t{data[i]} << 8 | data[i + 1];
    previous[i] = last[pair];
    last[pair] = static_cast<int64_t>(i);
  }
  return previous;
}

// One way to reach a position: its cost, the offset a repeated match would
// take from there, and the token that led to it.
struct Arrival {
  uint64_t cost = std::numeric_limits<uint64_t>::max();
  std::size_t last_offset = 0;  // 0: no match yet
  bool after_literal = true;    // as at the start
  std::size_t from = 0;
  std::size_t from_arrival = 0;
  std::size_t length = 0;  // 1: a literal
  bool repeated = false;
};

// The cheapest arrivals at one position, cheapest first, each with its own
// last offset.
class Arrivals {
 public:
  explicit Arrivals(std::size_t room) : room_(room) {}
  void Offer(const Arrival& arrival) {
    for (std::size_t i = 0; i < kept_.size(); ++i) {
      if (kept_[i].last_offset == arrival.last_offset &&
          kept_[i].after_literal == arrival.after_literal) {
        if (arrival.cost >= kept_[i].cost) {
          return;
        }
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    if (kept_.size() == room_ && arrival.cost >= kept_.back().cost) {
      return;
    }
    auto at = std::upper_bound(kept_.begin(), kept_.end(), arrival,
                               [](const Arrival& a, const Arrival& b) { return a.cost < b.cost; });
    kept_.insert(at, arrival);
    if (kept_.size() > room_) {
      kept_.pop_back();
    }
  }
  const std::vector<Arrival>& Kept() const { return kept_; }

 private:
  std::size_t room_;
  std::vector<Arrival> kept_;
};

std::size_t CommonLength(std::span<const uint8_t> data, std::size_t from, std::size_t at) {
  std::size_t length = 0;
  while (at + length < data.size() && data[from + length] == data[at + length]) {
    ++length;
  }
  return length;
}

constexpr std::size_t kNearMatches = 16;

// Of a match longer than kLongMatch, the parse tries the lengths up to it and
// the whole match: splitting a long match elsewhere saves nothing on intro.com,
// and trying every length would make runs cost time in their square.
constexpr std::size_t kLongMatch = 64;

std::size_t NextLength(std::size_t length, std::size_t longest) {
  return length < kLongMatch || length == longest ? length + 1 : longest;
}

struct Match {
  std::size_t offset;
  std::size_t length;
};

// The earlier matches at `at` worth a new match, each at its full length: the
// nearest kNearMatches, which may set the offset that a repeated match takes
// later, and beyond them those longer than every nearer one.
void EarlierMatches(std::span<const uint8_t> data, const std::vector<int64_t>& previous,
                    std::size_t at, std::vector<Match>& matches) {
  matches.clear();
  std::size_t reached = kMinMatch - 1;
  for (int64_t j = previous[at]; j >= 0 && at - static_cast<std::size_t>(j) <= kMaxOffset;
       j = previous[static_cast<std::size_t>(j)]) {
    const std::size_t from = static_cast<std::size_t>(j);
    const bool near = matches.size() < kNearMatches;
    if (!near && (at + reached >= data.size() || data[from + reached] != data[at + reached])) {
      continue;
    }
    const std::size_t length = CommonLength(data, from, at);
    if (near || length > reached) {
      matches.push_back({at - from, length});
      reached = std::max(reached, length);
    }
  }
}

}  // namespace

std::vector<uint8_t> Pack(std::span<const uint8_t> data, std::size_t arrivals) {
  const std::size_t size = data.size();
  const std::vector<int64_t> previous = PreviousPairs(data);
  std::vector<Arrivals> reach(size + 1, Arrivals(std::max<std::size_t>(arrivals, 1)));
  reach[0].Offer(Arrival{.cost = 0});
  std::vector<Match> matches;
  for (std::size_t i = 0; i < size; ++i) {
    const std::vector<Arrival>& here = reach[i].Kept();
    // A new match leaves no trace of the way here: the cheapest arrival of each
    // state serves.
    const Arrival* cheapest[2] = {nullptr, nullptr};
    for (std::size_t a = 0; a < here.size(); ++a) {
      const Arrival& arrival = here[a];
      if (cheapest[arrival.after_literal] == nullptr) {
        cheapest[arrival.after_literal] = &arrival;
      }
      reach[i + 1].Offer({arrival.cost + Cost(kLiteralBits), arrival.last_offset, true, i, a, 1});
      const std::size_t last = arrival.last_offset;
      if (!arrival.after_literal || last == 0 || last > i) {
        continue;
      }
      const std::size_t length = CommonLength(data, i - last, i);
      for (std::size_t n = 1; n <= length; n = NextLength(n, length)) {
        reach[i + n].Offer({arrival.cost + Cost(RepeatedMatchBits(n)), last, false, i, a, n, true});
      }
    }
    EarlierMatches(data, previous, i, matches);
    for (const Arrival* arrival : cheapest) {
      if (arrival == nullptr) {
        continue;
      }
      const std::size_t a = static_cast<std::size_t>(arrival - here.data());
      for (const Match& match : matches) {
        for (std::size_t length = kMinMatch; length <= match.length;
             length = NextLength(length, match.length)) {
          const std::size_t bits = NewMatchBits(arrival->after_literal, match.offset, length);
          reach[i + length].Offer(
              {arrival->cost + Cost(bits), match.offset, false, i, a, length, false});
        }
      }
    }
  }
  std::vector<Arrival> tokens;
  for (std::size_t at = size, a = 0; at > 0;) {
    const Arrival& arrival = reach[at].Kept()[a];
    tokens.push_back(arrival);
    at = arrival.from;
    a = arrival.from_arrival;
  }
  BitWriter writer;
  bool after_literal = true;
  for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) {
    if (token->length == 1 && !token->repeated) {
      writer.Bit(false);
      writer.Byte(data[token->from]);
      after_literal = true;
      continue;
    }
    writer.Bit(true);
    if (after_literal) {
      writer.Bit(!token->repeated);
    }
    if (token->repeated) {
      writer.Gamma(token->length);
    } else {
      writer.Gamma(HighPart(token->last_offset) + 1);
      writer.Byte(static_cast<uint8_t>((token->last_offset - 1) & 0xFF));
      writer.Gamma(token->length - 1);
    }
    after_literal = false;
  }
  return writer.Take();
}

namespace {

class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> packed) : packed_(packed) {}
  bool Bit() {
    if (left_ == 0) {
      bits_ = Byte();
      left_ = 8;
      ++bit_bytes_;
    }
    --left_;
    ++bits_read_;
    return ((bits_ >> left_) & 1) != 0;
  }
  uint8_t Byte() {
    if (at_ == packed_.size()) {
      failed_ = true;
      return 0;
    }
    return packed_[at_++];
  }
  // Values above `limit` fail the stream, before they could overflow.
  std::size_t Gamma(std::size_t limit) {
    std::size_t value = 1;
    while (!failed_ && Bit()) {
      value = value * 2 + (Bit() ? 1 : 0);
      if (value > limit) {
        failed_ = true;
      }
    }
    return value;
  }
  bool Failed() const { return failed_; }
  bool AllRead() const { return at_ == packed_.size(); }
  std::size_t BitBytes() const { return bit_bytes_; }
  std::size_t BitsRead() const { return bits_read_; }

 private:
  std::span<const uint8_t> packed_;
  std::size_t at_ = 0;
  uint8_t bits_ = 0;
  int left_ = 0;
  bool failed_ = false;
  std::size_t bit_bytes_ = 0;
  std::size_t bits_read_ = 0;
};

}  // namespace

std::optional<std::vector<uint8_t>> Unpack(std::span<const uint8_t> packed, std::size_t size,
                                           StreamCounts* counts) {
  std::vector<uint8_t> out;
  out.reserve(size);
  BitReader reader(packed);
  std::size_t offset = 0;
  bool after_literal = true;
  while (out.size() < size && !reader.Failed()) {
    if (!reader.Bit()) {
      const uint8_t literal = reader.Byte();
      out.push_back(literal);
      after_literal = true;
      continue;
    }
    std::size_t length = 0;
    if (after_literal && !reader.Bit()) {
      length = reader.Gamma(size);
    } else {
      const std::size_t high = reader.Gamma(kMaxOffset / 256) - 1;
      offset = high * 256 + reader.Byte() + 1;
      length = reader.Gamma(size) + 1;
    }
    after_literal = false;
    if (reader.Failed() || offset == 0 || offset > out.size() || length > size - out.size()) {
      return std::nullopt;
    }
    for (std::size_t n = 0; n < length; ++n) {
      out.push_back(out[out.size() - offset]);
    }
  }
  if (reader.Failed() || !reader.AllRead()) {
    return std::nullopt;
  }
  if (counts != nullptr) {
    *counts = {reader.BitBytes(), reader.BitsRead()};
  }
  return out;
}

}  // namespace com_packer
