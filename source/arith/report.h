// The one report of a failed allocation.
#ifndef HEDRONA_ARITH_REPORT_H
#define HEDRONA_ARITH_REPORT_H

#include "hedrona/arith.h"

// "?function: out of memory space". A few documented reports carry a line
// feed inside their text, which prints an empty line after them.
inline void out_of_memory(const char *function, bool with_newline = false) {
  errormsg1(function, "outofmem", with_newline ? "out of memory space\n" : "out of memory space");
}

#endif
