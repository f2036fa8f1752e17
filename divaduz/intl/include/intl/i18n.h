// Start and shut-down of the internationalisation module ("i18n"): the
// locale set-up, the module's lock and thread-local slot, the Unicode
// overrides and the module's conversion services.
#pragma once

#include "intl/conv.h"

/// The start; always 0. Run once, by i18n_static_start.
int i18n_init();
/// The shut-down; run by i18n_static_stop when the last user leaves.
void i18n_shutdown();
/// The cache part of the shut-down: case maps, break iterators, converters,
/// ICU's own caches.
void i18n_cache_cleanup();

/// For the program's static initialisers: takes one use of the module (the
/// first runs i18n_init) and registers i18n_static_stop with atexit.
void i18n_static_start();
/// Drops one use; the last runs i18n_shutdown.
void i18n_static_stop();
/// The module's state word: 33 before the start, 162 while it runs, then
/// the start's result.
int i18n_state();

/// The module record published under "i18n": word 0 is 1; words 1-8 the
/// case converters; words 9-12 the Unicode-mode converters.
using btk_case_native_fn = int (*)(char* dst, int capacity, int* used, const char* src,
                                   int src_len);
using btk_case_native_alloc_fn = int (*)(char** out, int* len, const char* src, int src_len);
using btk_case_wide_fn = int (*)(WCHAR* dst, int capacity, int* used, const WCHAR* src,
                                 int src_len);
using btk_case_wide_alloc_fn = int (*)(WCHAR** out, int* len, const WCHAR* src, int src_len);

struct i18n_module_record {
  intptr_t active;
  btk_case_native_fn lower_native;              // word 1
  btk_case_native_alloc_fn lower_native_alloc;  // word 2
  btk_case_native_fn upper_native;              // word 3
  btk_case_native_alloc_fn upper_native_alloc;  // word 4
  btk_case_wide_fn lower_wide;                  // word 5
  btk_case_wide_alloc_fn lower_wide_alloc;      // word 6
  btk_case_wide_fn upper_wide;                  // word 7
  btk_case_wide_alloc_fn upper_wide_alloc;      // word 8
  btk_w2n_buf_fn w2n_buf;                       // word 9
  btk_w2n_alloc_fn w2n_alloc;                   // word 10
  btk_n2w_buf_fn n2w_buf;                       // word 11
  btk_n2w_alloc_fn n2w_alloc;                   // word 12
};
static_assert(sizeof(i18n_module_record) == 13 * sizeof(void*));

/// The record as the start filled it (all zero before).
const i18n_module_record* i18n_module_record_get();

/// The module's thread-local slot (TLS_OUT_OF_INDEXES when there is none).
unsigned int i18n_tls_index();
