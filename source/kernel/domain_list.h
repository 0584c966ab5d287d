// A domain under construction: owns its members until released, so that an
// exception unwinding through a domain operation frees the partial result.
#ifndef HEDRONA_KERNEL_DOMAIN_LIST_H
#define HEDRONA_KERNEL_DOMAIN_LIST_H

#include "hedrona/domain.h"

namespace hedrona_kernel {

class DomainList {
 public:
  DomainList() = default;
  explicit DomainList(Polyhedron *head) : head_(head) {}
  DomainList(const DomainList &) = delete;
  DomainList &operator=(const DomainList &) = delete;
  ~DomainList() { Domain_Free(head_); }

  Polyhedron *get() const { return head_; }
  Polyhedron *release() {
    Polyhedron *h = head_;
    head_ = nullptr;
    return h;
  }
  // Frees the held list and takes head.
  void reset(Polyhedron *head) {
    Domain_Free(head_);
    head_ = head;
  }
  // Adds P through Domain_AddPolyhedron, which consumes both.
  void add(Polyhedron *P) { head_ = Domain_AddPolyhedron(P, release()); }
  void append(Polyhedron *P) {
    if (!P) return;
    Polyhedron **slot = &head_;
    while (*slot) slot = &(*slot)->next;
    *slot = P;
  }

 private:
  Polyhedron *head_ = nullptr;
};

}  // namespace hedrona_kernel

#endif
