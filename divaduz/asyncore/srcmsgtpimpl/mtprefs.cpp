// Releases gathered per run (see mtprefs.h).
#include "srcmsgtpimpl/mtprefs.h"

namespace btk_mtp_refs {
namespace {

struct Held {
  btkRefCountable* object = nullptr;
  int count = 0;
};
// A run usually holds a few shared objects (two peers, the data, the
// channel); objects of their own per envelope fill it and it is done early.
constexpr int kHeldMost = 8;

struct Pending {
  int depth = 0;
  int used = 0;
  Held held[kHeldMost];
};
constinit thread_local Pending t_pending;

// Done from a copy: a last release destroys an object whose own releases
// come back here.
void apply_held(Pending& p) {
  Held held[kHeldMost];
  const int used = p.used;
  for (int i = 0; i < used; ++i) held[i] = p.held[i];
  p.used = 0;
  for (int i = 0; i < used; ++i)
    for (int n = held[i].count; n > 0; --n) held[i].object->Release();
}

}  // namespace

void Release(btkRefCountable* o) {
  if (o == nullptr) return;
  Pending& p = t_pending;
  if (p.depth == 0) {
    o->Release();
    return;
  }
  for (int i = 0; i < p.used; ++i) {
    if (p.held[i].object == o) {
      ++p.held[i].count;
      return;
    }
  }
  // Applying may hold again what the last releases bring about.
  while (p.used == kHeldMost) apply_held(p);
  p.held[p.used++] = Held{o, 1};
}

Run::Run() { ++t_pending.depth; }

Run::~Run() {
  Pending& p = t_pending;
  if (--p.depth != 0) return;
  apply_held(p);
}

}  // namespace btk_mtp_refs
