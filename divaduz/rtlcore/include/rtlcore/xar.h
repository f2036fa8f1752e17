// Extensible arrays: a pointer to element 0 with an 8-byte header in front
// (32-bit count, the mark 'I', a growth-step byte, a 16-bit element size).
// Functions that may move or free an array take the address of the array
// pointer ("array" below); so do the accessors. Huge arrays are lists of
// arrays of at most the nominal maximum each, reached through the address of
// their page-list pointer ("har").
//
// Bad marks, counts and indexes end the process after "%s:  %s\n"; running
// out of memory prints the function's "out of memory" and gives null with the
// array unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtlcore/memmgr.h"

/// The array header as it lies in memory in front of element 0.
struct xar_header {
  int32_t count;
  uint8_t mark;    // XAR_MARK
  uint8_t growth;  // 0..127 linear steps, 128..137 proportional
  uint16_t size;   // element size in bytes
};
static_assert(sizeof(xar_header) == 8);

constexpr uint8_t XAR_MARK = 0x49;
/// Nominal maximum of element bytes in one array (huge-array pages, checked resize).
constexpr int XAR_MAX_BYTES = 2047984;

// Slots of the memory table.
void* xar_alloc(int count, int size, int growth);
void* xar_alloc_clump(memmgr_clump* clump, int count, int size, int growth);
void xar_free(void* array);
int xar_count(const void* array);
int xar_count_checked(const void* array);
int xar_reserved_size(const void* array);
void xar_params(const void* array, int* size, int* growth, int* count, int* maximum);
void* xar_last(const void* array);
int xar_is_tail_clear(const void* array);
int xar_max_count(int size);
void* xar_extend(void* array, int n);
void* xar_append(void* array, int n, const void* source);
void* xar_insert(void* array, int index, int n, const void* source);
void xar_remove(void* array, int index, int n);
void* xar_shrink(void* array, int n);
void xar_resize(void* array, int count);
/// BTK_E_OVERFLOW (65) with the array unchanged above xar_max_count, else 0.
int xar_resize_w_check(void* array, int count);
void xar_replicate(void* array, int from, int to);
void* xar_cpy(const void* array, void* out);
void* memmgr_xar_growth_begin(memmgr_clump* clump, int size);
void* xar_growth_begin(int size);
void gxar_begin(void* array, void* out);
void* har_access(const void* har, int index, int* page, int* in_page);
void har_append(void* har, int n, const void* source);
void har_remove(void* har, int index, int n);
void har_shrink(void* har, int n);

// Beyond the table.
void xar_concat(void* array, const void* other);
void* xar_alloc_or_append(void* array, int n, int size, int growth, const void* source);
void* xar_alloc_or_extend(void* array, int n, int size, int growth);
void xar_alloc_or_resize(void* array, int count, int size, int growth);
void* har_alloc(int size, int growth);
void* har_alloc_clump(memmgr_clump* clump, int size, int growth);
void har_free(void* har);
int har_count(const void* har);
void har_resize(void* har, int count);
void* har_cpy(const void* har, void* out);

using sort_compare_fn = int (*)(const void* a, const void* b);
using sort_compare_ctx_fn = int (*)(const void* a, const void* b, void* user);
void sort_pointer_array(int count, sort_compare_fn compare, void** pointers);
void sort_pointer_array_ctx(int count, sort_compare_ctx_fn compare, void** pointers, void* user);

// Plain arrays whose count the caller keeps.

/// Opens n elements at index (the array has room for count + n) and fills
/// them from source or with zeros; returns the element at index.
void* arr_insert(void* base, int size, int* count, int index, int n, const void* source);
/// Closes n elements at index, copying them to destination first when given;
/// the places behind the new end keep their bytes. Returns the element at index.
void* arr_delete(void* base, int size, int* count, int index, int n, void* destination);
