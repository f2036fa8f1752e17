// Huge arrays of the slim memory manager: the same page lists as the default
// manager's, worked through the public array calls, so that every page is
// one of the slim manager's arrays.
#include <cstdint>
#include <cstring>

#include "memmgr_internal.h"
#include "rtlcore/xar.h"

namespace {

void** pages_of(const void* har) { return *static_cast<void** const*>(har); }

void** checked_list(const void* har, const char* function) {
  void** list = har != nullptr ? pages_of(har) : nullptr;
  if (list == nullptr || ::xar_count_checked(&list) < 0) memmgr_fatal(function, "invalid har");
  return list;
}

int page_count(void** list) { return ::xar_count(&list); }

int element_size(void** list) {
  int size = 0;
  ::xar_params(&list[0], &size, nullptr, nullptr, nullptr);
  return size;
}

int64_t total_count(void** list) {
  int64_t total = 0;
  for (int i = 0, n = page_count(list); i < n; ++i) total += ::xar_count(&list[i]);
  return total;
}

}  // namespace

namespace mmslim {

void* har_access(const void* har, int index, int* page, int* in_page) {
  void** list = checked_list(har, "har_access");
  int p = -1;
  int i = -1;
  void* element = nullptr;
  if (index >= 0) {
    int per = ::xar_max_count(element_size(list));
    int pages = page_count(list);
    if (index < ::xar_count(&list[0])) {
      p = 0;
      i = index;
    } else if (index < int64_t{pages - 1} * per + ::xar_count(&list[pages - 1])) {
      p = index / per;
      i = index % per;
    }
    if (p >= 0) element = static_cast<unsigned char*>(list[p]) + int64_t{i} * element_size(list);
  }
  if (page != nullptr) *page = p;
  if (in_page != nullptr) *in_page = i;
  return element;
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

void har_shrink(void* har, int n) {
  void** list = checked_list(har, "har_shrink");
  if (n < 0 || n > total_count(list)) memmgr_fatal("har_shrink", "invalid request");
  while (n > 0) {
    list = pages_of(har);
    int last = page_count(list) - 1;
    int count = ::xar_count(&list[last]);
    if (n < count || last == 0) {  // the first page is only emptied
      ::xar_shrink(&list[last], n);
      return;
    }
    ::xar_free(&list[last]);
    ::xar_shrink(har, 1);
    n -= count;
  }
}

void har_remove(void* har, int index, int n) {
  void** list = checked_list(har, "har_remove");
  int64_t total = total_count(list);
  if (index < 0 || n < 0 || index + int64_t{n} > total) memmgr_fatal("har_remove", "invalid request");
  if (n == 0) return;
  if (page_count(list) == 1) {
    ::xar_remove(&list[0], index, n);
    return;
  }
  int size = element_size(list);
  int per = ::xar_max_count(size);
  int64_t dst = index;
  for (int64_t src = index + int64_t{n}; src < total;) {
    int64_t run = per - src % per;
    if (per - dst % per < run) run = per - dst % per;
    if (total - src < run) run = total - src;
    std::memmove(static_cast<unsigned char*>(list[dst / per]) + (dst % per) * size,
                 static_cast<unsigned char*>(list[src / per]) + (src % per) * size, static_cast<size_t>(run) * size);
    src += run;
    dst += run;
  }
  har_shrink(har, n);
}

}  // namespace mmslim
