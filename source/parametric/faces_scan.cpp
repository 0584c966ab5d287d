// The search for the faces of the scanned polyhedron that carry parametric
// vertices: constraints are chosen as equalities one after another, in index
// order, until the face has the dimension of parameter space; each face found
// gives one vertex and its validity domain.
#include <cstdlib>

#include "arith/report.h"
#include "kernel/holders.h"
#include "scan_state.h"

using namespace hedrona_parametric;

namespace hedrona_parametric {

ScanState &scan_state() {
  static ScanState state;
  return state;
}

}  // namespace hedrona_parametric

int TestRank(Matrix *M) {
  // More columns than rows are dependent; the elimination below would also
  // run off the matrix.
  if (M->NbColumns > M->NbRows) return 0;
  for (unsigned i = 0; i < M->NbColumns; i++) {
    if (M->p[i][i] == 0) {
      unsigned j = i + 1;
      while (j < M->NbRows && M->p[j][i] == 0) j++;
      if (j == M->NbRows) return 0;
      Vector_Exchange(M->p[i] + i, M->p[j] + i, M->NbColumns - i);
    }
    for (unsigned j = i + 1; j < M->NbRows; j++) {
      Value g;
      Gcd(M->p[j][i], M->p[i][i], &g);
      for (unsigned l = i + 1; l < M->NbColumns; l++) {
        Value a, b;
        value_mul_checked(a, M->p[j][l], M->p[i][i]);
        value_mul_checked(b, M->p[j][i], M->p[i][l]);
        M->p[j][l] = value_div(value_sub(a, b), g);
      }
    }
  }
  return 1;
}

namespace {

int bit_count(const unsigned *v, int words) {
  int q = 0;
  for (int w = 0; w < words; w++) q += (int)hedrona_kernel::popcount32(v[w]);
  return q;
}

// Every ray of face saturates the constraint whose saturation row is row.
bool face_within(const unsigned *face, const unsigned *row, int words) {
  for (int w = 0; w < words; w++)
    if (face[w] & ~row[w]) return false;
  return true;
}

bool has_ray(const unsigned *face, unsigned j) {
  return face[hedrona_kernel::sat_word(j)] & hedrona_kernel::sat_bit(j);
}

// The constraints chosen so far (chosen = 1), one column each, are linearly
// independent.
bool chosen_independent(ScanState &S) {
  Polyhedron *P = S.poly;
  Matrix *T = S.constraint_test.get();
  unsigned c = 0;
  for (unsigned k = 0; k < P->NbConstraints; k++) {
    if (S.chosen[k] != 1) continue;
    for (unsigned t = 0; t <= P->Dimension; t++) T->p[t][c] = P->Constraints[k][t + 1];
    c++;
  }
  T->NbColumns = c;
  return TestRank(T) == 1;
}

// The vertex of a face whose rays' parameter parts span parameter space, and
// the face's projection as its domain. False when memory ran out.
bool record_vertex(ScanState &S, const unsigned *face) {
  Polyhedron *P = S.poly;
  const int n = S.n, m = S.m;
  const unsigned last = P->Dimension + 1;
  Matrix *var_part = S.var_part.get(), *param_part = S.param_part.get(), *param_test = S.param_test.get();
  Matrix *face_rays = S.face_rays.get();
  int s = 0;
  face_rays->NbRows = 0;
  for (unsigned j = 0; j < P->NbRays; j++) {
    if (!has_ray(face, j)) continue;
    const Value *ray = P->Rays[j];
    if (s <= m) {
      // A ray whose parameter part is independent of those selected so far
      // joins them: m + 1 of them fix the affine map from parameters to the
      // variables of the face's vertex.
      for (int t = 0; t < m; t++) {
        for (int c = 0; c < s; c++) param_test->p[t][c] = param_part->p[t][c];
        param_test->p[t][s] = ray[n + 1 + t];
      }
      for (int c = 0; c < s; c++) param_test->p[m][c] = param_part->p[m][c];
      param_test->p[m][s] = ray[last];
      param_test->NbColumns = (unsigned)s + 1;
      if (TestRank(param_test)) {
        for (int t = 0; t < n; t++) var_part->p[t][s] = ray[t + 1];
        for (int t = 0; t < m; t++) param_part->p[t][s] = ray[n + 1 + t];
        var_part->p[n][s] = ray[last];
        param_part->p[m][s] = ray[last];
        s++;
      }
    }
    Value *row = face_rays->p[face_rays->NbRows++];
    row[0] = ray[0];
    Vector_Copy(ray + n + 1, row + 1, (unsigned)m + 1);
  }
  if (s != m + 1 || !MatInverse(param_part, S.param_inverse.get())) return true;

  MatrixOwner coords(Matrix_Alloc((unsigned)n + 1, (unsigned)m + 2));
  MallocOwner<Param_Vertex> V(static_cast<Param_Vertex *>(calloc(1, sizeof(Param_Vertex))));
  if (!coords || !V) {
    out_of_memory("Find_m_faces");
    return false;
  }
  rat_prodmat(coords.get(), var_part, S.param_inverse.get());
  coords->NbRows = (unsigned)n;  // the last row is the homogeneous one
  MallocOwner<unsigned[]> facets(int_array2bit_vector(S.chosen.get(), (int)P->NbConstraints));
  if (!facets) return false;
  PolyhedronOwner D(Rays2Polyhedron(face_rays, S.workspace));
  if (!D) return false;
  if (!S.keep) {
    DomainOwner withEqs(PDomain_AddEqualities(D.release()));
    if (!withEqs) return false;
    V->domain = Polyhedron2Constraints(withEqs.get());
    if (!V->domain) return false;
  }
  V->coords = coords.release();
  V->facets = facets.release();
  V->next = S.vertices.release();
  S.vertices.reset(V.release());
  S.vertex_count++;
  if (S.keep) {
    Param_Chamber *ch = static_cast<Param_Chamber *>(calloc(1, sizeof(Param_Chamber)));
    if (!ch) {
      out_of_memory("Find_m_faces");
      return false;
    }
    ch->domain = D.release();
    ch->next = S.chambers.release();
    S.chambers.reset(ch);
  }
  return true;
}

}  // namespace

namespace hedrona_parametric {

bool Scan_Faces(int k, int r, const unsigned *face) {
  ScanState &S = scan_state();
  Polyhedron *P = S.poly;
  const int constraints = (int)P->NbConstraints, words = S.words;
  bool ok = true;
  if (r > 0) {
    // One face per level of the recursion, overwritten for each choice.
    MallocOwner<unsigned[]> fresh = hedrona_kernel::take_block<unsigned>((size_t)words);
    if (!fresh) {
      out_of_memory("Scan_Faces");
      return false;
    }
    for (int i = k; ok && i + r <= constraints; i++) {
      for (int w = 0; w < words; w++) fresh[w] = face[w] & S.sat->p[i][w];
      bool rank_test = false;
      if (S.no_rays) {
        if (S.min_rays < 0) {
          S.chosen[i] = 1;
          rank_test = true;
        }
      } else {
        const int q = bit_count(fresh.get(), words);
        if (q > S.min_rays) {
          S.chosen[i] = 1;
          if (q != bit_count(face, words))
            ok = Scan_Faces(i + 1, r - 1, fresh.get());  // a cut of the face: independent
          else
            rank_test = true;
        }
      }
      if (rank_test) {
        if (chosen_independent(S)) {
          ok = Scan_Faces(i + 1, r - 1, fresh.get());
        } else {
          S.chosen[i] = -1;
          ok = Scan_Faces(i + 1, r, fresh.get());
        }
      }
      S.chosen[i] = 0;
    }
  } else if (r == 0) {
    // A free constraint before the last choice that holds on the whole face
    // means the same face is reached by choosing it instead.
    for (int j = 0; j < k - 1; j++)
      if (S.chosen[j] == 0 && (S.no_rays || face_within(face, S.sat->p[j], words))) return true;
    for (int j = k; j < constraints; j++)
      if (S.no_rays || face_within(face, S.sat->p[j], words)) S.chosen[j] = 1;
    ok = record_vertex(S, face);
  }
  for (int j = k; j < constraints; j++) S.chosen[j] = 0;
  return ok;
}

}  // namespace hedrona_parametric
