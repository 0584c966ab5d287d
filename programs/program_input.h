// Reading the input conventions that the programs share: lines of at most
// 127 characters (a longer one comes in pieces), '#' comment lines, headers
// made of a letter and a number ("D 2", "M 1", "F 3"), and matrices in the
// matrix text format.
#ifndef HEDRONA_PROGRAMS_PROGRAM_INPUT_H
#define HEDRONA_PROGRAMS_PROGRAM_INPUT_H

#include <cstdio>

#include "hedrona/matrix.h"

namespace program_input {

// The line buffer of the programs: 127 characters and the terminator.
constexpr int kLineBuffer = 128;

// Parses "<letter> %d": the letter first, then an int after optional white
// space, as the formatted-input conversion does (clamped to the int range).
bool parse_header(const char *line, char letter, int *number);

// Reads lines until one is a header of one of the letters, skipping comment
// lines and any other line. Returns that letter, with its number in *number,
// or 0 at the end of input.
char read_header(FILE *in, const char *letters, int *number);

// The next line that is not a comment; false at the end of input.
bool read_content_line(FILE *in, char (&line)[kLineBuffer]);

// A matrix in the text format, or null (end of input, or a header the reader
// refused; feof tells which).
hedrona::MatrixOwner read_matrix(FILE *in);

// "end of input" or "unreadable matrix", for the message after a null
// read_matrix.
const char *matrix_failure(FILE *in);

}  // namespace program_input

#endif
