/*
 * Runs the parameter-equality test program on standard input and returns its exit status.
 */
#include "remove_parm_eqs_test.h"

// The argument count and vector pass through unchanged, so any extra argument only draws the
// program's warning.
int main(int argc, char **argv) { return remove_parm_eqs_test_main(stdin, argc, argv); }
