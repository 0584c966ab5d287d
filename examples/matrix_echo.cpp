// Reads one matrix in the text format from standard input and prints it back.
#include "hedrona/matrix.h"

int main() {
  Matrix *m = Matrix_Read();
  if (!m) return 1;
  Matrix_Print(stdout, nullptr, m);
  Matrix_Free(m);
  return 0;
}
