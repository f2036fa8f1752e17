// Huge arrays: a page list (an array of array pointers) whose pages hold
// the nominal maximum count each, except the last.
#include <cstdint>
#include <cstring>

#include "memmgr_internal.h"
#include "rtlcore/xar.h"

namespace {

constexpr int kPageGrowthBytes = 0x30000;

void** pages_of(const void* har) { return *static_cast<void** const*>(har); }

// The page list behind a huge array; a missing mark is fatal.
void** checked_list(const void* har, const char* function) {
  void** list = har != nullptr ? pages_of(har) : nullptr;
  if (list == nullptr || xar_count_checked(&list) < 0) memmgr_fatal(function, "invalid har");
  return list;
}

int page_count(void** list) { return xar_count(&list); }

int element_size(void** list) {
  int size = 0;
  xar_params(&list[0], &size, nullptr, nullptr, nullptr);
  return size;
}

int per_page(void** list) { return xar_max_count(element_size(list)); }

int64_t total_count(void** list) {
  int64_t total = 0;
  for (int i = 0, n = page_count(list); i < n; ++i) total += xar_count(&list[i]);
  return total;
}

}  // namespace

void* har_alloc_clump(memmgr_clump* clump, int size, int growth) {
  if (size <= 0 || size > UINT16_MAX || growth <= 0) memmgr_fatal("har_alloc", "invalid request");
  if (static_cast<int64_t>(size) * growth > kPageGrowthBytes) growth = kPageGrowthBytes / size;
  void* page = xar_alloc_clump(clump, 0, size, growth);
  if (page == nullptr) return nullptr;
  void* list = xar_alloc_clump(clump, 1, sizeof(void*), 2);
  if (list == nullptr) {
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
  for (int i = 0, n = page_count(list); i < n; ++i) xar_free(&list[i]);
  xar_free(har);
}

int har_count(const void* har) {
  if (har == nullptr || pages_of(har) == nullptr) return 0;
  return static_cast<int>(total_count(checked_list(har, "har_count")));
}

namespace mmdef {

void* har_access(const void* har, int index, int* page, int* in_page) {
  void** list = checked_list(har, "har_access");
  int p = -1;
  int i = -1;
  void* element = nullptr;
  if (index >= 0) {
    int first = xar_count(&list[0]);
    if (index < first) {
      p = 0;
      i = index;
    } else {
      int per = per_page(list);
      int pages = page_count(list);
      int64_t limit = static_cast<int64_t>(pages - 1) * per + xar_count(&list[pages - 1]);
      if (index < limit) {
        p = index / per;
        i = index % per;
      }
    }
    if (p >= 0) element = static_cast<unsigned char*>(list[p]) + static_cast<int64_t>(i) * element_size(list);
  }
  if (page != nullptr) *page = p;
  if (in_page != nullptr) *in_page = i;
  return element;
}

void har_append(void* har, int n, const void* source) {
  void** list = checked_list(har, "har_append");
  if (n < 0) memmgr_fatal("har_append", "invalid request");
  int size = element_size(list);
  int per = xar_max_count(size);
  auto* src = static_cast<const unsigned char*>(source);
  while (n > 0) {
    list = pages_of(har);
    void** last = &list[page_count(list) - 1];
    int room = per - xar_count(last);
    if (room <= 0) {
      int growth = 0;
      xar_params(last, nullptr, &growth, nullptr, nullptr);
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

void har_shrink(void* har, int n) {
  void** list = checked_list(har, "har_shrink");
  if (n < 0 || n > total_count(list)) memmgr_fatal("har_shrink", "invalid request");
  while (n > 0) {
    list = pages_of(har);
    int last = page_count(list) - 1;
    int count = xar_count(&list[last]);
    if (n < count || last == 0) {  // the first page is only emptied
      xar_shrink(&list[last], n);
      return;
    }
    xar_free(&list[last]);
    xar_shrink(har, 1);
    n -= count;
  }
}

void har_remove(void* har, int index, int n) {
  void** list = checked_list(har, "har_remove");
  int64_t total = total_count(list);
  if (index < 0 || n < 0 || index + int64_t{n} > total) memmgr_fatal("har_remove", "invalid request");
  if (n == 0) return;
  if (page_count(list) == 1) {
    xar_remove(&list[0], index, n);
    return;
  }
  // Move the elements behind the range down, a run at a time across pages.
  int size = element_size(list);
  int per = xar_max_count(size);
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
  har_shrink(har, n);
}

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
