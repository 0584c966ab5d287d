// Enumeration of parametric polytopes chamber by chamber: the periods come
// from the denominators of the chamber's vertices, the counts are sampled on
// a box of parameter values inside the chamber and interpolated per residue
// class.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "arith/protect.h"
#include "arith/report.h"
#include "hedrona/domain.h"
#include "hedrona/ehrhart.h"
#include "hedrona/parametric.h"
#include "pieces.h"

using namespace hedrona;
using namespace hedrona_ehrhart;

int overflow_warning_flag = 1;

namespace {

// The periods of the parameters (and of the constant column) in the vertices
// of the chamber; printed with names.
void Scan_Vertices(Param_Polyhedron *PP, Param_Chamber *Q, Matrix *CT, Value *periods, const char **names) {
  int g = 0;
  for (Param_Vertex *V = PP->vertices; V && g < PP->vertex_count; V = V->next, g++) {
    if (!(Q->vertex_set[g / 32] & (0x80000000u >> (g % 32)))) continue;
    if (names) {
      if (CT) {
        MatrixOwner expanded(Param_Vertex_Expand(V->coords, CT));
        if (expanded) Param_Vertex_Print(stdout, expanded.get(), names);
      } else {
        Param_Vertex_Print(stdout, V->coords, names);
      }
      printf("\n");
    }
    const Matrix *coords = V->coords;
    for (unsigned i = 0; i < coords->NbRows; i++) {
      const Value den = coords->p[i][coords->NbColumns - 1];
      for (unsigned k = 0; k + 1 < coords->NbColumns; k++) {
        const Value a = coords->p[i][k];
        if (a == 0) continue;
        Value gcd;
        Gcd(den, a, &gcd);
        const Value v = value_div(den, gcd);
        if (periods[k] == 0) {
          periods[k] = v;
        } else if (v > 1) {
          Gcd(periods[k], v, &gcd);
          value_mul_checked(periods[k], periods[k], value_div(v, gcd));
        }
      }
    }
  }
}

// True when every vertex of the box B satisfies every constraint of D (its
// first member): only then do samples taken in B follow D's quasi-polynomial.
bool box_inside(Polyhedron *B, Polyhedron *D) {
  bool inside = true;
  PROTECT(overflow_error) {
    Polyhedron_Complete(B, POLY_NEED_GENERATORS);
    Polyhedron_Complete(D, POLY_NEED_CONSTRAINTS);
    const unsigned d = D->Dimension;
    for (unsigned r = 0; r < B->NbRays && inside; r++) {
      const Value *v = B->Rays[r];
      for (unsigned i = 0; i < D->NbConstraints && inside; i++) {
        const Value *c = D->Constraints[i];
        Value sum, term;
        value_mul_checked(sum, c[d + 1], v[d + 1]);
        for (unsigned j = 1; j <= d; j++) {
          value_mul_checked(term, c[j], v[j]);
          const Value next = value_add(sum, term);
          // Both operands of one sign and a result of the other: it wrapped.
          if ((sum >= 0) == (term >= 0) && (next >= 0) != (sum >= 0)) THROW(overflow_error);
          sum = next;
        }
        if (c[0] == 0 ? sum != 0 : sum < 0) inside = false;
      }
    }
  } ON_UNWIND {
    // A vertex too far out to evaluate is not inside a chamber we can count.
    inside = false;
  } END_PROTECT
  return inside;
}

}  // namespace

Enumeration *Enumerate_NoParameters(Polyhedron *P, Polyhedron *C, Matrix *CT, Polyhedron *CEq,
                                    unsigned RayWorkspace, const char **names) {
  (void)C;
  if (!P) return nullptr;
  Polyhedron_Complete(P, POLY_NEED_GENERATORS);
  MallocOwner<Value[]> point((Value *)calloc(P->Dimension + 2, sizeof(Value)));
  EnumerationOwner res(new_piece("Enumerate_NoParameters"));
  if (!point || !res) {
    if (!point) out_of_memory("Enumerate_NoParameters");
    return nullptr;
  }
  res->domain = Universe_Polyhedron(0);
  if (!res->domain) return nullptr;
  DomainOwner L(Polyhedron_Scan(P, res->domain, RayWorkspace));
  if (CT) {
    DomainOwner lifted(Polyhedron_Preimage(res->domain, CT, RayWorkspace));
    Polyhedron *D = DomainIntersection(lifted.get(), CEq, RayWorkspace);
    Domain_Free(res->domain);
    res->domain = D;
  }
  if (names) {
    printf("%s", kPieceSeparator);
    printf("Domain:\n");
    Domain_PrintNamed(stdout, res->domain, names);
    printf("Vertices:\n");
    const unsigned d = P->Dimension;
    for (unsigned i = 0; i < P->NbRays; i++) {
      const Value *g = P->Rays[i];
      if (g[0] == 0) printf("(line) ");
      printf("[");
      for (unsigned j = 1; j <= d; j++) {
        printf("%4ld ", g[j]);
        if (j < d) printf(", ");
      }
      printf("]");
      if (g[d + 1] != 1) printf("/%4ld ", g[d + 1]);
      printf("\n");
    }
  }
  res->EP.d = 0;
  res->EP.node = enode_alloc(polynomial, 1, 0);
  if (!res->EP.node) return nullptr;
  evalue &count = res->EP.node->arr[0];
  set_constant(&count, 0);
  if (emptyQ(P)) {
    // No point: the count stays 0.
  } else if (L) {
    bool overflow = false;
    PROTECT(overflow_error) {
      Vector_Set(point.get(), 0, P->Dimension + 1);
      point[P->Dimension + 1] = 1;
      count_points(1, L.get(), point.get(), &count.num);
    } ON_UNWIND {
      report_counting_overflow();
      overflow = true;
    } END_PROTECT
    if (overflow) return nullptr;
  } else {
    count.num = 1;
  }
  L.reset();
  if (names) print_polynomial(&res->EP, names);
  return res.release();
}

Enumeration *Polyhedron_Enumerate(Polyhedron *Pi, Polyhedron *C, unsigned RayWorkspace, const char **names) {
  if (!Pi || !C) return nullptr;
  Polyhedron_Complete(Pi, POLY_NEED_GENERATORS);
  Polyhedron_Complete(C, POLY_NEED_GENERATORS);
  const unsigned ws = (RayWorkspace & OPT_CONSTRAINTS_ONLY) == OPT_CONSTRAINTS_ONLY ? 0 : RayWorkspace;

  if (C->Dimension == 0) return Enumerate_NoParameters(Pi, nullptr, nullptr, nullptr, ws, names);

  if (C->Dimension == Pi->Dimension) {
    EnumerationOwner res(new_piece("Polyhedron_Enumerate"));
    if (!res) return nullptr;
    res->domain = DomainIntersection(Pi, C, ws);
    set_constant(&res->EP, 1);
    if (names) {
      printf("%s", kPieceSeparator);
      printf("Domain:\n");
      Domain_PrintNamed(stdout, res->domain, names);
      print_polynomial(&res->EP, names);
    }
    return res.release();
  }

  ReducedSystem R;
  if (!reduce_system(Pi, C, ws, names, R)) return nullptr;
  const int nb_param = R.nb_param;
  const int hdim = (int)Pi->Dimension - R.eliminated + 1;
  if (nb_param == 0) return Enumerate_NoParameters(R.P.P, nullptr, R.CT.get(), R.CEq.get(), ws, names);

  std::vector<Value> periods(nb_param + 1, 0), box_sizes(nb_param + 1, 0);
  PolyhedronOwner CH;
  EnumerationOwner res;
  for (Param_Chamber *Q = R.PP->chambers; Q; Q = Q->next) {
    Polyhedron *QD = Q->domain;
    Polyhedron *D = chamber_domain(Q, R.CT.get(), R.CEq.get(), ws);
    if (!D) continue;
    Enumeration *piece = prepend_piece(res, D, names, "Polyhedron_Enumerate");
    if (!piece) return nullptr;

    overflow_warning_flag = 1;
    for (int k = 0; k < nb_param; k++) periods[k] = 0;
    if (names) printf("Vertices:\n");
    Scan_Vertices(R.PP.get(), Q, R.CT.get(), periods.data(), names);
    for (int k = 0; k <= nb_param; k++) {
      if (periods[k] == 0)
        box_sizes[k] = 1;
      else
        value_mul_checked(box_sizes[k], periods[k], hdim - nb_param);
    }

    PolyhedronOwner B;
    PROTECT(overflow_error) {
      B.reset(Polyhedron_Preprocess(QD, box_sizes.data(), ws));
    } ON_UNWIND {
      fprintf(stderr, "Enumerate: arithmetic overflow error.\n");
      B.reset();
    } END_PROTECT
    if ((!B || emptyQ(B.get())) && only_vertices(QD)) {
      // The covering box reaches beyond the chamber wherever it is larger
      // than it; samples there follow another chamber's count, so such a box
      // is dropped along with the sizes and periods it asked for. A refusal
      // can leave them grown as well, and a grown period that is not a
      // multiple of the chamber's own would mislead the interpolation.
      const std::vector<Value> sizes_before = box_sizes, periods_before = periods;
      B.reset(Polyhedron_Preprocess2(QD, box_sizes.data(), periods.data(), ws));
      if (!B || !box_inside(B.get(), QD)) {
        B.reset();
        box_sizes = sizes_before;
        periods = periods_before;
      }
    }
    int h = 0;
    if (!B) {
      PolyhedronOwner cone(Polyhedron_Homogenize(QD, ws));
      B.reset(Polyhedron_Preprocess(cone.get(), box_sizes.data(), ws));
      if (!CH) CH.reset(Polyhedron_Homogenize(R.P.P, ws));
      h = 1;
      if (!B || !CH) {
        printf("Degenerate Domain. Can not continue.\n");
        set_constant(&piece->EP, -1);
        continue;
      }
    }
    if (emptyQ(B.get())) {
      printf("Degenerate Domain. Can not continue.\n");
      set_constant(&piece->EP, -1);
      continue;
    }

    DomainOwner L(Polyhedron_Scan(h ? CH.get() : R.P.P, B.get(), ws));
    PolyhedronOwner universe(Universe_Polyhedron(0));
    DomainOwner LQ(universe ? Polyhedron_Scan(B.get(), universe.get(), ws) : nullptr);
    if (R.CT) {
      Domain_Free(Q->domain);
      Q->domain = nullptr;
    }
    B.reset();

    MallocOwner<Value[]> point((Value *)calloc(hdim + h + 1, sizeof(Value)));
    if (!point) {
      out_of_memory("Polyhedron_Enumerate");
      return nullptr;
    }
    point[hdim + h] = 1;
    bool overflow = false;
    PROTECT(overflow_error) {
      piece->EP.node = P_Enum(L.get(), LQ.get(), point.get(), 1, nb_param + h, hdim - 1 + h, periods.data());
      piece->EP.d = 0;
    } ON_UNWIND {
      report_counting_overflow();
      overflow = true;
    } END_PROTECT
    if (overflow) return nullptr;

    if (h) evalue_dehomogenize(&piece->EP, nb_param + 1);
    point.reset();
    L.reset();
    LQ.reset();
    evalue_reduce(&piece->EP);

    remap_to_context(&piece->EP, R.CT.get());
    if (names) print_polynomial(&piece->EP, names);
  }
  return res.release();
}

Enumeration *Zero_Enumeration(unsigned k, unsigned RayWorkspace) {
  MatrixOwner M(Matrix_Alloc(1, k + 3));
  if (!M) return nullptr;
  // 2x + 1 = 0 has no integer solution, whatever the parameters.
  M->p[0][0] = 0;
  M->p[0][1] = 2;
  M->p[0][k + 2] = 1;
  PolyhedronOwner P(Constraints2Polyhedron(M.get(), RayWorkspace));
  PolyhedronOwner U(Universe_Polyhedron(k));
  if (!P || !U) return nullptr;
  return Polyhedron_Enumerate(P.get(), U.get(), RayWorkspace, nullptr);
}
