#include "host_common/time_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace host_common {
namespace {

using pc::Dots;
using pc::kDotsPerMillisecond;
using pc::kDotsPerSecond;
using pc::When;

constexpr Dots kDotsPerMinute = 60 * kDotsPerSecond;
constexpr Dots kDotsPerHour = 60 * kDotsPerMinute;
constexpr int kMaxFractionDigits = 9;

// One unit of time: `dots` of the dot clock in `per` of it (a microsecond is
// 25.175 dots).
struct Unit {
  std::string_view suffix;
  Dots dots;
  Dots per = 1;
};
// "ms" before "m" and "s", so that the longest suffix wins.
constexpr std::array<Unit, 5> kUnits{{
    {"us", kDotsPerMillisecond, 1000},
    {"ms", kDotsPerMillisecond},
    {"s", kDotsPerSecond},
    {"m", kDotsPerMinute},
    {"h", kDotsPerHour},
}};

// Room for a part's dots times its fraction's scale.
__extension__ using Wide = unsigned __int128;

bool Shorter(const Unit& a, const Unit& b) {
  return Wide{a.dots} * b.per < Wide{b.dots} * a.per;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whole digits into `value`; false when empty, not all digits or too large.
bool ParseDigits(std::string_view digits, std::uint64_t& value) {
  if (digits.empty()) return false;
  value = 0;
  for (const char c : digits) {
    if (!IsDigit(c)) return false;
    if (__builtin_mul_overflow(value, 10, &value) ||
        __builtin_add_overflow(value, static_cast<std::uint64_t>(c - '0'), &value)) {
      return false;
    }
  }
  return true;
}

// The unit that `text` starts with; the longest suffix wins.
const Unit* UnitAtStart(std::string_view text) {
  for (const Unit& unit : kUnits) {
    if (text.starts_with(unit.suffix)) return &unit;
  }
  return nullptr;
}

// One number in one unit ("1.5" of seconds), rounded up to the next dot.
std::optional<Dots> PartDots(std::string_view number, const Unit& unit) {
  const std::size_t point = number.find('.');
  std::uint64_t whole_value = 0;
  if (!ParseDigits(number.substr(0, point), whole_value)) return std::nullopt;
  Dots whole_dots = 0;
  if (__builtin_mul_overflow(whole_value, unit.dots, &whole_dots)) return std::nullopt;
  std::uint64_t fraction_value = 0;
  std::uint64_t scale = 1;
  if (point != std::string_view::npos) {
    const std::string_view fraction = number.substr(point + 1);
    if (fraction.size() > kMaxFractionDigits || !ParseDigits(fraction, fraction_value)) {
      return std::nullopt;
    }
    for (std::size_t i = 0; i < fraction.size(); ++i) scale *= 10;
  }
  // (whole + fraction / scale) * dots / per, rounded up; whole * dots fits in 64
  // bits, so the product with the scale (at most 10^9) fits in 128.
  const Wide numerator = (Wide{whole_value} * scale + fraction_value) * unit.dots;
  const Wide denominator = Wide{scale} * unit.per;
  const Wide dots = (numerator + denominator - 1) / denominator;
  if (dots > Wide{~Dots{0}}) return std::nullopt;
  return static_cast<Dots>(dots);
}

}  // namespace

std::optional<Dots> ParseDuration(std::string_view text) {
  if (text.empty()) return std::nullopt;
  Dots total = 0;
  const Unit* previous = nullptr;
  while (!text.empty()) {
    const std::size_t number_length = std::min(text.find_first_not_of("0123456789."), text.size());
    const std::string_view number = text.substr(0, number_length);
    const Unit* unit = UnitAtStart(text.substr(number_length));
    if (unit == nullptr) return std::nullopt;
    text.remove_prefix(number_length + unit->suffix.size());
    // Each part in a smaller unit than the one before ("1h30m", "1m30s"), and
    // a fraction only in the last.
    if (previous != nullptr && !Shorter(*unit, *previous)) return std::nullopt;
    if (!text.empty() && number.find('.') != std::string_view::npos) return std::nullopt;
    const std::optional<Dots> dots = PartDots(number, *unit);
    if (!dots || __builtin_add_overflow(total, *dots, &total)) return std::nullopt;
    // A later part stays below the unit above its own: "1m90s" and "1h60m" are
    // no clock's reading.
    if (previous != nullptr && *dots >= (unit + 1)->dots) return std::nullopt;
    previous = unit;
  }
  return total;
}

std::optional<When> ParseWhen(std::string_view text) {
  if (text.starts_with('f')) {
    std::uint64_t frame = 0;
    if (!ParseDigits(text.substr(1), frame) || frame == 0) return std::nullopt;
    return When{.kind = When::Kind::kFrame, .frame = frame};
  }
  const std::optional<Dots> time = ParseDuration(text);
  if (!time) return std::nullopt;
  return When{.kind = When::Kind::kTime, .time = *time};
}

std::string FormatDuration(Dots duration) {
  char text[32];
  if (duration != 0 && duration % kDotsPerHour == 0) {
    std::snprintf(text, sizeof text, "%lluh",
                  static_cast<unsigned long long>(duration / kDotsPerHour));
  } else if (duration != 0 && duration % kDotsPerMinute == 0) {
    std::snprintf(text, sizeof text, "%llum",
                  static_cast<unsigned long long>(duration / kDotsPerMinute));
  } else if (duration < kDotsPerSecond && duration % kDotsPerMillisecond == 0) {
    std::snprintf(text, sizeof text, "%llums",
                  static_cast<unsigned long long>(duration / kDotsPerMillisecond));
  } else {
    // Seconds with six decimals, rounded up so that no time above 0 reads as
    // 0s, then without the trailing zeros.
    std::uint64_t us = pc::DotsToMicroseconds(duration);
    if (duration % kDotsPerMillisecond * 1000 % kDotsPerMillisecond != 0) ++us;
    int length = std::snprintf(text, sizeof text, "%llu.%06llu",
                               static_cast<unsigned long long>(us / 1'000'000),
                               static_cast<unsigned long long>(us % 1'000'000));
    while (text[length - 1] == '0') --length;
    if (text[length - 1] == '.') --length;
    text[length] = 's';
    text[length + 1] = '\0';
  }
  return text;
}

}  // namespace host_common
