/*
 * Returns the library's version text, which is fixed by HEDRONA_VERSION_STRING.
 */
#include "hedrona/version.h"

const char *hedrona_version(void) { return HEDRONA_VERSION_STRING; }
