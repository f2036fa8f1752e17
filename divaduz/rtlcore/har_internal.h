// Private to rtlcore: the page-list walk that both managers' huge arrays
// share. A huge array is a page list (an array of array pointers) whose pages
// hold the nominal maximum count each, except the last.
#pragma once

#include <cstdint>
#include <cstring>

#include "memmgr_internal.h"
#include "rtlcore/xar.h"

namespace rtl_har {

inline void** pages_of(const void* har) { return *static_cast<void** const*>(har); }

// The page list behind a huge array; a missing mark is fatal.
inline void** checked_list(const void* har, const char* function) {
  void** list = har != nullptr ? pages_of(har) : nullptr;
  if (list == nullptr || ::xar_count_checked(&list) < 0) memmgr_fatal(function, "invalid har");
  return list;
}

inline int page_count(void** list) { return ::xar_count(&list); }

inline int element_size(void** list) {
  int size = 0;
  ::xar_params(&list[0], &size, nullptr, nullptr, nullptr);
  return size;
}

inline int64_t total_count(void** list) {
  int64_t total = 0;
  for (int i = 0, n = page_count(list); i < n; ++i) total += ::xar_count(&list[i]);
  return total;
}

// The calls below work the pages through Xar, the manager's own array calls:
// static count, max_count, shrink, free and remove as the xar_ functions.

template <class Xar>
void* access(const void* har, int index, int* page, int* in_page) {
  void** list = checked_list(har, "har_access");
  int p = -1;
  int i = -1;
  void* element = nullptr;
  if (index >= 0) {
    if (index < Xar::count(&list[0])) {
      p = 0;
      i = index;
    } else {
      int per = Xar::max_count(element_size(list));
      int pages = page_count(list);
      int64_t limit = int64_t{pages - 1} * per + Xar::count(&list[pages - 1]);
      if (index < limit) {
        p = index / per;
        i = index % per;
      }
    }
    if (p >= 0) element = static_cast<unsigned char*>(list[p]) + int64_t{i} * element_size(list);
  }
  if (page != nullptr) *page = p;
  if (in_page != nullptr) *in_page = i;
  return element;
}

template <class Xar>
void shrink(void* har, int n) {
  void** list = checked_list(har, "har_shrink");
  if (n < 0 || n > total_count(list)) memmgr_fatal("har_shrink", "invalid request");
  while (n > 0) {
    list = pages_of(har);
    int last = page_count(list) - 1;
    int count = Xar::count(&list[last]);
    if (n < count || last == 0) {  // the first page is only emptied
      Xar::shrink(&list[last], n);
      return;
    }
    Xar::free(&list[last]);
    Xar::shrink(har, 1);
    n -= count;
  }
}

template <class Xar>
void remove(void* har, int index, int n) {
  void** list = checked_list(har, "har_remove");
  int64_t total = total_count(list);
  if (index < 0 || n < 0 || index + int64_t{n} > total) memmgr_fatal("har_remove", "invalid request");
  if (n == 0) return;
  if (page_count(list) == 1) {
    Xar::remove(&list[0], index, n);
    return;
  }
  // Move the elements behind the range down, a run at a time across pages.
  int size = element_size(list);
  int per = Xar::max_count(size);
  int64_t dst = index;
  int64_t src = index + int64_t{n};
  while (src < total) {
    int64_t src_left = per - src % per;
    int64_t dst_left = per - dst % per;
    int64_t run = src_left < dst_left ? src_left : dst_left;
    if (run > total - src) run = total - src;
    auto* from = static_cast<unsigned char*>(list[src / per]) + (src % per) * size;
    auto* to = static_cast<unsigned char*>(list[dst / per]) + (dst % per) * size;
    std::memmove(to, from, static_cast<size_t>(run) * size);
    src += run;
    dst += run;
  }
  shrink<Xar>(har, n);
}

}  // namespace rtl_har
