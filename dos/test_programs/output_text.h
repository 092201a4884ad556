// Text for standard output, gathered in a buffer and written with one DOS call.
#pragma once

#include <stdint.h>

class OutputText {
 public:
  void Text(const char* text);
  // `value` in `digits` upper-case hexadecimal digits, leading zeros included.
  void Hex(uint16_t value, int digits);
  void Decimal(uint32_t value);
  // Writes what was gathered and starts again empty.
  void Write();

 private:
  void Put(char c);

  static constexpr int kCapacity = 160;
  char text_[kCapacity];
  int length_ = 0;
};
