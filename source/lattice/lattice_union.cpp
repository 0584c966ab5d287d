// Unions of lattices: a lattice split into the cosets of its intersection
// with another, the difference of two lattices, and the merging of complete
// sets of translates back into coarser lattices.
//
// The lists are worked on as vectors of owned matrices and linked only when
// returned, so an overflow raised by a normal form releases everything.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

#include "arith/report.h"
#include "hedrona/lattice.h"

using hedrona::LatticeUnionOwner;
using hedrona::MatrixOwner;

namespace {

using Lattices = std::vector<MatrixOwner>;

MatrixOwner duplicate(const Matrix *M) { return MatrixOwner(Matrix_Duplicate(M)); }

MatrixOwner hermite_form(const Lattice *L) {
  Matrix *H = nullptr, *U = nullptr;
  Lattice_HermiteForm(L, &H, &U);
  Matrix_Free(U);
  return MatrixOwner(H);
}

// A copy when L is already in Hermite form, else its Hermite form.
MatrixOwner normalized(const Lattice *L) {
  if (Lattice_InHermiteForm(L)) return duplicate(L);
  return hermite_form(L);
}

MatrixOwner product(const Matrix *A, const Matrix *B) {
  MatrixOwner C(Matrix_Alloc(A->NbRows, B->NbColumns));
  if (C) Matrix_Product(A, B, C.get());
  return C;
}

// J.M^-1 for the least J that makes it integral; null when M is singular.
MatrixOwner scaled_inverse(const Matrix *M) {
  MatrixOwner copy = duplicate(M), inverse(Matrix_Alloc(M->NbRows, M->NbColumns));
  if (!copy || !inverse || !Matrix_Inverse(copy.get(), inverse.get())) return nullptr;
  return inverse;
}

// The lattices in list order; the records are released (the lattices are not).
Lattices take_lattices(LatticeUnion *list) {
  Lattices lattices;
  while (list) {
    LatticeUnion *next = list->next;
    lattices.emplace_back(list->lattice);
    free(list);
    list = next;
  }
  return lattices;
}

// Links the lattices into a new list in the given order; null (everything
// released) when a record cannot be had.
template <class Container>
LatticeUnion *make_list(Container &lattices) {
  LatticeUnionOwner head;
  for (auto it = lattices.rbegin(); it != lattices.rend(); ++it) {
    LatticeUnion *node = LatticeUnion_NewNode();
    if (!node) return nullptr;
    node->lattice = it->release();
    node->next = head.release();
    head.reset(node);
  }
  return head.release();
}

bool linear_less(const MatrixOwner &a, const MatrixOwner &b) {
  const Matrix *x = a.get(), *y = b.get();
  return LatticeLinear_Compare(&x, &y) < 0;
}

bool translation_less(const MatrixOwner &a, const MatrixOwner &b) {
  const Matrix *x = a.get(), *y = b.get();
  return LatticeTranslation_Compare(&x, &y) < 0;
}

// Equal last columns in rows 0 .. d-1.
bool same_translation_above(const Matrix *a, const Matrix *b, unsigned d) {
  for (unsigned r = 0; r < d; r++)
    if (a->p[r][d] != b->p[r][d]) return false;
  return true;
}

void swap_corner(Lattices &group, unsigned i, unsigned d) {
  for (MatrixOwner &L : group) std::swap(L->p[i][d], L->p[d][d]);
}

// The divisors of delta other than delta, increasing.
std::vector<int> proper_divisors(int delta) {
  std::vector<int> divisors;
  for (int k = 1; delta > 0 && k <= delta / k; k++)
    if (delta % k == 0) {
      if (k != delta) divisors.push_back(k);
      if (delta / k != k && delta / k != delta) divisors.push_back(delta / k);
    }
  std::stable_sort(divisors.begin(), divisors.end(), [](const int &a, const int &b) { return Int_Compare(&a, &b) < 0; });
  divisors.erase(std::unique(divisors.begin(), divisors.end()), divisors.end());
  return divisors;
}

// The first lattice of the subgroup whose corner is v (the corners ascend),
// or sub.size(). Finding each of o, o+e, ... this way is the walk along the
// subgroup without its cost of one pass per offset.
size_t first_with_corner(const Lattices &sub, unsigned d, Value v) {
  auto it = std::lower_bound(sub.begin(), sub.end(), v,
                             [d](const MatrixOwner &L, Value x) { return L->p[d][d] < x; });
  return it != sub.end() && (*it)->p[d][d] == v ? (size_t)(it - sub.begin()) : sub.size();
}

// The positions of corners o, o+e, ..., o+delta-e, or nothing when one is
// missing.
std::vector<size_t> progression(const Lattices &sub, unsigned d, Value o, Value e, Value delta) {
  std::vector<size_t> found;
  for (Value v = o; v < delta; v = value_add(v, e)) {
    const size_t k = first_with_corner(sub, d, v);
    if (k == sub.size()) return {};
    found.push_back(k);
  }
  return found;
}

void remove_positions(Lattices &sub, const std::vector<size_t> &positions) {
  std::vector<bool> gone(sub.size(), false);
  for (size_t k : positions) gone[k] = true;
  Lattices kept;
  for (size_t k = 0; k < sub.size(); k++)
    if (!gone[k]) kept.push_back(std::move(sub[k]));
  sub = std::move(kept);  // the removed ones are released with the old vector
}

// Merges the complete progressions of a subgroup (translates differing only
// in coordinate i, that coordinate in the corner, ascending) into coarser
// lattices appended to result.
bool merge_subgroup(Lattices &sub, unsigned i, unsigned d, std::deque<MatrixOwner> &result) {
  // The merged lattice changes column i alone; an entry below the diagonal
  // there would move the other translates off the union.
  for (const MatrixOwner &L : sub)
    for (unsigned r = i + 1; r < d; r++)
      if (L->p[r][i] != 0) return false;
  const int delta = (int)sub.front()->p[i][i];
  const int count = (int)sub.size();
  const std::vector<int> divisors = proper_divisors(delta);
  size_t first = 0;
  while (first < divisors.size() && delta / divisors[first] > count) first++;
  bool merged = false;
  for (size_t k = first; k < divisors.size() && !sub.empty(); k++) {
    const int e = divisors[k];
    for (int o = 0; o < e && !sub.empty(); o++) {
      const std::vector<size_t> found = progression(sub, d, o, e, delta);
      if (found.empty()) continue;
      MatrixOwner coarse = duplicate(sub.front().get());
      if (!coarse) return merged;
      coarse->p[i][i] = e;
      coarse->p[i][d] = o;
      coarse->p[d][d] = 1;
      result.push_back(std::move(coarse));
      remove_positions(sub, found);
      merged = true;
    }
  }
  return merged;
}

// One group of lattices with equal linear parts, coordinate by coordinate;
// the merged lattices are appended to result, the group keeps the rest.
bool merge_group(Lattices &group, unsigned d, std::deque<MatrixOwner> &result) {
  bool merged = false;
  for (unsigned i = 0; i < d && !group.empty(); i++) {
    swap_corner(group, i, d);
    std::stable_sort(group.begin(), group.end(), translation_less);
    Lattices left;
    for (size_t k = 0; k < group.size();) {
      size_t end = k + 1;
      while (end < group.size() && same_translation_above(group[k].get(), group[end].get(), d)) end++;
      Lattices sub(std::make_move_iterator(group.begin() + k), std::make_move_iterator(group.begin() + end));
      if (sub.size() >= 2 && merge_subgroup(sub, i, d, result)) merged = true;
      for (MatrixOwner &L : sub) left.push_back(std::move(L));
      k = end;
    }
    group = std::move(left);
    if (group.empty()) break;
    swap_corner(group, i, d);
  }
  return merged;
}

bool simplify_pass(Lattices &lattices) {
  std::stable_sort(lattices.begin(), lattices.end(), linear_less);
  std::deque<MatrixOwner> result;
  bool merged = false;
  for (size_t k = 0; k < lattices.size();) {
    size_t end = k + 1;
    // Lattices of another size never share a group (they are not translates).
    while (end < lattices.size() && lattices[end]->NbRows == lattices[k]->NbRows &&
           !linear_less(lattices[k], lattices[end]) && !linear_less(lattices[end], lattices[k]))
      end++;
    Lattices group(std::make_move_iterator(lattices.begin() + k), std::make_move_iterator(lattices.begin() + end));
    k = end;
    if (group.size() == 1) {
      result.push_front(std::move(group.front()));
      continue;
    }
    const unsigned d = group.front()->NbRows - 1;
    if (d > 0 && merge_group(group, d, result)) merged = true;
    for (MatrixOwner &L : group) result.push_back(std::move(L));
  }
  lattices.assign(std::make_move_iterator(result.begin()), std::make_move_iterator(result.end()));
  return merged;
}

}  // namespace

LatticeUnion *LatticeUnion_NewNode(void) {
  LatticeUnion *node = (LatticeUnion *)malloc(sizeof(LatticeUnion));
  if (!node) {
    out_of_memory("LatticeUnion_NewNode");
    return nullptr;
  }
  node->lattice = nullptr;
  node->next = nullptr;
  return node;
}

void LatticeUnion_Release(LatticeUnion *list) {
  while (list) {
    LatticeUnion *next = list->next;
    Matrix_Free(list->lattice);
    free(list);
    list = next;
  }
}

void LatticeUnion_Print(FILE *out, const char *format, LatticeUnion *list) {
  for (; list; list = list->next)
    if (list->lattice) Matrix_Print(out, format, list->lattice);
}

LatticeUnion *LatticeUnion_FromCosets(const Lattice *u, const Lattice *v, const Matrix *S) {
  Lattices lattices;
  lattices.push_back(duplicate(v));
  if (!lattices.back()) return nullptr;
  const unsigned d = v->NbRows - 1;
  const unsigned rows = std::min(v->NbRows, u->NbRows);
  for (unsigned i = 0; i < S->NbRows && i < S->NbColumns && i < u->NbColumns; i++) {
    const int c = (int)S->p[i][i];
    const size_t last = lattices.size();
    for (size_t s = 0; s < last; s++)
      for (int j = 1; j < c; j++) {
        MatrixOwner copy = duplicate(lattices[s].get());
        if (!copy) return nullptr;
        for (unsigned r = 0; r < rows; r++) copy->p[r][d] = value_addmul(copy->p[r][d], j, u->p[r][i]);
        MatrixOwner H = hermite_form(copy.get());
        if (!H) return nullptr;
        lattices.push_back(std::move(H));
      }
  }
  return make_list(lattices);
}

LatticeUnion *Lattice2LatticeUnion(const Lattice *X, const Lattice *Y) {
  MatrixOwner I(LatticeIntersection(X, Y));
  if (!I) return nullptr;
  if (Lattice_IsEmpty(I.get())) {
    fprintf(stderr, "\nIn Lattice2LatticeUnion : the input lattices X and Y do not have any common part\n");
    return nullptr;
  }
  const unsigned d = X->NbRows - 1;
  MatrixOwner Xl(Matrix_DropLastRowColumn(X)), Il(Matrix_DropLastRowColumn(I.get()));
  if (!Xl || !Il) return nullptr;
  MatrixOwner Xinv = scaled_inverse(Xl.get());
  if (!Xinv) return nullptr;
  // Q = J.Xl^-1.Il is integral and a multiple of J, since I lies in X.
  MatrixOwner Q = product(Xinv.get(), Il.get());
  if (!Q) return nullptr;
  Matrix *Ur = nullptr, *Vr = nullptr, *Sr = nullptr;
  SmithForm(Q.get(), &Ur, &Vr, &Sr);
  MatrixOwner U(Ur), V(Vr), S(Sr);
  if (!U || !V || !S) return nullptr;
  MatrixOwner Vinv = scaled_inverse(V.get());
  if (!Vinv) return nullptr;
  MatrixOwner m = product(Xl.get(), U.get()), o = product(Il.get(), Vinv.get());
  if (!m || !o) return nullptr;

  // o = m.S/J: the scale J is o/m on any entry of column 0 where m is not 0
  // (m is invertible, so its first column has one), and J divides S[0][0].
  unsigned r = 0;
  while (r < d && m->p[r][0] == 0) r++;
  if (d > 0) {
    const Value q1 = r < d ? value_div(o->p[r][0], m->p[r][0]) : 0;
    const Value q2 = value_div(S->p[0][0], q1);
    for (unsigned i = 0; i < S->NbRows && i < S->NbColumns; i++) S->p[i][i] = value_div(S->p[i][i], q2);
  }

  MatrixOwner u(Matrix_ResizeSquare(m.get(), (int)d + 1)), v(Matrix_ResizeSquare(o.get(), (int)d + 1));
  if (!u || !v) return nullptr;
  for (unsigned j = 0; j < d; j++) v->p[j][d] = I->p[j][d];
  return LatticeUnion_FromCosets(u.get(), v.get(), S.get());
}

LatticeUnion *LatticeDifference(const Lattice *A, const Lattice *B) {
  if (A->NbRows != A->NbColumns) {
    fprintf(stderr, "\nIn LatticeDifference : The Input Matrix A is not a proper Lattice \n");
    return nullptr;
  }
  if (B->NbRows != B->NbColumns) {
    fprintf(stderr, "\nIn LatticeDifference : The Input Matrix B is not a proper Lattice \n");
    return nullptr;
  }
  if (A->NbRows != B->NbRows) {
    fprintf(stderr, "\nIn Lattice Difference : The Input Lattices A and B have ");
    fprintf(stderr, "incompatible dimensions \n");
    return nullptr;
  }
  MatrixOwner An = normalized(A), Bn = normalized(B);
  if (!An || !Bn || Lattice_IsEmpty(An.get())) return nullptr;
  LatticeUnionOwner cosets(Lattice2LatticeUnion(An.get(), Bn.get()));
  if (!cosets) {
    LatticeUnion *whole = LatticeUnion_NewNode();
    if (whole) whole->lattice = An.release();
    return whole;
  }
  // The first coset is the intersection itself.
  LatticeUnion *rest = cosets->next;
  cosets->next = nullptr;
  cosets.reset();
  return rest ? LatticeUnion_Simplify(rest) : nullptr;
}

LatticeUnion *LatticeUnion_Simplify(LatticeUnion *list) {
  if (!list) return nullptr;
  Lattices lattices = take_lattices(list);
  while (simplify_pass(lattices)) {
  }
  return make_list(lattices);
}

int Int_Compare(const void *a, const void *b) {
  const int x = *(const int *)a, y = *(const int *)b;
  return (x > y) - (x < y);
}

int LatticeLinear_Compare(const void *a, const void *b) {
  const Matrix *A = *(const Matrix *const *)a, *B = *(const Matrix *const *)b;
  const unsigned n = std::min(A->NbRows, B->NbRows);
  if (n <= 1) return 0;
  for (unsigned i = 0; i + 1 < n; i++)
    for (unsigned j = 0; j <= i; j++)
      if (A->p[i][j] != B->p[i][j]) return A->p[i][j] > B->p[i][j] ? 1 : -1;
  return 0;
}

int LatticeTranslation_Compare(const void *a, const void *b) {
  const Matrix *A = *(const Matrix *const *)a, *B = *(const Matrix *const *)b;
  const unsigned n = std::min(A->NbRows, B->NbRows);
  for (unsigned i = 0; i < n; i++) {
    const Value x = A->p[i][A->NbColumns - 1], y = B->p[i][B->NbColumns - 1];
    if (x != y) return x > y ? 1 : -1;
  }
  return 0;
}
