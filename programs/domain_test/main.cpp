/*
 * Runs the domain test from standard input to standard output.
 */
#include "domain_test.h"

int main() { return domain_test_main(stdin, stdout); }
