// Parameter names: arrays of zero-terminated strings, one per parameter in
// parameter order, as the printing operations of the library borrow them.
//
// Ownership: Read_ParamNames gives an array whose pointers and strings all
// belong to the caller and are released together with Free_ParamNames.
// ParamNames_Remaining gives a new array (released with free) whose pointers
// are borrowed from the array it was given: it must not outlive that array
// and its strings must not be freed through it.
#ifndef HEDRONA_PARAMS_H
#define HEDRONA_PARAMS_H

#include <cstdio>

#include "hedrona/arith.h"

HEDRONA_API_BEGIN

// The m names of the first line of in that is neither empty nor a comment
// ('#' in the first column): words separated by spaces only (a tab belongs
// to a word); words longer than 31 characters are cut to 31. Lines are read
// in pieces of at most 1023 characters, each piece taken as a line of its
// own. Names not found there (all of them when in is null) get the default
// name of their position: the letter 80 + i, "P", "Q", "R", ... Null after a
// report when memory runs out.
HD_GIVE char **Read_ParamNames(HD_KEEP FILE *in, int m);
// Frees the m strings, the last first, then the array; null is ignored.
void Free_ParamNames(HD_TAKE char **params, int m);
// The names whose indices are not in elimParms (count first, then the
// indices in ascending order), in order: a new array of m - count pointers
// into allNames. Null after a report when memory runs out.
HD_GIVE const char **ParamNames_Remaining(HD_KEEP const char *const *allNames, HD_KEEP const unsigned int *elimParms,
                                          int m);

HEDRONA_API_END

#endif
