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
  int i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  if (s[i] < '0' || s[i] > '9') return 0;
  const uint64_t limit = negative ? (uint64_t)1 << 63 : ((uint64_t)1 << 63) - 1;
  // magnitude * 10 + digit exceeds limit exactly when one of these says so.
  const uint64_t cutoff = limit / 10, last_digit = limit % 10;
  uint64_t magnitude = 0;
  bool clamped = false;
  for (; s[i] >= '0' && s[i] <= '9'; i++) {
    uint64_t digit = (uint64_t)(s[i] - '0');
    if (clamped || magnitude > cutoff || (magnitude == cutoff && digit > last_digit)) {
      clamped = true;
      continue;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (clamped) magnitude = limit;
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
