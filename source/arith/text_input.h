// Conversions shared by the text readers of the library.
#ifndef HEDRONA_TEXT_INPUT_H
#define HEDRONA_TEXT_INPUT_H

#include "hedrona/arith.h"

namespace hedrona_text {

// ' ' and '\t', '\n', '\v', '\f', '\r', which are consecutive codes.
inline bool is_space(char c) { return c == ' ' || (unsigned char)(c - '\t') <= '\r' - '\t'; }

// Converts the optional sign and decimal digits at the start of s as "%ld"
// does (no leading white space here: tokens have none). Out-of-range numbers
// clamp to the Value range. Returns the number of characters used (0 when s
// does not start with a number, and *out is then left alone).
inline int parse_value_prefix(const char *s, Value *out) {
  auto digit = [](char c) { return (unsigned)(c - '0') <= 9; };
  int i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  if (!digit(s[i])) return 0;
  // Eighteen digits stay below 10^18 < 2^63: no range test before then.
  const int unchecked = i + 18;
  uint64_t magnitude = 0;
  for (; i < unchecked && digit(s[i]); i++) magnitude = magnitude * 10 + (uint64_t)(s[i] - '0');
  if (digit(s[i])) {
    const uint64_t limit = negative ? (uint64_t)1 << 63 : ((uint64_t)1 << 63) - 1;
    // magnitude * 10 + d exceeds limit exactly when one of these says so.
    const uint64_t cutoff = limit / 10, last_digit = limit % 10;
    bool clamped = false;
    for (; digit(s[i]); i++) {
      const uint64_t d = (uint64_t)(s[i] - '0');
      if (clamped || magnitude > cutoff || (magnitude == cutoff && d > last_digit))
        clamped = true;
      else
        magnitude = magnitude * 10 + d;
    }
    if (clamped) magnitude = limit;
  }
  *out = negative ? (Value)(0 - magnitude) : (Value)magnitude;
  return i;
}

// Converts a count as "%d" does after leading white space, into a Value so
// that counts beyond the int range can be refused by the caller; false when
// no number is there.
inline bool parse_count_prefix(const char *s, Value *out, int *used) {
  int i = 0;
  while (is_space(s[i])) i++;
  int n = parse_value_prefix(s + i, out);
  if (n == 0) return false;
  *used = i + n;
  return true;
}

}  // namespace hedrona_text

#endif
