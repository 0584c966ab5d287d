// Printing of parametric vertices and of domains with parameter names.
#include "hedrona/lattice.h"
#include "hedrona/parametric.h"

using namespace hedrona;

namespace {

Value gcd_of(Value a, Value b) {
  Value g;
  Gcd(a, b, &g);
  return g;
}

// One row of a vertex: its parameter terms, then its constant.
void print_vertex_row(FILE *out, const Value *row, unsigned m, const char *const *names) {
  // A row holds the m parameter coefficients, then the constant at index m and the common
  // denominator at m+1; each term is cut by its gcd with that denominator, so coefficient 2 over
  // denominator 4 on a parameter named n prints as n/2.
  const Value den = row[m + 1];
  bool first = true;
  for (unsigned j = 0; j < m; j++) {
    const Value a = row[j];
    if (a == 0) continue;
    const Value g = gcd_of(a, den);
    const Value b = value_div(a, g);
    // A negative coefficient carries its own minus sign, and -1 shows as the sign alone; a
    // positive one gets a plus except on the first term, and a coefficient of 1 is left out.
    if (b < 0) {
      if (b == -1)
        fprintf(out, "-");
      else
        fprintf(out, "%ld", b);
    } else {
      if (!first) fprintf(out, "+");
      if (b != 1) fprintf(out, "%ld", b);
    }
    const Value q = value_div(den, g);
    if (q == 1)
      fprintf(out, "%s", names[j]);
    else
      fprintf(out, "%s/%ld", names[j], q);
    first = false;
  }
  const Value c = row[m];
  // The constant prints when nonzero or when no parameter term printed, so a row with no parameter
  // terms still shows its constant.
  if (c != 0 || first) {
    if (!first && c >= 0) fprintf(out, "+");
    const Value g = gcd_of(c, den);
    fprintf(out, "%ld", value_div(c, g));
    const Value q = value_div(den, g);
    if (q != 1) fprintf(out, "/%ld ", q);
  }
}

}  // namespace

void Param_Vertex_Print(FILE *out, Matrix *coords, const char *const *names) {
  fprintf(out, "[");
  // The last two columns are the constant and the denominator, so m is the parameter count; a
  // matrix narrower than two columns prints empty entries.
  const unsigned m = coords->NbColumns >= 2 ? coords->NbColumns - 2 : 0;
  for (unsigned i = 0; i < coords->NbRows; i++) {
    fprintf(out, " ");
    if (coords->NbColumns >= 2) print_vertex_row(out, coords->p[i], m, names);
    if (i + 1 < coords->NbRows) fprintf(out, ", ");
  }
  fprintf(out, " ]");
}

void Domain_PrintNamed(FILE *out, Polyhedron *D, const char *const *names) {
  for (Polyhedron *P = D; P; P = P->next) {
    // Completing facets and vertices first makes Constraints available for each member before its
    // rows are read.
    Polyhedron_Complete(P, POLY_NEED_FACETS);
    Polyhedron_Complete(P, POLY_NEED_VERTICES);
    const unsigned dim = P->Dimension;
    for (unsigned k = 0; k < P->NbConstraints; k++) {
      const Value *row = P->Constraints[k];
      fprintf(out, "         ");
      bool first = true;
      for (unsigned j = 0; j < dim; j++) {
        // Column 0 gives the kind (nonzero for an inequality, zero for an equality), columns 1 to
        // dim hold the coefficients and column dim+1 the constant.
        const Value a = row[j + 1];
        if (a == 0) continue;
        if (a == -1) {
          fprintf(out, "- %s ", names[j]);
        } else if (a == 1) {
          fprintf(out, first ? "%s " : "+ %s ", names[j]);
        } else {
          if (a > 0 && !first) fprintf(out, "+ ");
          fprintf(out, "%ld", a);
          fprintf(out, "%s ", names[j]);
        }
        first = false;
      }
      const Value c = row[dim + 1];
      if (c != 0) {
        if (!first && c > 0) fprintf(out, "+");
        fprintf(out, " %ld", c);
      }
      fprintf(out, row[0] ? " >= 0\n" : " = 0\n");
    }
    fprintf(out, "\n");
    // Members of a union are separated by UNION, with none after the last.
    if (P->next) fprintf(out, "UNION\n");
  }
}

void Param_Vertices_Print(FILE *out, Param_Vertex *V, const char *const *names) {
  for (; V; V = V->next) {
    fprintf(out, "Vertex :\n");
    Param_Vertex_Print(out, V->coords, names);
    fprintf(out, "   If :\n");
    // A vertex whose domain went to a chamber has nothing to print here.
    if (!V->domain) continue;
    // The builder works on its matrix; the vertex keeps its own.
    MatrixOwner copy(Matrix_Duplicate(V->domain));
    if (!copy) continue;
    PolyhedronOwner D(Constraints2Polyhedron(copy.get(), 200));
    if (!D) continue;
    Domain_PrintNamed(out, D.get(), names);
  }
}
