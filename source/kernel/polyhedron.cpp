// The Polyhedron record: storage, copies, the two canonical polyhedra, the
// emptiness test and the print formats.
#include <cstdint>
#include <cstdlib>

#include "hedrona/polyhedron.h"
#include "arith/report.h"
#include "arith/value_format.h"
#include "saturation.h"

// The Value count is computed in 64 bits and must fit INT32_MAX, because value_block_take receives
// an int. For example, 65536 rows of width 32770 are refused and reported as out of memory.
Polyhedron *Polyhedron_Alloc(unsigned Dimension, unsigned NbConstraints, unsigned NbRays) {
  uint64_t rows = (uint64_t)NbConstraints + NbRays;
  uint64_t values = rows * ((uint64_t)Dimension + 2);
  Polyhedron *P = nullptr;
  if (values <= (uint64_t)INT32_MAX) P = (Polyhedron *)malloc(sizeof(Polyhedron));
  if (!P) {
    out_of_memory("Polyhedron_Alloc");
    return nullptr;
  }
  P->Dimension = Dimension;
  P->NbConstraints = NbConstraints;
  P->NbRays = NbRays;
  P->NbEquations = 0;
  P->NbLines = 0;
  P->next = nullptr;
  P->flags = 0;
  // Constraint and ray row pointers share one array, with the rays after the constraints. At least
  // one slot is requested so that a polyhedron with no rows still gets an array.
  P->Constraints = (Value **)malloc((size_t)(rows > 0 ? rows : 1) * sizeof(Value *));
  // The block's size comes back through p_init_size, and Polyhedron_Free passes it back when
  // releasing the block.
  P->p_init = P->Constraints ? value_block_take((int)values, &P->p_init_size) : nullptr;
  if (!P->p_init) {
    free(P->Constraints);
    free(P);
    out_of_memory("Polyhedron_Alloc");
    return nullptr;
  }
  P->Rays = P->Constraints + NbConstraints;
  // All rows lie back to back in one block, each Dimension + 2 Values wide.
  for (uint64_t i = 0; i < rows; i++) P->Constraints[i] = P->p_init + i * ((uint64_t)Dimension + 2);
  return P;
}

void Polyhedron_Free(Polyhedron *P) {
  if (!P) return;
  hedrona_kernel::forget_relation(P);
  value_block_give(P->p_init, P->p_init_size);
  free(P->Constraints);
  free(P);
}

// next is read before each member is freed, so a whole union is released in order.
void Domain_Free(Polyhedron *D) {
  while (D) {
    Polyhedron *next = D->next;
    Polyhedron_Free(D);
    D = next;
  }
}

Polyhedron *Polyhedron_Copy(Polyhedron *P) {
  if (!P) return nullptr;
  Polyhedron *Q = Polyhedron_Alloc(P->Dimension, P->NbConstraints, P->NbRays);
  if (!Q) {
    out_of_memory("Polyhedron_Copy");
    return nullptr;
  }
  // Each system is one contiguous run of rows; the two runs need not be
  // adjacent in P (a builder may allocate more constraint rows than it fills).
  unsigned width = P->Dimension + 2;
  if (P->NbConstraints > 0)
    Vector_Copy(P->Constraints[0], Q->Constraints[0], P->NbConstraints * width);
  if (P->NbRays > 0) Vector_Copy(P->Rays[0], Q->Rays[0], P->NbRays * width);
  Q->NbEquations = P->NbEquations;
  Q->NbLines = P->NbLines;
  Q->flags = P->flags;
  // A source without a Rays array gives a copy without one, even though the copy's pointer slots
  // exist.
  if (!P->Rays) Q->Rays = nullptr;
  return Q;
}

// Appends through a pointer to the last next field, which keeps the member order. If any copy
// fails, the partial list is freed and null is returned.
Polyhedron *Domain_Copy(Polyhedron *D) {
  Polyhedron *first = nullptr;
  Polyhedron **tail = &first;
  for (; D; D = D->next) {
    Polyhedron *copy = Polyhedron_Copy(D);
    if (!copy) {
      Domain_Free(first);
      return nullptr;
    }
    *tail = copy;
    tail = &copy->next;
  }
  return first;
}

Polyhedron *Empty_Polyhedron(unsigned Dimension) {
  // Dimension + 1 rows must not wrap to none (a dimension computed as 0 - 1).
  Polyhedron *P = Dimension + 1 > Dimension ? Polyhedron_Alloc(Dimension, Dimension + 1, 0) : nullptr;
  if (!P) {
    out_of_memory("Empty_Polyhedron");
    return nullptr;
  }
  // Only the identity entries are set. Dimension 2 gives [0 1 0 0], [0 0 1 0] and [0 0 0 1], the
  // last of which reads 1 = 0.
  for (unsigned i = 0; i <= Dimension; i++) P->Constraints[i][i + 1] = 1;
  P->NbEquations = Dimension + 1;
  P->NbLines = 0;
  P->flags |= POLY_BOTH_VALID;
  return P;
}

Polyhedron *Universe_Polyhedron(unsigned Dimension) {
  // The universe is the single inequality 1 >= 0, with a line along each coordinate and the origin
  // as its only vertex.
  Polyhedron *P = Polyhedron_Alloc(Dimension, 1, Dimension + 1);
  if (!P) {
    out_of_memory("Universe_Polyhedron");
    return nullptr;
  }
  P->Constraints[0][0] = 1;
  P->Constraints[0][Dimension + 1] = 1;
  for (unsigned i = 0; i < Dimension; i++) P->Rays[i][i + 1] = 1;
  P->Rays[Dimension][0] = 1;
  P->Rays[Dimension][Dimension + 1] = 1;
  P->NbEquations = 0;
  P->NbLines = Dimension;
  P->flags |= POLY_BOTH_VALID;
  return P;
}

void Polyhedron_Complete(Polyhedron *P, unsigned mask) {
  // The dual is computed only when the flags, restricted to mask, equal POLY_TRACKING exactly.
  if ((P->flags & mask) == POLY_TRACKING) Polyhedron_Compute_Dual(P);
}

bool emptyQ(Polyhedron *P) {
  Polyhedron_Complete(P, POLY_NEED_FACETS);
  Polyhedron_Complete(P, POLY_NEED_VERTICES);
  // A valid constraint system is empty when it holds more equalities than the dimension (the
  // canonical form has n + 1). A valid generator system is empty when it has no rows.
  return ((P->flags & POLY_CONSTRAINTS_VALID) && P->NbEquations > P->Dimension) ||
         ((P->flags & POLY_GENERATORS_VALID) && P->NbRays == 0);
}

namespace {

// Writes one Value: through the caller's conversion, or as a 32-bit int for
// the "%4d" form of Polyhedron_Show (passing a long to %d is not portable).
struct ValueWriter {
  // In int mode the ValueFormat gets an empty format, because it is never used there.
  ValueWriter(const char *format, bool as_int) : format(format), as_int(as_int), values(as_int ? "" : format) {}
  const char *format;
  bool as_int;
  hedrona_text::ValueFormat values;
  void operator()(hedrona_text::ValueFormat::TextBuffer &text, const Value *row, unsigned n) const {
    if (!as_int) {
      values.values(text, row, n);
      return;
    }
    // Pending buffered text is flushed first so that the direct fprintf output keeps its place in
    // the stream.
    text.flush();
    for (unsigned j = 0; j < n; j++) fprintf(text.stream(), format, (int)row[j]);
  }
};

void print_domain(FILE *out, const ValueWriter &write, Polyhedron *D) {
  if (!D) {
    fprintf(out, "<null polyhedron>\n");
    return;
  }
  // Denominators always print with %ld, whatever format the caller passed.
  const hedrona_text::ValueFormat denominator("%ld");
  hedrona_text::ValueFormat::TextBuffer text(out);
  char line[160];
  for (Polyhedron *P = D; P; P = P->next) {
    unsigned n = P->Dimension;
    snprintf(line, sizeof line, "POLYHEDRON Dimension:%d\n", (int)n);
    text.text(line);
    snprintf(line, sizeof line, "           Constraints:%d  Equations:%d  Rays:%d  Lines:%d\n", (int)P->NbConstraints,
             (int)P->NbEquations, (int)P->NbRays, (int)P->NbLines);
    text.text(line);
    snprintf(line, sizeof line, "Constraints %d %d\n", (int)P->NbConstraints, (int)n + 2);
    text.text(line);
    for (unsigned i = 0; i < P->NbConstraints; i++) {
      const Value *row = P->Constraints[i];
      text.text(row[0] == 0 ? "Equality:   [" : "Inequality: [");
      // Constraints print columns 1..n+1 without the kind. Generators print columns 1..n, followed
      // by a slash and the denominator only when it is nonzero.
      write(text, row + 1, n + 1);
      text.text(" ]\n");
    }
    snprintf(line, sizeof line, "Rays %d %d\n", (int)P->NbRays, (int)n + 2);
    text.text(line);
    for (unsigned i = 0; i < P->NbRays; i++) {
      const Value *row = P->Rays[i];
      if (row[0] == 0)
        text.text("Line:   [");
      else if (row[n + 1] == 0)
        text.text("Ray:    [");
      else
        text.text("Vertex: [");
      write(text, row + 1, n);
      if (row[n + 1] == 0) {
        text.text(" ]\n");
      } else {
        text.text(" ]/");
        denominator.values(text, row + n + 1, 1);
        text.text("\n");
      }
    }
    // UNION is written after a member, just before the header of the next member.
    if (P->next) text.text("UNION ");
  }
}

}  // namespace

void Polyhedron_Print(FILE *out, const char *format, Polyhedron *D) { print_domain(out, ValueWriter{format, false}, D); }

void Polyhedron_Show(Polyhedron *D) { print_domain(stderr, ValueWriter{"%4d", true}, D); }

void Polyhedron_PrintConstraints(FILE *out, const char *format, Polyhedron *P) {
  unsigned width = P->Dimension + 2;
  // A header line gives the row and column counts; the rows then print in full, including the kind
  // column.
  fprintf(out, "%d %d\n", (int)P->NbConstraints, (int)width);
  const hedrona_text::ValueFormat f(format);
  hedrona_text::ValueFormat::TextBuffer text(out);
  for (unsigned i = 0; i < P->NbConstraints; i++) {
    f.values(text, P->Constraints[i], width);
    text.text("\n");
  }
}

void Domain_PrintConstraints(FILE *out, const char *format, Polyhedron *D) {
  for (; D; D = D->next) Polyhedron_PrintConstraints(out, format, D);
}
