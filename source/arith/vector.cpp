// The Vector record and the operations on bare Value arrays.
#include <cstdlib>

#include "hedrona/matrix.h"
#include "text_input.h"
#include "arith/gcd.h"
#include "arith/report.h"

// The entries start at zero. A length of 0 still allocates one Value, so p is never null on
// success. If the array cannot be allocated, the record is freed before the report.
Vector *Vector_Alloc(unsigned length) {
  Vector *vector = (Vector *)malloc(sizeof(Vector));
  if (!vector) {
    out_of_memory("Vector_Alloc");
    return nullptr;
  }
  vector->Size = length;
  vector->p = (Value *)calloc(length > 0 ? length : 1, sizeof(Value));
  if (!vector->p) {
    free(vector);
    out_of_memory("Vector_Alloc");
    return nullptr;
  }
  return vector;
}

void Vector_Free(Vector *vector) {
  if (!vector) return;
  free(vector->p);
  free(vector);
}

// Writes the size on a line of its own, then every value through format, which defaults to "%4ld
// ", then a line feed.
void Vector_Print(FILE *out, const char *format, Vector *vector) {
  fprintf(out, "%d\n", (int)vector->Size);
  for (unsigned i = 0; i < vector->Size; i++) fprintf(out, format ? format : "%4ld ", vector->p[i]);
  fprintf(out, "\n");
}

namespace {

// Stops at the first character that is not white space and pushes it back so the next read sees
// it.
void skip_space(FILE *in) {
  int c;
  while ((c = getc(in)) != EOF && hedrona_text::is_space((char)c)) {
  }
  if (c != EOF) ungetc(c, in);
}

// Reads the optional sign and digits of an int as "%d" does.
bool read_int(FILE *in, long long *out) {
  skip_space(in);
  char buf[32];
  int n = 0;
  int c = getc(in);
  if (c == '+' || c == '-') {
    buf[n++] = (char)c;
    c = getc(in);
  }
  bool digits = false;
  while (c != EOF && c >= '0' && c <= '9') {
    if (n < 30) buf[n++] = (char)c;
    digits = true;
    c = getc(in);
  }
  // The character that ended the number is pushed back, so it is not lost to the next read.
  if (c != EOF) ungetc(c, in);
  if (!digits) return false;
  buf[n] = 0;
  Value v = 0;
  hedrona_text::parse_value_prefix(buf, &v);
  *out = v;
  return true;
}

// Reads one white-space-delimited token of at most 1023 characters.
bool read_token(FILE *in, char *token) {
  skip_space(in);
  int n = 0;
  int c;
  while ((c = getc(in)) != EOF && !hedrona_text::is_space((char)c)) {
    if (n < 1023) token[n++] = (char)c;
  }
  token[n] = 0;
  return n > 0;
}

}  // namespace

Vector *Vector_Read_File(FILE *in) {
  long long length = 0;
  if (!read_int(in, &length)) {
    errormsg1("Vector_Read", "baddim", "no vector length");
    return nullptr;
  }
  // The range is tested on the long long before the cast to unsigned, so a negative length cannot
  // wrap into a huge one.
  if (length < 0 || length > Matrix_Read_Limit) {
    errormsg1("Vector_Read", "baddim", "vector length out of range");
    return nullptr;
  }
  Vector *vector = Vector_Alloc((unsigned)length);
  if (!vector) {
    out_of_memory("Vector_Read");
    return nullptr;
  }
  char token[1024];
  for (unsigned i = 0; i < vector->Size; i++) {
    // Values without a token stay 0, as do tokens that are not numbers.
    if (!read_token(in, token)) break;
    // A token that does not start with a number leaves the entry untouched, so it keeps the zero
    // from calloc. A token such as "12abc" gives 12.
    hedrona_text::parse_value_prefix(token, &vector->p[i]);
  }
  return vector;
}

Vector *Vector_Read(void) { return Vector_Read_File(stdin); }

void Vector_Set(Value *p, int n, unsigned length) {
  for (unsigned i = 0; i < length; i++) p[i] = n;
}

void Vector_Exchange(Value *p1, Value *p2, unsigned length) {
  for (unsigned i = 0; i < length; i++) {
    Value t = p1[i];
    p1[i] = p2[i];
    p2[i] = t;
  }
}

void Vector_Copy(const Value *p1, Value *p2, unsigned length) {
  for (unsigned i = 0; i < length; i++) p2[i] = p1[i];
}

void Vector_Add(const Value *p1, const Value *p2, Value *p3, unsigned length) {
  for (unsigned i = 0; i < length; i++) p3[i] = value_add(p1[i], p2[i]);
}

void Vector_Sub(const Value *p1, const Value *p2, Value *p3, unsigned length) {
  for (unsigned i = 0; i < length; i++) p3[i] = value_sub(p1[i], p2[i]);
}

void Vector_Or(const Value *p1, const Value *p2, Value *p3, unsigned length) {
  for (unsigned i = 0; i < length; i++) p3[i] = p1[i] | p2[i];
}

void Vector_Scale(const Value *p1, Value *p2, Value lambda, unsigned length) {
  for (unsigned i = 0; i < length; i++) value_mul_checked(p2[i], p1[i], lambda);
}

void Vector_Divide(const Value *p1, Value *p2, Value lambda, unsigned length) {
  for (unsigned i = 0; i < length; i++) p2[i] = value_div(p1[i], lambda);
}

void Vector_Negate(const Value *p1, Value *p2, unsigned length) {
  for (unsigned i = 0; i < length; i++) p2[i] = value_neg(p1[i]);
}

// An empty product is 0. Otherwise the first product is checked, as in Matrix_Vector_Product.
void Inner_Product(const Value *p1, const Value *p2, unsigned length, Value *ip) {
  if (length == 0) {
    *ip = 0;
    return;
  }
  Value sum;
  value_mul_checked(sum, p1[0], p2[0]);
  for (unsigned i = 1; i < length; i++) sum = value_addmul(sum, p1[i], p2[i]);
  *ip = sum;
}

// p[0] is read unconditionally, so length must be at least 1. The same holds for Vector_Min.
void Vector_Max(const Value *p, unsigned length, Value *max) {
  Value m = p[0];
  for (unsigned i = 1; i < length; i++)
    if (p[i] > m) m = p[i];
  *max = m;
}

void Vector_Min(const Value *p, unsigned length, Value *min) {
  Value m = p[0];
  for (unsigned i = 1; i < length; i++)
    if (p[i] < m) m = p[i];
  *min = m;
}

void Vector_Combine(const Value *p1, const Value *p2, Value *p3, Value lambda, Value mu, unsigned length) {
  for (unsigned i = 0; i < length; i++) {
    Value t;
    value_mul_checked(t, lambda, p1[i]);
    p3[i] = value_addmul(t, mu, p2[i]);
  }
}

int Vector_Equal(const Value *p1, const Value *p2, unsigned length) {
  for (unsigned i = 0; i < length; i++)
    if (p1[i] != p2[i]) return 0;
  return 1;
}

// When every entry is zero, *min becomes 1 and *index is left alone. Otherwise it finds the
// smallest nonzero magnitude and the first index holding it. Example: (0,-3,2) gives min 2 at
// index 2.
void Vector_Min_Not_Zero(const Value *p, unsigned length, int *index, Value *min) {
  unsigned i = 0;
  while (i < length && p[i] == 0) i++;
  if (i == length) {
    *min = 1;
    return;
  }
  Value m;
  value_abs_checked(m, p[i]);
  int k = (int)i;
  for (unsigned j = i + 1; j < length; j++) {
    if (p[j] == 0) continue;
    Value a;
    value_abs_checked(a, p[j]);
    if (a < m) {
      m = a;
      k = (int)j;
    }
  }
  *min = m;
  *index = k;
}

// Euclid over the whole array. Reducing every entry modulo the smallest one
// until all but one vanish gives the same number as folding a two-operand gcd,
// which needs no temporary array; what must be kept is that a magnitude of
// -2^63 raises before anything else happens.
void Vector_Gcd(const Value *p, unsigned length, Value *gcd) {
  // g starts at 0, the neutral element of gcd. Once g is 1, further gcds are skipped, but every
  // entry still goes through value_abs_checked. Example: (6,-4,0) gives 6, then gcd(6,4) = 2, then
  // gcd(2,0) = 2. An all-zero array leaves g at 0, and the result becomes 1.
  uint64_t g = 0;
  for (unsigned i = 0; i < length; i++) {
    Value a;
    value_abs_checked(a, p[i]);
    if (g != 1) g = hedrona_internal::magnitude_gcd(g, (uint64_t)a);
  }
  *gcd = g == 0 ? 1 : (Value)g;
}

void Vector_Map(const Value *p1, const Value *p2, Value *p3, unsigned length, Value *(*f)(Value, Value)) {
  for (unsigned i = 0; i < length; i++) p3[i] = *f(p1[i], p2[i]);
}

void Vector_Normalize(Value *p, unsigned length) {
  Value g;
  Vector_Gcd(p, length, &g);
  if (length > 0 && g != 1)
    for (unsigned i = 0; i < length; i++) p[i] = value_div(p[i], g);
}

// Divides by the gcd, negated when p[pos] is negative, so p[pos] ends nonnegative. Example:
// (-2,4,-6) with pos 0 has g = 2, which turns into -2, giving (1,-2,3).
void Vector_Normalize_Sign(Value *p, unsigned length, int pos) {
  Value g;
  Vector_Gcd(p, length, &g);
  if (p[pos] < 0) g = value_neg(g);
  if (length > 0 && g != 1)
    for (unsigned i = 0; i < length; i++) p[i] = value_div(p[i], g);
}

// Starts from p[0] and folds every later entry into *r through f. length must be at least 1.
void Vector_Reduce(const Value *p, unsigned length, void (*f)(Value, Value *), Value *r) {
  *r = p[0];
  for (unsigned i = 1; i < length; i++) f(p[i], r);
}

namespace {

// Restores the max-heap property below node within the first n entries by swapping node with its
// larger child until neither child is larger.
void sift_down(Value *p, unsigned node, unsigned n) {
  for (;;) {
    unsigned child = 2 * node + 1;
    if (child >= n) return;
    if (child + 1 < n && p[child + 1] >= p[child]) child++;
    if (p[child] <= p[node]) return;
    Value t = p[node];
    p[node] = p[child];
    p[child] = t;
    node = child;
  }
}

}  // namespace

// Sorts ascending in place with heapsort.
void Vector_Sort(Value *p, unsigned n) {
  if (n < 2) return;
  // Builds the heap from the last parent, (n-1)/2, down to the root.
  for (unsigned i = (n - 1) / 2 + 1; i-- > 0;) sift_down(p, i, n);
  // Each pass moves the current maximum to position i and re-heaps the remaining i entries.
  for (unsigned i = n - 1; i >= 1; i--) {
    Value t = p[0];
    p[0] = p[i];
    p[i] = t;
    sift_down(p, 0, i);
  }
}

// old holds a kind, coefficients old[1..len-2] and a constant old[len-1]. g is the gcd of the
// coefficients only. When g is 1, it returns 0 and new_row is not written. Otherwise it divides
// the coefficients by g and divides the constant rounding down for c ≤ 0 under C-style truncation:
// c = -5 and g = 3 give (-5-3+1)/3 = -7/3 = -2. new_row[0] is never written.
int Constraint_Reduce_Gcd(const Value *old, Value *new_row, int len, Value *g) {
  Value whole;
  Vector_Gcd(old + 1, (unsigned)(len - 1), &whole);
  Vector_Gcd(old + 1, (unsigned)(len - 2), g);
  if (*g == 1) return 0;
  for (int j = 1; j < len - 1; j++) new_row[j] = value_div(old[j], *g);
  Value c = old[len - 1];
  new_row[len - 1] = c > 0 ? value_div(c, *g) : value_div(value_add(value_sub(c, *g), 1), *g);
  return 1;
}

int Vector_IsZero(const Value *p, unsigned length) {
  for (unsigned i = 0; i < length; i++)
    if (p[i] != 0) return 0;
  return 1;
}

// Returns -1 when every entry is zero or length is not positive.
int First_Non_Zero(const Value *p, int length) {
  for (int i = 0; i < length; i++)
    if (p[i] != 0) return i;
  return -1;
}
