/*
 * Passes the command line and standard input to enumerate_command.
 */
#include "enumerate.h"

int main(int argc, char **argv) { return enumerate_command(stdin, argc, argv); }
