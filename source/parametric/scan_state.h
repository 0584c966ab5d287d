// The working state of one Find_m_faces call, shared with the face scan, the
// column elimination and PDomain_AddEqualities. It is process-wide, in one
// record, so that making it per-thread is a change to scan_state() alone.
#ifndef HEDRONA_PARAMETRIC_SCAN_STATE_H
#define HEDRONA_PARAMETRIC_SCAN_STATE_H

#include "hedrona/parametric.h"

namespace hedrona_parametric {

using namespace hedrona;

struct ScanState {
  unsigned workspace = 0;  // RayWorkspace of the call
  int m = 0;               // parameters (after elimination)
  int n = 0;               // variables
  bool keep = false;       // domains go to chambers
  // The lists grow by prepending; they pass to the result at the end.
  ParamVertexOwner vertices;
  ParamChamberOwner chambers;
  int vertex_count = 0;
  Polyhedron *poly = nullptr;  // the polyhedron scanned (not owned)
  bool no_rays = false;        // poly has no generator at all
  int words = 0;               // words of a ray bit vector
  SatMatrixOwner sat;          // row k: bit j set when ray j saturates constraint k
  MallocOwner<int[]> chosen;   // 0 free, 1 an equality of the face, -1 dependent
  int min_rays = 0;
  // The parameter equalities of the projection (null when none). Outlives
  // the call, until the caller that adds them to its domains releases it.
  PolyhedronOwner context_eqs;
  MatrixOwner var_part, param_part, param_test, constraint_test, param_inverse, face_rays;

  // Everything but context_eqs.
  void release_scan() {
    vertices.reset();
    chambers.reset();
    vertex_count = 0;
    poly = nullptr;
    sat.reset();
    chosen.reset();
    var_part.reset();
    param_part.reset();
    param_test.reset();
    constraint_test.reset();
    param_inverse.reset();
    face_rays.reset();
  }
};

ScanState &scan_state();

// Chooses r more constraints (from index k) to become equalities of the face
// whose rays are the bits of face, and records a vertex for every face of
// the dimension sought. False when memory ran out.
bool Scan_Faces(int k, int r, const unsigned *face);

}  // namespace hedrona_parametric

#endif
