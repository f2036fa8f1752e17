// Binary search with an insertion point, and integer arrays.
#include <cstdint>
#include <cstring>

#include "coreservices/containers.h"
#include "rtlcore/xar.h"

namespace {

// The search of every form: the element getter hides the array's shape.
template <typename ElementAt>
int search(int count, bsearch_compare_fn compare, const void* wanted, ElementAt element_at,
           int* position) {
  int lo = 0;
  int hi = count - 1;
  int mid = 0;
  int c = -1;
  while (hi >= lo) {
    mid = lo + (hi - lo) / 2;
    c = compare(wanted, element_at(mid));
    if (c == 0) break;
    if (c < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  if (position != nullptr) *position = c > 0 ? mid + 1 : mid;
  return c == 0 ? 1 : 0;
}

int compare_int(const void* wanted, const void* element) {
  int a = *static_cast<const int*>(wanted);
  int b = *static_cast<const int*>(element);
  return a < b ? -1 : a > b ? 1 : 0;
}

int compare_uint(const void* wanted, const void* element) {
  unsigned a = *static_cast<const unsigned*>(wanted);
  unsigned b = *static_cast<const unsigned*>(element);
  return a < b ? -1 : a > b ? 1 : 0;
}

constexpr int kIntGrowth = 2;

}  // namespace

int bin_search(int count, bsearch_compare_fn compare, const void* wanted, const void* array,
               int element_size, int* position) {
  auto* base = static_cast<const unsigned char*>(array);
  return search(
      count, compare, wanted,
      [&](int i) { return static_cast<const void*>(base + static_cast<size_t>(i) * element_size); },
      position);
}

int ptr_bin_search(int count, bsearch_compare_fn compare, const void* wanted, void* const* array,
                   int* position) {
  return search(
      count, compare, wanted, [&](int i) { return static_cast<const void*>(array[i]); }, position);
}

int ptr_bsearch_index(int count, bsearch_compare_fn compare, const void* wanted,
                      void* const* array) {
  int position = 0;
  return ptr_bin_search(count, compare, wanted, array, &position) ? position : -1;
}

int int_bsearch(int count, const int* ints, int value) {
  int position = 0;
  return bin_search(count, compare_int, &value, ints, sizeof(int), &position) ? position : -1;
}

void int_shell_sort(int* ints, int count) {
  for (int gap = count / 2; gap > 0; gap /= 2) {
    for (int i = gap; i < count; ++i) {
      int v = ints[i];
      int j = i;
      for (; j >= gap && ints[j - gap] > v; j -= gap) ints[j] = ints[j - gap];
      ints[j] = v;
    }
  }
}

int int_xar_find(int value, const int* array) {
  int n = xar_count(&array);
  for (int i = 0; i < n; ++i)
    if (array[i] == value) return i;
  return -1;
}

int xar_sorted_int_insert(int** array, int value) {
  int position = 0;
  if (bin_search(xar_count(array), compare_int, &value, *array, sizeof(int), &position)) return 1;
  if (*array == nullptr) {
    *array = static_cast<int*>(xar_alloc(0, sizeof(int), kIntGrowth));
    if (*array == nullptr) return 0;
  }
  xar_insert(array, position, 1, &value);
  return 0;
}

int xar_sorted_int_remove(int** array, int value) {
  int position = 0;
  if (!bin_search(xar_count(array), compare_int, &value, *array, sizeof(int), &position)) return 0;
  xar_remove(array, position, 1);
  return 1;
}

int xar_sorted_int_contains(const int* array, int value) {
  int position = 0;
  return bin_search(xar_count(&array), compare_int, &value, array, sizeof(int), &position);
}

int xar_sorted_uint_insert(unsigned** array, unsigned value) {
  int position = 0;
  if (bin_search(xar_count(array), compare_uint, &value, *array, sizeof(unsigned), &position))
    return position;
  if (*array == nullptr) {
    *array = static_cast<unsigned*>(xar_alloc(0, sizeof(unsigned), kIntGrowth));
    if (*array == nullptr) return -1;
  }
  return xar_insert(array, position, 1, &value) != nullptr ? position : -1;
}
