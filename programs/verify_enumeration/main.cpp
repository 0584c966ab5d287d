/*
 * Runs the enumeration verifier on standard input and output, using the default enumeration.
 */
#include "verify_enumeration.h"

// The options are read from argv[1] on, and argv[0] is printed in the usage line.
int main(int argc, char **argv) { return verify_enumeration_main(stdin, stdout, argc, argv); }
