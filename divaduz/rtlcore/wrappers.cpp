// The wrapper table: its slots, the entries that call through them, the
// fillers that put the defaults in and the installers of override and hook
// records. Everything is generated from the one list in wrappers_list.h, so
// a function's slots, entry, defaults and record field cannot drift apart.
#include <atomic>
#include <cstdarg>
#include <mutex>

#include "rtlcore_internal.h"
#include "wrappers_internal.h"

// ---- the table --------------------------------------------------------------
// Every slot starts with its lazy stub, which starts the run time and then
// calls through the same slot; the seven FIXD functions hold their defaults
// from the beginning, so closing a handle or reading the clock never starts it.

#define BTK_INIT_LAZY(name)                                           \
  .name = btk_lazy_stub<btk_wrappers, &btk_wrapper_table::name>,
#define BTK_INIT_LAZY2(name)                                          \
  .name = btk_lazy_stub<btk_wrappers, &btk_wrapper_table::name>,      \
  .name##_base = btk_lazy_stub<btk_wrappers, &btk_wrapper_table::name##_base>,
#define BTK_INIT_CHR(name) BTK_INIT_LAZY(name)
#define BTK_INIT_OVR(name) BTK_INIT_LAZY2(name)
#define BTK_INIT_OVRV(name) BTK_INIT_LAZY2(name)
#define BTK_INIT_FIX(name) BTK_INIT_LAZY2(name)
#define BTK_INIT_FIXV(name) BTK_INIT_LAZY2(name)
#define BTK_INIT_FIXD(name) .name = btk_def_##name, .name##_base = btk_def_##name,

constinit btk_wrapper_table btk_wrappers = {
#define BTK_W(field, group, name, result, params, args) BTK_INIT_##group(name)
#include "wrappers_list_each.h"
};

// ---- record layout ----------------------------------------------------------
// A function's field number is its place in the record; the compiler checks it.

#define BTK_W(field, group, name, result, params, args)                        \
  static_assert(offsetof(btk_wrapper_record, name) == (field) * sizeof(void*), \
                "field number of " #name);
#define BTK_GAP(first, count)                                                          \
  static_assert(offsetof(btk_wrapper_record, unused_##first) == (first) * sizeof(void*), \
                "unused fields from " #first);
#define BTK_CONV(field, entry, name, result, params) BTK_W(field, , name, , , )
#include "wrappers_list_each.h"

namespace {

constexpr int count_wrapped() {
  int n = 0;
#define BTK_W(field, group, name, result, params, args) ++n;
#include "wrappers_list_each.h"
  return n;
}
static_assert(count_wrapped() == 249, "249 wrapped functions");

std::atomic<btk_conv_installer> g_conv_installer{nullptr};

}  // namespace

// ---- entries ----------------------------------------------------------------

#define BTK_ENTRY(name, result, params, args) \
  result btk_##name params { return btk_wrappers.name args; }
#define BTK_ENTRY_CHR BTK_ENTRY
#define BTK_ENTRY_OVR BTK_ENTRY
#define BTK_ENTRY_FIX BTK_ENTRY
#define BTK_ENTRY_FIXD BTK_ENTRY
#define BTK_ENTRY_OVRV(name, result, params, args)
#define BTK_ENTRY_FIXV(name, result, params, args)
#define BTK_W(field, group, name, result, params, args) BTK_ENTRY_##group(name, result, params, args)
#include "wrappers_list_each.h"

// The permission argument exists only with _O_CREAT; without it the caller
// may have passed nothing, so it is not read.
int btk_open(const char* path, int flags, ...) {
  int permission = 0;
  if (flags & _O_CREAT) {
    va_list ap;
    va_start(ap, flags);
    permission = va_arg(ap, int);
    va_end(ap);
  }
  return btk_wrappers.open(path, flags, permission);
}

int btk_sopen(const char* path, int flags, int share, ...) {
  int permission = 0;
  if (flags & _O_CREAT) {
    va_list ap;
    va_start(ap, share);
    permission = va_arg(ap, int);
    va_end(ap);
  }
  return btk_wrappers.sopen(path, flags, share, permission);
}

int btk_wopen(const WCHAR* path, int flags, ...) {
  int permission = 0;
  if (flags & _O_CREAT) {
    va_list ap;
    va_start(ap, flags);
    permission = va_arg(ap, int);
    va_end(ap);
  }
  return btk_wrappers.wopen(path, flags, permission);
}

int btk_wsopen(const WCHAR* path, int flags, int share, ...) {
  int permission = 0;
  if (flags & _O_CREAT) {
    va_list ap;
    va_start(ap, share);
    permission = va_arg(ap, int);
    va_end(ap);
  }
  return btk_wrappers.wsopen(path, flags, share, permission);
}

int btk_access_base(const char* path, int mode) { return btk_wrappers.access_base(path, mode); }
int btk_fclose_base(FILE* stream) { return btk_wrappers.fclose_base(stream); }
FILE* btk_fopen_base(const char* path, const char* mode) { return btk_wrappers.fopen_base(path, mode); }
char* btk_getcwd_base(char* buffer, int size) { return btk_wrappers.getcwd_base(buffer, size); }
char* btk_getenv_base(const char* name) { return btk_wrappers.getenv_base(name); }
int btk_mkdir_base(const char* path) { return btk_wrappers.mkdir_base(path); }
int btk_stat_base(const char* path, btk_stat_t* data) { return btk_wrappers.stat_base(path, data); }
int btk_utime_base(const char* path, btk_utimbuf_t* times) { return btk_wrappers.utime_base(path, times); }

// ---- fillers ----------------------------------------------------------------

#define BTK_FILL_BOTH(name)                   \
  btk_wrappers.name.set(btk_def_##name);      \
  btk_wrappers.name##_base.set(btk_def_##name);

void btk_wrappers_fill_ctype() {
#define BTK_OP_CHR(name) btk_wrappers.name.set(btk_def_##name);
#include "wrappers_list_groups.h"
}

void btk_wrappers_fill_wide() {
#define BTK_OP_FIX BTK_FILL_BOTH
#define BTK_OP_FIXV BTK_FILL_BOTH
#define BTK_OP_FIXD BTK_FILL_BOTH
#include "wrappers_list_groups.h"
}

void btk_wrappers_init_narrow() {
  btk_wrappers_fill_ctype();
#define BTK_OP_OVR BTK_FILL_BOTH
#define BTK_OP_OVRV BTK_FILL_BOTH
#include "wrappers_list_groups.h"
}

// Stores f in the base slot, and in the current slot too unless a hook sits
// there (a current slot that differs from the base slot).
#define BTK_UNDER_HOOK(name, f)                                        \
  {                                                                    \
    bool unhooked = btk_wrappers.name.get() == btk_wrappers.name##_base.get(); \
    btk_wrappers.name##_base.set(f);                                   \
    if (unhooked) btk_wrappers.name.set(f);                            \
  }

void btk_wrappers_fill_narrow() {
  btk_wrappers_fill_ctype();
#define BTK_OP_OVR(name) BTK_UNDER_HOOK(name, btk_def_##name)
#define BTK_OP_OVRV BTK_OP_OVR
#include "wrappers_list_groups.h"
}

// ---- installers -------------------------------------------------------------

void btk_wrappers_set_conv_installer(btk_conv_installer installer) {
  g_conv_installer.store(installer, std::memory_order_release);
}

void btk_wrappers_override(const btk_wrapper_record* record) {
  if (record == nullptr) return;
#define BTK_OP_CHR(name) btk_wrappers.name.set(record->name);
#define BTK_OP_OVR(name) \
  if (record->name != nullptr) BTK_UNDER_HOOK(name, record->name)
#define BTK_OP_OVRV BTK_OP_OVR
#include "wrappers_list_groups.h"
  bool any_conv = false;
#define BTK_W(field, group, name, result, params, args)
#define BTK_CONV(field, entry, name, result, params) any_conv = any_conv || record->name != nullptr;
#include "wrappers_list_each.h"
  btk_conv_installer installer = g_conv_installer.load(std::memory_order_acquire);
  if (any_conv && installer != nullptr) installer(record);
}

namespace {

// Every non-null overridable or fixed-group field into its current slot.
void install_hooks(const btk_wrapper_record* record) {
#define BTK_OP_CUR(name) btk_wrappers.name.set(record->name);
#define BTK_OP_OVR BTK_OP_CUR
#define BTK_OP_OVRV BTK_OP_CUR
#define BTK_OP_FIX BTK_OP_CUR
#define BTK_OP_FIXV BTK_OP_CUR
#define BTK_OP_FIXD BTK_OP_CUR
#include "wrappers_list_groups.h"
#undef BTK_OP_CUR
}

// Hooks installed while the run time is not running: the start's fill puts
// every slot back to its default, so it puts these on top again afterwards.
// Hooks installed while it runs are dropped by a later restart as before.
constinit std::mutex g_pending_mutex;
btk_wrapper_record g_pending_hooks{};
bool g_hooks_pending = false;

void remember_pending(const btk_wrapper_record* record) {
#define BTK_OP_KEEP(name) \
  if (record->name != nullptr) g_pending_hooks.name = record->name;
#define BTK_OP_OVR BTK_OP_KEEP
#define BTK_OP_OVRV BTK_OP_KEEP
#define BTK_OP_FIX BTK_OP_KEEP
#define BTK_OP_FIXV BTK_OP_KEEP
#define BTK_OP_FIXD BTK_OP_KEEP
#include "wrappers_list_groups.h"
#undef BTK_OP_KEEP
  g_hooks_pending = true;
}

}  // namespace

void btk_wrappers_hook(const btk_wrapper_record* record) {
  if (record == nullptr) return;
  std::lock_guard<std::mutex> guard(g_pending_mutex);
  install_hooks(record);
  if (rtlcore_gate.state() != BTK_E_OK) remember_pending(record);
}

void btk_wrappers_fill_start() {
  std::lock_guard<std::mutex> guard(g_pending_mutex);
  btk_wrappers_fill_wide();
  btk_wrappers_init_narrow();
  if (g_hooks_pending) {
    install_hooks(&g_pending_hooks);
    g_pending_hooks = btk_wrapper_record{};
    g_hooks_pending = false;
  }
}

void btk_wrappers_restore() {
  std::lock_guard<std::mutex> guard(g_pending_mutex);
  g_pending_hooks = btk_wrapper_record{};
  g_hooks_pending = false;
  btk_wrappers_fill_wide();
#define BTK_OP_OVR(name) btk_wrappers.name.set(btk_wrappers.name##_base.get());
#define BTK_OP_OVRV BTK_OP_OVR
#include "wrappers_list_groups.h"
}

// ---- reading the table ------------------------------------------------------

void btk_wrappers_current(btk_wrapper_record* out) {
  if (out == nullptr) return;
  *out = btk_wrapper_record{};
#define BTK_W(field, group, name, result, params, args) out->name = btk_wrappers.name.get();
#include "wrappers_list_each.h"
}

void btk_wrappers_base(btk_wrapper_record* out) {
  if (out == nullptr) return;
  *out = btk_wrapper_record{};
#define BTK_OP_2(name) out->name = btk_wrappers.name##_base.get();
#define BTK_OP_OVR BTK_OP_2
#define BTK_OP_OVRV BTK_OP_2
#define BTK_OP_FIX BTK_OP_2
#define BTK_OP_FIXV BTK_OP_2
#define BTK_OP_FIXD BTK_OP_2
#include "wrappers_list_groups.h"
#undef BTK_OP_2
}

// ---- socket sets ------------------------------------------------------------

btk_socket_set* btk_fd_zero(btk_socket_set* set) {
  if (set != nullptr) set->fd_count = 0;
  return set;
}
