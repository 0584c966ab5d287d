// Writing rows of Values through a caller's printf conversion, fast. The
// print formats are plain conversions such as "%4ld " or " %4ld  ": for a
// format made of literal text around one "%ld" with an optional width, the
// digits are formatted here into a buffer and written in one call, byte for
// byte what fprintf would write; any other format goes through fprintf.
#ifndef HEDRONA_ARITH_VALUE_FORMAT_H
#define HEDRONA_ARITH_VALUE_FORMAT_H

#include <cstdio>
#include <cstdlib>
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
    // Large pieces make fewer, cheaper writes; without the heap the output
    // still goes out, in small pieces.
    explicit TextBuffer(FILE *out) : out_(out) {
      if (char *large = (char *)malloc(kLarge)) {
        buffer_ = large;
        capacity_ = kLarge;
      }
    }
    ~TextBuffer() {
      flush();
      if (buffer_ != small_) free(buffer_);
    }
    TextBuffer(const TextBuffer &) = delete;
    TextBuffer &operator=(const TextBuffer &) = delete;
    void text(const char *s) {
      const size_t n = strlen(s);
      if (n > capacity_) {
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
      if (used_ + n > capacity_) flush();
      return buffer_ + used_;
    }
    static constexpr size_t kLarge = 65536;
    FILE *out_;
    size_t used_ = 0;
    char small_[1024];
    char *buffer_ = small_;
    size_t capacity_ = sizeof small_;
  };

  // Appends the n Values at row to text.
  void values(TextBuffer &text, const Value *row, unsigned n) const {
    if (!simple_) {
      text.flush();
      for (unsigned j = 0; j < n; j++) fprintf(text.stream(), format_, row[j]);
      return;
    }
    // Room for a whole run of values at once, so that the loop that formats
    // them checks nothing; the slack takes the fixed-size copies.
    const unsigned run = (unsigned)((text.capacity_ - kSlack) / longest_);
    while (n > 0) {
      const unsigned k = n < run ? n : run;
      char *at = text.room(k * longest_ + kSlack);
      char *o = at;
      for (unsigned j = 0; j < k; j++) o = format_one(o, row[j]);
      text.used_ += (size_t)(o - at);
      row += k;
      n -= k;
    }
  }

  // Whether the format was recognised (for the tests of the formatter).
  bool simple() const { return simple_; }

 private:
  // Bytes written past the end of a value by the fixed-size copies.
  static constexpr size_t kSlack = 64;
  static constexpr size_t kShort = 16;
  // Longest text of a value of one digit that takes the short way.
  static constexpr size_t kDigitText = 32;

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
    suffix_len_ = strlen(suffix);
    if (prefix_len_ > 64 || suffix_len_ > 64) return;
    memcpy(prefix_, format_, prefix_len_);
    memcpy(suffix_, suffix, suffix_len_);
    width_ = width;
    // Sign and 19 digits at most, or the width.
    longest_ = prefix_len_ + suffix_len_ + (width > 20 ? width : 20);
    simple_ = true;
    // The text of 0, for the values of one digit.
    const size_t field = width > 1 ? width : 1;
    if (prefix_len_ + field + suffix_len_ <= kDigitText) {
      memset(digit_text_, ' ', kDigitText);
      memcpy(digit_text_, prefix_, prefix_len_);
      digit_at_ = prefix_len_ + field - 1;
      digit_text_[digit_at_] = '0';
      memcpy(digit_text_ + digit_at_ + 1, suffix_, suffix_len_);
      digit_text_len_ = digit_at_ + 1 + suffix_len_;
    }
  }

  static unsigned digit_count(unsigned long m) {
    unsigned n = 1;
    for (;;) {
      if (m < 10) return n;
      if (m < 100) return n + 1;
      if (m < 1000) return n + 2;
      if (m < 10000) return n + 3;
      m /= 10000;
      n += 4;
    }
  }

  // Writes one value at out, which has kSlack bytes to spare beyond it;
  // returns the end of what it wrote. The affixes and the padding are copied
  // in fixed-size pieces that the later writes overwrite.
  char *format_one(char *out, Value v) const {
    // One digit, and its sign within the width: the text of 0 with the digit
    // put in, the most common value of a constraint or generator row.
    if (digit_text_len_ > 0 && v >= -9 && v <= 9 && (v >= 0 || width_ > 1)) {
      memcpy(out, digit_text_, kDigitText);
      out[digit_at_] = (char)('0' + (v < 0 ? -v : v));
      if (v < 0) out[digit_at_ - 1] = '-';
      return out + digit_text_len_;
    }
    static const char pairs[] =
        "0001020304050607080910111213141516171819202122"
        "2324252627282930313233343536373839"
        "4041424344454647484950515253545556575859606162"
        "6364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char *o = out;
    if (prefix_len_ <= kShort)
      memcpy(o, prefix_, kShort);
    else
      memcpy(o, prefix_, prefix_len_);
    o += prefix_len_;
    // The magnitude as unsigned, so that the most negative Value has one.
    unsigned long magnitude = v < 0 ? 0ul - (unsigned long)v : (unsigned long)v;
    const size_t len = digit_count(magnitude) + (v < 0 ? 1 : 0);
    size_t field = len;
    if (len < width_) {
      field = width_;
      if (width_ <= 2 * kShort)
        memset(o, ' ', 2 * kShort);
      else
        memset(o, ' ', width_);
    }
    char *d = o + field;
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
    o += field;
    if (suffix_len_ <= kShort)
      memcpy(o, suffix_, kShort);
    else
      memcpy(o, suffix_, suffix_len_);
    return o + suffix_len_;
  }

  const char *format_;
  char prefix_[64] = {}, suffix_[64] = {};
  size_t prefix_len_ = 0, suffix_len_ = 0, width_ = 0, longest_ = 0;
  char digit_text_[kDigitText] = {};
  size_t digit_at_ = 0, digit_text_len_ = 0;
  bool simple_ = false;
};

}  // namespace hedrona_text

#endif
