// Element moving on plain arrays whose count the caller keeps, and the
// pointer-array sort.
#include <cstdint>
#include <cstring>

#include "memmgr_internal.h"
#include "rtlcore/xar.h"

// Inserting and deleting shift the tail of the caller's array in place, update the caller's count
// and return the address of the index. Nothing here allocates: before an insert the array must
// already have room for count plus n elements. With 4-byte elements, count 5, index 2 and n 3, the
// 12 bytes at offset 8 move to offset 20 and the count becomes 8. The sorts share one quicksort
// that leaves short runs to an insertion sort.
void* arr_insert(void* base, int size, int* count, int index, int n, const void* source) {
  int c = *count;
  if (c < 0 || index < 0 || index > c || n < 0) memmgr_fatal("arr_insert", "wrong call.");
  auto* b = static_cast<unsigned char*>(base);
  unsigned char* position = b + static_cast<int64_t>(size) * index;
  if (n == 0) return position;
  auto* src = static_cast<const unsigned char*>(source);
  if (src != nullptr && src >= position && src < b + static_cast<int64_t>(size) * (c + int64_t{n}))
    memmgr_fatal("arr_insert", "bad data pointer.");
  size_t gap = static_cast<size_t>(size) * n;
  if (index != c) std::memmove(position + gap, position, static_cast<size_t>(size) * (c - index));
  *count = c + n;
  if (src != nullptr) {
    std::memcpy(position, src, gap);
  } else {
    std::memset(position, 0, gap);
  }
  return position;
}

void* arr_delete(void* base, int size, int* count, int index, int n, void* destination) {
  int c = *count;
  // Added in 64 bits, so a huge n cannot wrap past the range check.
  int64_t end = static_cast<int64_t>(index) + n;
  if (c < 0 || index < 0 || index > c || n < 0 || end > c)
    memmgr_fatal("arr_delete", "wrong call.");
  auto* b = static_cast<unsigned char*>(base);
  unsigned char* position = b + static_cast<int64_t>(size) * index;
  if (n == 0) return position;
  auto* dst = static_cast<unsigned char*>(destination);
  if (dst != nullptr && dst >= position && dst < b + static_cast<int64_t>(size) * c)
    memmgr_fatal("arr_delete", " bad data pointer.");
  size_t gap = static_cast<size_t>(size) * n;
  // The removed elements must be copied out before the tail moves down over them.
  if (dst != nullptr) std::memcpy(dst, position, gap);
  if (end != c) std::memmove(position, position + gap, static_cast<size_t>(size) * (c - end));
  *count = c - n;
  return position;
}

namespace {

constexpr int kInsertionLimit = 9;

template <typename Less>
void insertion_sort(void** p, int n, Less less) {
  for (int i = 1; i < n; ++i) {
    void* v = p[i];
    int j = i;
    // The strict comparison stops at an equal element, so this step keeps equal elements in order;
    // the quicksort's swaps do not.
    for (; j > 0 && less(v, p[j - 1]); --j) p[j] = p[j - 1];
    p[j] = v;
  }
}

// Quicksort with the middle element as pivot; recurses into the smaller
// part and loops over the larger, so the depth stays logarithmic.
template <typename Less>
void quick_sort(void** p, int n, Less less) {
  while (n > kInsertionLimit) {
    void* pivot = p[n / 2];
    int i = 0;
    int j = n - 1;
    while (i <= j) {
      while (i < n - 1 && less(p[i], pivot)) ++i;  // bounds guard a faulty comparison
      while (j > 0 && less(pivot, p[j])) --j;
      // Elements equal to the pivot are swapped too, which keeps the parts balanced: ten equal
      // elements end with i 5 and j 4, two parts of five.
      if (i <= j) {
        void* t = p[i];
        p[i] = p[j];
        p[j] = t;
        ++i;
        --j;
      }
    }
    // [0, j] and [i, n) remain.
    int left = j + 1;
    int right = n - i;
    if (left < right) {
      quick_sort(p, left, less);
      p += i;
      n = right;
    } else {
      quick_sort(p + i, right, less);
      n = left;
    }
  }
  insertion_sort(p, n, less);
}

}  // namespace

// The comparison gets the stored pointers themselves, not the addresses of their slots as with
// qsort.
void sort_pointer_array(int count, sort_compare_fn compare, void** pointers) {
  if (count < 2 || compare == nullptr || pointers == nullptr) return;
  quick_sort(pointers, count, [compare](const void* a, const void* b) { return compare(a, b) < 0; });
}

void sort_pointer_array_ctx(int count, sort_compare_ctx_fn compare, void** pointers, void* user) {
  if (count < 2 || compare == nullptr || pointers == nullptr) return;
  quick_sort(pointers, count,
             [compare, user](const void* a, const void* b) { return compare(a, b, user) < 0; });
}
