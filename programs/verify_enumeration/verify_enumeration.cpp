/*
 * Reads a polyhedron and its context, builds the parameter domain Q by projecting the polyhedron
 * within its context onto its last m coordinates, enumerates over Q, and builds a scan of the
 * polyhedron. Check_Parameters then walks every parameter vector of the cube [min, max]^m through
 * the shared Walk and compares the evaluated enumeration with a direct point count. A row of dots
 * is printed first; a carriage return then lets 'o' marks overwrite it as the outermost parameter
 * advances.
 */
#include "verify_enumeration.h"

#include <climits>

#include "hedrona/domain.h"
#include "program_input.h"

namespace {

using namespace hedrona;
using namespace program_input;

// The cube of parameter values being checked, and its progress marks.
struct Walk {
  FILE *out;
  Polyhedron *S;   // scan of the polyhedron
  Polyhedron *Q;   // parameter values where it is not empty
  Enumeration *EP;
  int m;           // parameters
  int d;           // dimension of the polyhedron
  // Inclusive bounds for every parameter.
  long min, max;
  // The number of outermost-parameter values between two progress marks.
  unsigned long step;
  // d + 2 values: index 0 stays 0, coordinates occupy 1 to d with the parameters last, and d + 1
  // holds the constant 1.
  Value *point;
};

// The integer written right after an option's two characters: an optional
// sign, then digits up to the first other character; none gives 0.
long option_value(const char *text) {
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  long v = 0;
  // Saturates instead of overflowing: once v reaches (LONG_MAX - 9) / 10 before a digit, it
  // becomes LONG_MAX and stays there, so a "-" sign then gives -LONG_MAX.
  for (; *text >= '0' && *text <= '9'; text++) v = v < (LONG_MAX - 9) / 10 ? v * 10 + (*text - '0') : LONG_MAX;
  return negative ? -v : v;
}

// Fixes parameter pos at every value in [min, max] and recurses; at depth m it compares the
// enumeration with the count. The first mismatch returns false through every level and stops the
// whole walk.
bool Check_Parameters(Walk &w, int pos) {
  // With d = 3 and m = 1, params is point + 3, so params[0] is the parameter and params[1] =
  // point[4] is the constant 1 that evaluation expects.
  Value *params = w.point + w.d - w.m + 1;
  if (pos == w.m) {
    MallocOwner<Value> value(compute_poly(w.EP, params));
    // Parameter vectors outside Q are not compared.
    if (in_domain(w.Q, params)) {
      Value k;
      // Counts the integer points of the scan, starting at coordinate 1, with the parameters fixed
      // in point.
      count_points(1, w.S, w.point, &k);
      if (*value != k) {
        fprintf(w.out, "\n");
        fflush(w.out);
        fprintf(stderr, "Error !\n");
        fprintf(stderr, "EP( %ld", params[0]);
        for (int j = 1; j < w.m; j++) fprintf(stderr, ", %ld", params[j]);
        fprintf(stderr, " ) should be %ld, while EP eval gives %ld.\n", k, *value);
        return false;
      }
    }
    return true;
  }
  for (long x = w.min; x <= w.max; x++) {
    if (pos == 0 && x % (long)w.step == 0) {
      fputc('o', w.out);
      fflush(w.out);
    }
    w.point[w.d - w.m + pos + 1] = x;
    if (!Check_Parameters(w, pos + 1)) return false;
    // Stops before x++ could overflow when max is LONG_MAX.
    if (x == LONG_MAX) break;
  }
  return true;
}

}  // namespace

int verify_enumeration_main(FILE *in, FILE *out, int argc, const char *const *argv, EnumerateFunction enumerate) {
  MatrixOwner Pm = read_matrix(in);
  MatrixOwner Cm = Pm ? read_matrix(in) : nullptr;
  if (!Cm) {
    fprintf(stderr, "verify_enumeration: %s while reading the %s matrix\n", matrix_failure(in),
            Pm ? "context" : "polyhedron");
    return 1;
  }
  // A context matrix with fewer than two columns counts as nothing to check, so the program exits
  // with 0.
  if (Cm->NbColumns < 2) {
    fprintf(stderr, "Not enough parameters !\n");
    return 0;
  }
  PolyhedronOwner P(Constraints2Polyhedron(Pm.get(), 1024));
  PolyhedronOwner C(Constraints2Polyhedron(Cm.get(), 1024));
  Pm.reset();
  Cm.reset();
  // The context's parameters are the last coordinates of the polyhedron, so the context cannot
  // have more dimensions.
  if (!P || !C || C->Dimension > P->Dimension) {
    fprintf(stderr, "verify_enumeration: the matrices do not describe a polyhedron and its context\n");
    return 1;
  }

  const int d = (int)P->Dimension, m = (int)C->Dimension;
  // The default is [-50, 50] up to dimension 4, [-15, 15] up to 7, and [-5, 5] beyond.
  long max = d <= 4 ? 50 : d <= 7 ? 15 : 5;
  long min = -max;
  // A later option overrides an earlier one: "-r10 -m0" gives [0, 10].
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    if (arg[0] == '-' && arg[1] == 'm') {
      min = option_value(arg + 2);
    } else if (arg[0] == '-' && arg[1] == 'M') {
      max = option_value(arg + 2);
    } else if (arg[0] == '-' && arg[1] == 'r') {
      max = option_value(arg + 2);
      min = -max;
    } else {
      fprintf(stderr, "Unknown option: %s\n", arg);
      fprintf(stderr, "Usage: %s [-m<>][-M<>][-r<>]\n", argv[0]);
      return -1;
    }
  }
  if (min > max) {
    fprintf(stderr, "Nothing to do: min > max !\n");
    return 0;
  }

  // The parameter values for which P meets C: P within C, projected on the
  // parameters.
  DomainOwner Q;
  {
    DomainOwner lifted(align_context(C.get(), d));
    DomainOwner meet(DomainIntersection(P.get(), lifted.get(), 1024));
    // Keeps the last m coordinates and the constant: for d = 3 and m = 1, the rows are (0 0 1 0)
    // and (0 0 0 1).
    MatrixOwner keep(Matrix_Alloc((unsigned)m + 1, (unsigned)d + 1));
    if (!meet || !keep) return 1;
    for (int i = 0; i <= m; i++) keep->p[i][i + d - m] = 1;
    Q.reset(Polyhedron_Image(meet.get(), keep.get(), 1024));
  }
  C.reset();
  if (!Q) return 1;

  // Enumerates over Q rather than C, without parameter names.
  EnumerationOwner EP(enumerate(P.get(), Q.get(), 1024, nullptr));
  MallocOwner<Value[]> point((Value *)calloc((size_t)d + 2, sizeof(Value)));
  if (!point) return 1;
  point[d + 1] = 1;
  // If no scan is built, the walk is skipped and the exit status is 0.
  DomainOwner S(Polyhedron_Scan(P.get(), Q.get(), 1024));

  Walk w{out, S.get(), Q.get(), EP.get(), m, d, min, max, 1, point.get()};
  if (Q->Dimension >= 1) {
    // Unsigned subtraction keeps a huge span from overflowing. For [-50, 50], span is 100, so step
    // is 2 and 51 dots are printed.
    const unsigned long span = (unsigned long)max - (unsigned long)min;
    w.step = span < 81 ? 1 : span / 80 + 1;
    for (long x = min; x <= max; x += (long)w.step) {
      fputc('.', out);
      // Stops before x += step could pass max and overflow.
      if ((unsigned long)max - (unsigned long)x < w.step) break;
    }
    fputc('\r', out);
    fflush(out);
  }
  if (S && !Check_Parameters(w, 0)) {
    fprintf(stderr, "Check failed !\n");
    return -1;
  }
  fprintf(out, "\n");
  return 0;
}
