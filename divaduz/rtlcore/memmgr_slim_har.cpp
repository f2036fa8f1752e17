// Huge arrays of the slim memory manager: the same page lists as the default
// manager's, worked through the public array calls, so that every page is
// one of the slim manager's arrays.
#include <cstdint>

#include "har_internal.h"
#include "memmgr_internal.h"
#include "rtlcore/xar.h"

namespace {

using namespace rtl_har;

// The pages are worked through the public array calls.
struct PublicXar {
  static int count(const void* array) { return ::xar_count(array); }
  static int max_count(int size) { return ::xar_max_count(size); }
  static void* shrink(void* array, int n) { return ::xar_shrink(array, n); }
  static void free(void* array) { ::xar_free(array); }
  static void remove(void* array, int index, int n) { ::xar_remove(array, index, n); }
};

}  // namespace

namespace mmslim {

void* har_access(const void* har, int index, int* page, int* in_page) {
  return rtl_har::access<PublicXar>(har, index, page, in_page);
}

void har_append(void* har, int n, const void* source) {
  void** list = checked_list(har, "har_append");
  if (n < 0) memmgr_fatal("har_append", "invalid request");
  int size = element_size(list);
  int per = ::xar_max_count(size);
  auto* src = static_cast<const unsigned char*>(source);
  while (n > 0) {
    list = pages_of(har);
    void** last = &list[page_count(list) - 1];
    int room = per - ::xar_count(last);
    if (room <= 0) {
      void* page = ::xar_alloc(0, size, 1);
      if (page == nullptr) return;
      if (::xar_append(har, 1, &page) == nullptr) {
        ::xar_free(&page);
        return;
      }
      continue;
    }
    int take = room < n ? room : n;
    if (::xar_append(last, take, src) == nullptr) return;
    if (src != nullptr) src += int64_t{take} * size;
    n -= take;
  }
}

void har_shrink(void* har, int n) { rtl_har::shrink<PublicXar>(har, n); }

void har_remove(void* har, int index, int n) { rtl_har::remove<PublicXar>(har, index, n); }

}  // namespace mmslim
