// API arrays as the local functions handle them: their count (0 for null,
// -1 for a tagged value or a pointer without the array mark; the header is
// read here, since the slim manager's own count stops the process on a
// pointer without the mark), a copy of the elements' block, and a free that
// leaves the pointer null. Private to this folder.
#pragma once

#include <cstdint>

#include "rtlcore/xar.h"

union ZelCurve;
union ZelCurvedataV1;

namespace zelent {

// A pointer whose low four bits read 1 is a tagged value, never an array.
inline int array_count(const void* array) {
  if (array == nullptr) return 0;
  if ((reinterpret_cast<uintptr_t>(array) & 0xF) == 1) return -1;
  const xar_header* h = static_cast<const xar_header*>(array) - 1;
  return h->mark == XAR_MARK ? h->count : -1;
}

template <typename T>
T* array_copy(const T* array) {
  if (array == nullptr) return nullptr;
  const void* source = array;
  void* out = nullptr;
  xar_cpy(&source, &out);
  return static_cast<T*>(out);
}

template <typename T>
void array_free(T*& array) {
  void* a = array;
  xar_free(&a);
  array = nullptr;
}

/// The contents free of either layout's curve record.
int free_curve_contents(ZelCurve* curve);
int free_curve_contents(ZelCurvedataV1* curve);
/// A deep copy of an older-layout curve (ZelCurvedataCopy's statuses).
int curve_copy_v1(const ZelCurvedataV1* source, ZelCurvedataV1* destination);

}  // namespace zelent
