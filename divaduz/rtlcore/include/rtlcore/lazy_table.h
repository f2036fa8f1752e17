// Lazily filled function tables.
//
// A table is a struct of typed slots in writable data, constant-initialised
// so that it is ready before any static initialiser runs. Each slot first
// holds its lazy stub, which takes a use of the run time (starting it on the
// first call) and then calls through the same slot, which the start has
// filled meanwhile. Public entry points ("direct stubs") are plain functions
// that call through their slot and nothing else; with optimisation they
// compile to one indirect jump.
//
//   struct my_table { btk_slot<int(int)> twice; };
//   extern my_table my_tbl;
//   constinit my_table my_tbl = {btk_lazy_stub<my_tbl, &my_table::twice>};
//   int twice(int v) { return my_tbl.twice(v); }            // direct stub
//   void my_fill() { my_tbl.twice.set(&twice_impl); }       // filler
//
// A slot is one aligned pointer: a store is seen whole by every reader, and
// calls read it without locking. A slot never holds null. A thread that
// finds a slot filled calls the filled function at once, even while the
// start is still running: a filler sets up what its functions need first,
// and the slot is read with acquire so that the caller sees it set up.
#pragma once

#include <atomic>
#include <utility>

/// Takes one use of the run time, starting it on the first; every lazy stub
/// calls it. Returns the start state (0 once started).
int rtlcore_once();

template <typename Sig>
class btk_slot;

template <typename R, typename... A>
class btk_slot<R(A...)> {
 public:
  using fn = R (*)(A...);

  constexpr btk_slot(fn f) : f_(f) {}  // NOLINT: tables are brace-initialised from functions
  btk_slot(const btk_slot&) = delete;
  btk_slot& operator=(const btk_slot&) = delete;

  R operator()(A... args) const {
    return f_.load(std::memory_order_acquire)(std::forward<A>(args)...);
  }
  fn get() const { return f_.load(std::memory_order_acquire); }
  /// Re-points the slot (fillers and installers). Null is ignored.
  void set(fn f) {
    if (f != nullptr) f_.store(f, std::memory_order_release);
  }

 private:
  std::atomic<fn> f_;
};

namespace btk_lazy_detail {

template <auto& Table, auto Member, typename MemberType = decltype(Member)>
struct stub;

template <auto& Table, auto Member, typename Tbl, typename R, typename... A>
struct stub<Table, Member, btk_slot<R(A...)> Tbl::*> {
  static R call(A... args) {
    rtlcore_once();
    return (Table.*Member)(std::forward<A>(args)...);
  }
};

}  // namespace btk_lazy_detail

/// The lazy stub of slot Member of the table object Table.
template <auto& Table, auto Member>
inline constexpr auto btk_lazy_stub = &btk_lazy_detail::stub<Table, Member>::call;
