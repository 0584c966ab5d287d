#include "enumerate.h"

int main(int argc, char **argv) { return enumerate_main(stdin, argc - 1, argv + 1); }
