// Writing rows of Values through a caller's printf conversion, fast. The
// print formats are plain conversions such as "%4ld " or " %4ld  ": for a
// format made of literal text around one "%ld" with an optional width, the
// digits are formatted here into a buffer and written in one call, byte for
// byte what fprintf would write; any other format goes through fprintf.
#ifndef HEDRONA_ARITH_VALUE_FORMAT_H
#define HEDRONA_ARITH_VALUE_FORMAT_H

#include <cstdio>
#include <cstring>

#include "hedrona/arith.h"

namespace hedrona_text {

class ValueFormat {
 public:
  explicit ValueFormat(const char *format) : format_(format) { parse(); }

  // Writes the n Values at row with the format, one after the other.
  void write(FILE *out, const Value *row, unsigned n) const {
    TextBuffer text(out);
    values(text, row, n);
  }

  // Output gathered in a buffer and written in large pieces. Whatever else
  // writes on the stream in between must flush it first.
  class TextBuffer {
   public:
    explicit TextBuffer(FILE *out) : out_(out) {}
    ~TextBuffer() { flush(); }
    TextBuffer(const TextBuffer &) = delete;
    TextBuffer &operator=(const TextBuffer &) = delete;
    void text(const char *s) {
      const size_t n = strlen(s);
      if (n > sizeof buffer_) {
        flush();
        fwrite(s, 1, n, out_);
        return;
      }
      char *at = room(n);
      memcpy(at, s, n);
      used_ += n;
    }
    void flush() {
      if (used_ > 0) fwrite(buffer_, 1, used_, out_);
      used_ = 0;
    }
    FILE *stream() const { return out_; }

   private:
    friend class ValueFormat;
    char *room(size_t n) {
      if (used_ + n > sizeof buffer_) flush();
      return buffer_ + used_;
    }
    FILE *out_;
    size_t used_ = 0;
    char buffer_[8192];
  };

  // Appends the n Values at row to text.
  void values(TextBuffer &text, const Value *row, unsigned n) const {
    if (!simple_) {
      text.flush();
      for (unsigned j = 0; j < n; j++) fprintf(text.stream(), format_, row[j]);
      return;
    }
    for (unsigned j = 0; j < n; j++) {
      char *at = text.room(longest_);
      text.used_ += format_one(at, row[j]);
    }
  }

  // Whether the format was recognised (for the tests of the formatter).
  bool simple() const { return simple_; }

 private:
  void parse() {
    const char *percent = strchr(format_, '%');
    if (!percent) return;
    const char *c = percent + 1;
    unsigned width = 0;
    // A leading 0 or any flag is left to fprintf.
    if (*c == '0') return;
    while (*c >= '0' && *c <= '9') {
      width = width * 10 + (unsigned)(*c - '0');
      if (width > 64) return;
      c++;
    }
    if (c[0] != 'l' || c[1] != 'd') return;
    const char *suffix = c + 2;
    if (strchr(suffix, '%')) return;
    prefix_len_ = (size_t)(percent - format_);
    suffix_ = suffix;
    suffix_len_ = strlen(suffix);
    if (prefix_len_ > 64 || suffix_len_ > 64) return;
    width_ = width;
    // Sign and 19 digits at most, or the width.
    longest_ = prefix_len_ + suffix_len_ + (width > 20 ? width : 20);
    simple_ = true;
  }

  size_t format_one(char *out, Value v) const {
    static const char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[24];
    char *end = digits + sizeof digits, *d = end;
    // The magnitude as unsigned, so that the most negative Value has one.
    unsigned long magnitude = v < 0 ? 0ul - (unsigned long)v : (unsigned long)v;
    while (magnitude >= 100) {
      const unsigned r = (unsigned)(magnitude % 100);
      magnitude /= 100;
      d -= 2;
      d[0] = pairs[2 * r];
      d[1] = pairs[2 * r + 1];
    }
    if (magnitude >= 10) {
      d -= 2;
      d[0] = pairs[2 * magnitude];
      d[1] = pairs[2 * magnitude + 1];
    } else {
      *--d = (char)('0' + magnitude);
    }
    if (v < 0) *--d = '-';
    const size_t len = (size_t)(end - d);
    char *o = out;
    for (size_t c = 0; c < prefix_len_; c++) *o++ = format_[c];
    for (size_t pad = len; pad < width_; pad++) *o++ = ' ';
    for (size_t c = 0; c < len; c++) *o++ = d[c];
    for (size_t c = 0; c < suffix_len_; c++) *o++ = suffix_[c];
    return (size_t)(o - out);
  }

  const char *format_;
  const char *suffix_ = nullptr;
  size_t prefix_len_ = 0, suffix_len_ = 0, width_ = 0, longest_ = 0;
  bool simple_ = false;
};

}  // namespace hedrona_text

#endif
