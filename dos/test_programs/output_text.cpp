/*
 * Gathers characters in a fixed buffer, all through Put and its bounds check, until Write sends
 * them out and empties it.
 */
#include "dos/test_programs/output_text.h"

#include "dos/dos_calls.h"

void OutputText::Put(char c) {
  // Past the end the text is cut short; the reader sees the line incomplete.
  if (length_ < kCapacity) text_[length_++] = c;
}

void OutputText::Text(const char* text) {
  while (*text != '\0') Put(*text++);
}

void OutputText::Hex(uint16_t value, int digits) {
  // Highest digit first: 0x1B in two digits uses shifts 4 and 0, giving "1", then "B".
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    Put("0123456789ABCDEF"[(value >> shift) & 0xF]);
  }
}

void OutputText::Decimal(uint32_t value) {
  // Ten digits hold the largest 32-bit value, 4294967295. Division yields the lowest digit first,
  // hence the reversed output; zero still gives one digit.
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) Put(digits[--count]);
}

void OutputText::Write() {
  WriteToStandardOutput(text_, static_cast<uint16_t>(length_));
  length_ = 0;
}
