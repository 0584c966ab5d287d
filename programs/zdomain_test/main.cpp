/*
 * Runs the Z-domain test program from standard input to standard output.
 */
#include "zdomain_test.h"

// The status is always 0, whatever the input holds.
int main() { return zdomain_test_main(stdin, stdout); }
