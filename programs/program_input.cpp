/*
 * Implements the shared header and line readers on top of fgets and the library's matrix reader.
 */
#include "program_input.h"

#include <climits>
#include <cstring>

namespace program_input {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

bool parse_header(const char *line, char letter, int *number) {
  if (line[0] != letter) return false;
  const char *c = line + 1;
  while (is_space(*c)) c++;
  bool negative = false;
  if (*c == '+' || *c == '-') negative = *c++ == '-';
  if (*c < '0' || *c > '9') return false;
  long long v = 0;
  // Digits stop adding once v passes INT_MAX, so v stays within about ten times INT_MAX in a long
  // long. "D 99999999999" gives INT_MAX and "D -99999999999" gives INT_MIN.
  for (; *c >= '0' && *c <= '9'; c++)
    if (v <= INT_MAX) v = v * 10 + (*c - '0');
  if (negative) v = -v;
  *number = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
  return true;
}

char read_header(FILE *in, const char *letters, int *number) {
  char line[kLineBuffer];
  while (read_content_line(in, line))
    for (const char *l = letters; *l; l++)
      if (parse_header(line, *l, number)) return *l;
  return 0;
}

bool read_content_line(FILE *in, char (&line)[kLineBuffer]) {
  while (fgets(line, kLineBuffer, in))
    if (line[0] != '#') return true;
  return false;
}

hedrona::MatrixOwner read_matrix(FILE *in) { return hedrona::MatrixOwner(Matrix_Read_File(in)); }

const char *matrix_failure(FILE *in) { return feof(in) ? "end of input" : "unreadable matrix"; }

}  // namespace program_input
