// The input of compare.sh's whole-process mode as the peers' programs read
// it: domain_test's operation 1 on two domains of one-point members, each
// member given by one equality q x_j - p_j = 0 per coordinate.
#ifndef HEDRONA_BENCH_POINT_MEMBERS_H
#define HEDRONA_BENCH_POINT_MEMBERS_H

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

// The point p / q (q > 0).
struct Point {
  std::vector<long> p;
  long q = 1;
};

[[noreturn]] inline void fail(const char *program, const char *why) {
  fprintf(stderr, "%s: %s\n", program, why);
  exit(1);
}

// Every point of the two operands, and their dimension; the program's name
// prefixes the messages about input it does not accept.
inline std::vector<Point> read_point_members(FILE *in, const char *program, unsigned &dim) {
  auto number = [&] {
    long v;
    if (fscanf(in, "%ld", &v) != 1) fail(program, "truncated input");
    return v;
  };
  std::vector<Point> points;
  dim = 0;
  for (int part = 0; part < 2; part++) {
    char kind;
    long members;
    if (fscanf(in, " %c %ld", &kind, &members) != 2 || kind != 'D') fail(program, "expected a domain");
    for (long i = 0; i < members; i++) {
      const long rows = number(), cols = number();
      if (cols < 2 || rows != cols - 2) fail(program, "a member is not a point given by its equalities");
      if (dim == 0) dim = (unsigned)(cols - 2);
      if ((unsigned)(cols - 2) != dim) fail(program, "members of different dimensions");
      Point point{std::vector<long>(dim, 0), 0};
      for (long r = 0; r < rows; r++) {
        std::vector<long> row((size_t)cols);
        for (long &v : row) v = number();
        long j = -1;
        for (long k = 1; k <= (long)dim; k++)
          if (row[(size_t)k] != 0) {
            if (j >= 0 || row[0] != 0) fail(program, "a member row is not one coordinate's equality");
            j = k - 1;
          }
        if (j < 0 || (point.q != 0 && row[(size_t)j + 1] != point.q))
          fail(program, "a member row is not one coordinate's equality");
        point.q = row[(size_t)j + 1];
        point.p[(size_t)j] = -row[(size_t)dim + 1];
      }
      if (point.q < 0) {
        point.q = -point.q;
        for (long &v : point.p) v = -v;
      }
      points.push_back(std::move(point));
    }
  }
  char f;
  long op;
  if (fscanf(in, " %c %ld", &f, &op) != 2 || f != 'F' || op != 1) fail(program, "expected operation 1");
  return points;
}

}  // namespace bench

#endif
