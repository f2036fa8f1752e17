// The conversion table, its lazy starters, fillers and public entries, and
// the switch to Legacy mode.
//
// The table fills itself: its lazy starter takes a use of the run time and,
// the first time, puts the legacy converters into every entry, so no other
// module needs to know it. Every later writer (the module's installers,
// btk_unicode_disable) makes sure that first fill has happened, so a late
// starter can never overwrite what an installer put in.
#include <atomic>
#include <mutex>

#include "conv_internal.h"
#include "intl/conv.h"
#include "intl_rt.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"

namespace {

// Routes text conversion calls through one table of replaceable entries. An entry first holds a
// starter from this template, which starts the run time, fills the table with the legacy
// converters and passes the call on. Installers then replace groups of entries, and
// btk_unicode_disable puts the legacy set back. g_filled tells starters and installers whether the
// first fill is done, and g_fill_mutex keeps two threads from doing it at once.
template <auto Member, typename T = decltype(Member)>
struct conv_stub;

// The member pointer is a template argument, so each entry gets its own starter with exactly that
// entry's signature and no stored state.
template <auto Member, typename R, typename... A>
struct conv_stub<Member, btk_slot<R(A...)> btk_conv_table::*> {
  static R call(A... args) {
    rtlcore_once();
    intl::conv_ensure_filled();
    // Reads the entry again instead of naming a legacy converter, so a converter installed in the
    // meantime gets the call.
    return (btk_conv_tbl.*Member)(args...);
  }
};

template <auto Member>
constexpr auto stub = &conv_stub<Member>::call;

std::atomic<bool> g_filled{false};
std::mutex g_fill_mutex;

}  // namespace

// Constant initialization makes the table usable by constructors of static objects that run before
// this module's own. The starters must stand in the member order of btk_conv_table: one in the
// wrong place would pass its call to a different entry.
constinit btk_conv_table btk_conv_tbl = {
    stub<&btk_conv_table::n2w_alloc>,      stub<&btk_conv_table::n2w_alloc_2>,
    stub<&btk_conv_table::n2w_buf>,        stub<&btk_conv_table::n2w_buf_flags>,
    stub<&btk_conv_table::n2w_buf_2>,      stub<&btk_conv_table::w2n_buf>,
    stub<&btk_conv_table::w2n_buf_flags>,  stub<&btk_conv_table::w2n_buf_2>,
    stub<&btk_conv_table::w2n_alloc>,      stub<&btk_conv_table::w2n_alloc_2>,
    stub<&btk_conv_table::module_w2n_buf>, stub<&btk_conv_table::module_w2n_alloc>,
    stub<&btk_conv_table::module_n2w_buf>, stub<&btk_conv_table::module_n2w_alloc>,
};

namespace intl {

void conv_ensure_filled() {
  // Pairs with the release store in btk_conv_fill_legacy: a thread that sees true here also sees
  // the entries written before it.
  if (g_filled.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> g(g_fill_mutex);
  // Checked again because another thread may have filled the table while this one waited; the
  // mutex already gives the ordering, so relaxed is enough.
  if (!g_filled.load(std::memory_order_relaxed)) btk_conv_fill_legacy();
}

void conv_forget_fill() {
  std::lock_guard<std::mutex> g(g_fill_mutex);
  btk_conv_tbl.n2w_alloc.set(stub<&btk_conv_table::n2w_alloc>);
  btk_conv_tbl.n2w_alloc_2.set(stub<&btk_conv_table::n2w_alloc_2>);
  btk_conv_tbl.n2w_buf.set(stub<&btk_conv_table::n2w_buf>);
  btk_conv_tbl.n2w_buf_flags.set(stub<&btk_conv_table::n2w_buf_flags>);
  btk_conv_tbl.n2w_buf_2.set(stub<&btk_conv_table::n2w_buf_2>);
  btk_conv_tbl.w2n_buf.set(stub<&btk_conv_table::w2n_buf>);
  btk_conv_tbl.w2n_buf_flags.set(stub<&btk_conv_table::w2n_buf_flags>);
  btk_conv_tbl.w2n_buf_2.set(stub<&btk_conv_table::w2n_buf_2>);
  btk_conv_tbl.w2n_alloc.set(stub<&btk_conv_table::w2n_alloc>);
  btk_conv_tbl.w2n_alloc_2.set(stub<&btk_conv_table::w2n_alloc_2>);
  btk_conv_tbl.module_w2n_buf.set(stub<&btk_conv_table::module_w2n_buf>);
  btk_conv_tbl.module_w2n_alloc.set(stub<&btk_conv_table::module_w2n_alloc>);
  btk_conv_tbl.module_n2w_buf.set(stub<&btk_conv_table::module_n2w_buf>);
  btk_conv_tbl.module_n2w_alloc.set(stub<&btk_conv_table::module_n2w_alloc>);
  // The flag has to be cleared along with the entries: a starter that found it still true would
  // skip the fill and call itself through its own entry.
  g_filled.store(false, std::memory_order_release);
}

void conv_install_module(btk_w2n_buf_fn w2n_buf, btk_w2n_alloc_fn w2n_alloc, btk_n2w_buf_fn n2w_buf,
                         btk_n2w_alloc_fn n2w_alloc) {
  // The fill ends by resetting these same four entries, so it has to come before the writes below.
  conv_ensure_filled();
  btk_conv_tbl.module_w2n_buf.set(w2n_buf);
  btk_conv_tbl.module_w2n_alloc.set(w2n_alloc);
  btk_conv_tbl.module_n2w_buf.set(n2w_buf);
  btk_conv_tbl.module_n2w_alloc.set(n2w_alloc);
}

// Replaces the ten general entries and leaves the four module entries alone. r must not be null.
// Here the _2 entries can get converters of their own, while the legacy fill gives both variants
// the same one.
void conv_install_override(const btk_wrapper_record* r) {
  conv_ensure_filled();
  btk_conv_tbl.w2n_buf.set(r->wide_to_native_buf);          // field 482
  btk_conv_tbl.w2n_alloc.set(r->wide_to_native_alloc);      // 483
  btk_conv_tbl.n2w_buf.set(r->native_to_wide_buf);          // 484
  btk_conv_tbl.n2w_alloc.set(r->native_to_wide_alloc);      // 485
  btk_conv_tbl.w2n_buf_2.set(r->wide_to_native_buf2);       // 486
  btk_conv_tbl.w2n_alloc_2.set(r->wide_to_native_alloc2);   // 487
  btk_conv_tbl.n2w_buf_2.set(r->native_to_wide_buf2);       // 488
  btk_conv_tbl.n2w_alloc_2.set(r->native_to_wide_alloc2);   // 489
  btk_conv_tbl.w2n_buf_flags.set(r->wide_to_native_flags);  // 502
  btk_conv_tbl.n2w_buf_flags.set(r->native_to_wide_flags);  // 503
}

}  // namespace intl

// Takes no lock, because conv_ensure_filled calls it with g_fill_mutex held and the mutex is not
// recursive. It overwrites whatever is installed, the module entries included.
void btk_conv_fill_legacy() {
  btk_conv_tbl.n2w_alloc.set(btk_legacy_native_to_wide_alloc);
  btk_conv_tbl.n2w_alloc_2.set(btk_legacy_native_to_wide_alloc);
  btk_conv_tbl.n2w_buf.set(btk_legacy_native_to_wide);
  btk_conv_tbl.n2w_buf_flags.set(btk_legacy_native_to_wide_flags);
  btk_conv_tbl.n2w_buf_2.set(btk_legacy_native_to_wide);
  btk_conv_tbl.w2n_buf.set(btk_legacy_wide_to_native);
  btk_conv_tbl.w2n_buf_flags.set(btk_legacy_wide_to_native_flags);
  btk_conv_tbl.w2n_buf_2.set(btk_legacy_wide_to_native);
  btk_conv_tbl.w2n_alloc.set(btk_legacy_wide_to_native_alloc);
  btk_conv_tbl.w2n_alloc_2.set(btk_legacy_wide_to_native_alloc);
  btk_conv_reset_module_entries();
  g_filled.store(true, std::memory_order_release);
}

// Undoes conv_install_module. It does not run the first fill; one that comes later writes these
// same four values.
void btk_conv_reset_module_entries() {
  btk_conv_tbl.module_w2n_buf.set(btk_legacy_wide_to_native);
  btk_conv_tbl.module_w2n_alloc.set(btk_legacy_wide_to_native_alloc);
  btk_conv_tbl.module_n2w_buf.set(btk_legacy_native_to_wide);
  btk_conv_tbl.module_n2w_alloc.set(btk_legacy_native_to_wide_alloc);
}

int btk_native_to_wide_alloc(WCHAR** out, int* len, const char* src, int src_len) {
  return btk_conv_tbl.n2w_alloc(out, len, src, src_len);
}

int btk_wide_to_native_buf(char* dst, int capacity, int* used, const WCHAR* src, int src_len) {
  return btk_conv_tbl.w2n_buf(dst, capacity, used, src, src_len);
}

int btk_wide_to_native_alloc(char** out, int* len, const WCHAR* src, int src_len) {
  return btk_conv_tbl.w2n_alloc(out, len, src, src_len);
}

int btk_unicode_enabled() { return btk_unicode_disabled == 0 ? 1 : 0; }

void btk_unicode_disable() {
  // The run time's start reads BTK_UNICODE_DISABLED into the flag; it must
  // have run before the flag means anything.
  rtlcore_once();
  if (btk_unicode_disabled) return;
  intl::conv_ensure_filled();
  // Not redundant: when the table was already filled, the call above returns at once and leaves
  // installed converters in place.
  btk_conv_fill_legacy();
  btk_wrappers_fill_narrow();
  btk_unicode_disabled = 1;
}
