// Start and shut-down of the internationalisation module.
//
// The module meets the run-time core through the module registry: its
// notification for "rtlcore" installs the override record, and it announces
// itself as "i18n". The conversion table is this module's own, so the
// module's registration and shut-down fill and empty its entries 10 to 13
// here rather than through a notification of the core.
#include "intl/i18n.h"

#include <unicode/uclean.h>
#include <unicode/uloc.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "conv_internal.h"
#include "intl/encconv.h"
#include "intl/lang.h"
#include "intl/nattables.h"
#include "intl/testing.h"
#include "intl/uenv.h"
#include "intl/uoverride.h"
#include "intl_rt.h"
#include "lang_internal.h"
#include "plat/env.h"
#include "rtlcore/modreg.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/sync.h"
#include "rtlcore/wrappers.h"

namespace intl {

btkMutexHandle* g_i18n_mutex = nullptr;

void i18n_lock() {
  if (g_i18n_mutex) btk_mutex_lock(g_i18n_mutex);
}

void i18n_unlock() {
  if (g_i18n_mutex) btk_mutex_unlock(g_i18n_mutex);
}

}  // namespace intl

using namespace intl;

namespace {

DWORD g_tls = TLS_OUT_OF_INDEXES;
i18n_module_record g_record;
int g_rtlcore_ntf = -1;  // the pending "rtlcore" notification
int g_module_id = -1;    // the registration as "i18n"
bool g_notified = false;

void rtlcore_arrived(const char*, void* module, void*, void*) {
  g_notified = true;
  g_rtlcore_ntf = -1;  // a one-shot registration is used up
  i18n_rtlcore_notify(0, 0, static_cast<void* const*>(module));
}
std::atomic<int> g_users{0};
std::atomic<int> g_state{BTK_E_NOT_INITIALIZED};

}  // namespace

void intl_force_native_encoding(const char* icu_name) { g_forced_native_encoding = icu_name; }

int i18n_init() {
  rtlcore_acquire();
  build_language_indexes();
  auto* mutex = static_cast<btkMutexHandle*>(btk_pvtheap_alloc(sizeof(btkMutexHandle)));
  if (mutex) {
    btk_mutex_init(mutex, 0);
    if (mutex->impl == nullptr) {
      btk_pvtheap_free(mutex);
      mutex = nullptr;
    }
  }
  g_i18n_mutex = mutex;
  g_tls = TlsAlloc();
  lang_locale_setup(plat::environment_storage("ZEL_LANG"));

  // The core registered itself at its start, so the notification fires at
  // once. When it does not, the core's registration is missing: the
  // overrides go on directly rather than never.
  int status = 0;
  g_notified = false;
  const int id = btk_dlm_ntf_register("rtlcore", rtlcore_arrived, nullptr, nullptr, &status);
  if (!g_notified) {
    if (id != -1) btk_dlm_ntf_unregister(id);
    g_rtlcore_ntf = -1;
    i18n_rtlcore_notify(0, 0, nullptr);
  }

  g_record = {};
  g_record.active = 1;
  g_record.lower_native = btk_native_to_lower;
  g_record.lower_native_alloc = btk_native_to_lower_alloc;
  g_record.upper_native = btk_native_to_upper;
  g_record.upper_native_alloc = btk_native_to_upper_alloc;
  g_record.lower_wide = btk_wide_to_lower;
  g_record.lower_wide_alloc = btk_wide_to_lower_alloc;
  g_record.upper_wide = btk_wide_to_upper;
  g_record.upper_wide_alloc = btk_wide_to_upper_alloc;
  g_record.w2n_buf = btk_wide_to_native;
  g_record.w2n_alloc = btk_wide_to_utf8_alloc;
  g_record.n2w_buf = btk_native_to_wide;
  g_record.n2w_alloc = btk_utf8_to_wide_alloc;
  g_module_id = btk_dlm_module_register("i18n", &g_record, nullptr, nullptr, &status);
  conv_install_module(g_record.w2n_buf, g_record.w2n_alloc, g_record.n2w_buf, g_record.n2w_alloc);
  // The C library here keeps no wide copy of the environment, so the value
  // list of the getenv replacement starts empty.
  return 0;
}

void i18n_shutdown() {
  if (g_module_id != -1) btk_dlm_module_unregister(g_module_id);
  g_module_id = -1;
  if (g_record.active > 0) btk_conv_reset_module_entries();
  g_record = {};
  // The overrides go: the wrapper table's narrow defaults, the conversion
  // table's legacy converters.
  btk_wrappers_fill_narrow();
  btk_conv_fill_legacy();
  if (g_rtlcore_ntf != -1) btk_dlm_ntf_unregister(g_rtlcore_ntf);
  g_rtlcore_ntf = -1;
  i18n_cache_cleanup();
  btk_u_env_release();
  if (g_i18n_mutex) {
    btkMutexHandle* mutex = g_i18n_mutex;
    g_i18n_mutex = nullptr;
    btk_mutex_destroy(mutex);
    btk_pvtheap_free(mutex);
  }
  if (g_tls != TLS_OUT_OF_INDEXES) {
    freemem(TlsGetValue(g_tls));
    TlsFree(g_tls);
    g_tls = TLS_OUT_OF_INDEXES;
  }
  rtlcore_release();
}

void i18n_cache_cleanup() {
  for (LanguageRecord& r : g_languages) {
    if (r.casemap) ucasemap_close(r.casemap);
    r.casemap = nullptr;
    for (UBreakIterator*& b : r.breaks) {
      if (b) ubrk_close(b);
      b = nullptr;
    }
  }
  for (EncodingRecord& e : g_encodings) {
    if (e.cached) ucnv_close(e.cached);
    e.cached = nullptr;
    delete e.kept;
    e.kept = nullptr;
  }
  u_cleanup();
  i18n_native_tables_free();
}

void i18n_static_start() {
  if (g_users.fetch_add(1) == 0) {
    g_state = BTK_E_IN_PROGRESS;
    g_state = i18n_init();
  }
  std::atexit(i18n_static_stop);
}

void i18n_static_stop() {
  if (g_users.fetch_sub(1) == 1) {
    i18n_shutdown();
    g_state = BTK_E_NOT_INITIALIZED;
  }
}

int i18n_state() { return g_state; }

void intl_settle_icu_default() {
  constexpr const char* kRead[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string kept[3];
  bool set[3] = {};
  for (int i = 0; i < 3; ++i) {
    if (const char* v = plat::environment_storage(kRead[i])) {
      kept[i] = v;
      set[i] = true;
      SetEnvironmentVariableA(kRead[i], nullptr);
    }
  }
  uloc_getDefault();
  for (int i = 0; i < 3; ++i) {
    if (set[i]) SetEnvironmentVariableA(kRead[i], kept[i].c_str());
  }
}

void intl_forget_start() {
  if (g_users.exchange(0) > 0) i18n_shutdown();
  g_state = BTK_E_NOT_INITIALIZED;
  // The set-up may also have run on its own, without the module.
  i18n_cache_cleanup();
  lang_forget_setup();
  i18n_native_tables_set_clib(nullptr);
  conv_forget_fill();
}

const i18n_module_record* i18n_module_record_get() { return &g_record; }

unsigned int i18n_tls_index() { return g_tls; }
