// Huge arrays: a page list (an array of array pointers) whose pages hold
// the nominal maximum count each, except the last.
#include <cstdint>

#include "har_internal.h"
#include "memmgr_internal.h"
#include "rtlcore/xar.h"

namespace {

using namespace rtl_har;

// Ceiling in bytes on one growth step of a page. A larger request is cut to the whole elements
// that fit: size 8 with growth 100000 becomes 196608 / 8 = 24576.
constexpr int kPageGrowthBytes = 0x30000;

// The default manager works the pages with its own array calls.
struct DefaultXar {
  static int count(const void* array) { return mmdef::xar_count(array); }
  static int max_count(int size) { return mmdef::xar_max_count(size); }
  static void* shrink(void* array, int n) { return mmdef::xar_shrink(array, n); }
  static void free(void* array) { mmdef::xar_free(array); }
  static void remove(void* array, int index, int n) { mmdef::xar_remove(array, index, n); }
};

}  // namespace

void* har_alloc_clump(memmgr_clump* clump, int size, int growth) {
  // The upper bound on size also keeps the division below from giving growth 0: even 65535-byte
  // elements leave 3.
  if (size <= 0 || size > UINT16_MAX || growth <= 0) memmgr_fatal("har_alloc", "invalid request");
  if (static_cast<int64_t>(size) * growth > kPageGrowthBytes) growth = kPageGrowthBytes / size;
  void* page = xar_alloc_clump(clump, 0, size, growth);
  if (page == nullptr) return nullptr;
  void* list = xar_alloc_clump(clump, 1, sizeof(void*), 2);
  if (list == nullptr) {
    // The page is not in a list yet, so nothing else would free it.
    xar_free(&page);
    return nullptr;
  }
  static_cast<void**>(list)[0] = page;
  return list;
}

void* har_alloc(int size, int growth) { return har_alloc_clump(nullptr, size, growth); }

void har_free(void* har) {
  if (har == nullptr || pages_of(har) == nullptr) return;
  void** list = checked_list(har, "har_free");
  // Pages go before the list, which holds the pointers to them.
  for (int i = 0, n = page_count(list); i < n; ++i) xar_free(&list[i]);
  xar_free(har);
}

int har_count(const void* har) {
  if (har == nullptr || pages_of(har) == nullptr) return 0;
  return static_cast<int>(total_count(checked_list(har, "har_count")));
}

namespace mmdef {

void* har_access(const void* har, int index, int* page, int* in_page) {
  return rtl_har::access<DefaultXar>(har, index, page, in_page);
}

// Tops up the last page, then adds pages as needed: with 1000 per page and 990 in the last,
// appending 25 takes 10, then 15 in a new page. When memory runs out it returns silently, keeping
// what was already appended.
void har_append(void* har, int n, const void* source) {
  void** list = checked_list(har, "har_append");
  if (n < 0) memmgr_fatal("har_append", "invalid request");
  int size = element_size(list);
  int per = xar_max_count(size);
  auto* src = static_cast<const unsigned char*>(source);
  while (n > 0) {
    // Read again on each pass, because adding a page can move the list.
    list = pages_of(har);
    void** last = &list[page_count(list) - 1];
    int room = per - xar_count(last);
    if (room <= 0) {
      int growth = 0;
      xar_params(last, nullptr, &growth, nullptr, nullptr);
      // The new page inherits the last page's growth below 138; from 138 up it gets 120.
      void* page = xar_alloc(0, size, growth < 138 ? growth : 120);
      if (page == nullptr) return;
      if (xar_append(har, 1, &page) == nullptr) {
        xar_free(&page);
        return;
      }
      continue;
    }
    int take = room < n ? room : n;
    if (xar_append(last, take, src) == nullptr) return;
    if (src != nullptr) src += static_cast<int64_t>(take) * size;
    n -= take;
  }
}

void har_shrink(void* har, int n) { rtl_har::shrink<DefaultXar>(har, n); }

// With several pages, the tail moves down in runs that stop at page borders, then the end is
// shrunk. At 100 per page, removing 50 at index 80 from 250 first moves 20 elements, filling page
// 0.
void har_remove(void* har, int index, int n) { rtl_har::remove<DefaultXar>(har, index, n); }

}  // namespace mmdef

void har_resize(void* har, int count) {
  void** list = checked_list(har, "har_resize");
  int64_t total = total_count(list);
  if (count < 0) memmgr_fatal("har_resize", "invalid request");
  if (count > total) {
    har_append(har, static_cast<int>(count - total), nullptr);
  } else if (count < total) {
    har_shrink(har, static_cast<int>(total - count));
  }
}

void* har_cpy(const void* har, void* out) {
  void* copy = nullptr;
  if (har != nullptr && pages_of(har) != nullptr) {
    void** list = checked_list(har, "har_cpy");
    copy = xar_cpy(&list, nullptr);
    if (copy != nullptr) {
      auto** pages = static_cast<void**>(copy);
      int n = page_count(list);
      // The copied list still points at the source's pages; clearing every entry first keeps the
      // page copies away from them.
      for (int i = 0; i < n; ++i) pages[i] = nullptr;
      for (int i = 0; i < n; ++i) {
        if (xar_cpy(&list[i], &pages[i]) == nullptr) {
          for (int j = 0; j < i; ++j) xar_free(&pages[j]);
          xar_free(&copy);
          break;
        }
      }
    }
  }
  if (out != nullptr) *static_cast<void**>(out) = copy;
  return copy;
}
