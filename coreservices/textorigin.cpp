// Text-origin tracking: origin records, their sorted index and the marks.
#include <cstdint>
#include <cstring>

#include "coreservices/containers.h"
#include "coreservices/dbg.h"
#include "coreservices/textorigin.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/strutil.h"
#include "rtlcore/wrappers.h"
#include "rtlcore/xar.h"

namespace {

constexpr int kLimit = 0x100000;  // a mark holds 20 bits
constexpr int kOriginGrowth = 1024;

struct Record {
  WCHAR* marked;  // the two-unit mark, then the text
  int kind;
  const void* origin1;  // a narrow copy, or the identifier for kind 2
  char* origin2;        // kind 0 only
};

int g_switch = -1;  // read once
Record* g_records = nullptr;
int32_t* g_sorted = nullptr;  // record indexes by (text, kind, origin)

bool on() {
  if (g_switch < 0) g_switch = btk_getenv("TEXT_ORIGIN_TRACKING") != nullptr ? 1 : 0;
  return g_switch == 1;
}

bool is_high(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The record index of the mark at text, or -1.
int mark_at(const WCHAR* text) {
  if (text == nullptr || !is_high(text[0]) || !is_low(text[1])) return -1;
  int index = ((text[0] - 0xD800) << 10) | (text[1] - 0xDC00);
  return index < xar_count(&g_records) ? index : -1;
}

int compare_units(const WCHAR* a, const WCHAR* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) return 0;
  }
}

int compare_text(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : a == nullptr ? -1 : 1;
  return std::strcmp(a, b);
}

struct Wanted {
  const WCHAR* text;
  int kind;
  const void* origin1;
  const char* origin2;
};

int compare_wanted(const void* wanted, const void* element) {
  const auto* w = static_cast<const Wanted*>(wanted);
  const Record& r = g_records[*static_cast<const int32_t*>(element)];
  int c = compare_units(w->text, r.marked + 2);
  if (c != 0) return c;
  if (w->kind != r.kind) return w->kind < r.kind ? -1 : 1;
  if (w->kind == TEXT_ORIGIN_MSG_ID) {
    auto a = reinterpret_cast<intptr_t>(w->origin1);
    auto b = reinterpret_cast<intptr_t>(r.origin1);
    return a < b ? -1 : a > b ? 1 : 0;
  }
  c = compare_text(static_cast<const char*>(w->origin1), static_cast<const char*>(r.origin1));
  if (c != 0 || w->kind != TEXT_ORIGIN_RESOURCE) return c;
  return compare_text(w->origin2, r.origin2);
}

char* copy_text(const char* s) { return s != nullptr ? btk_strdup(s) : nullptr; }

}  // namespace

int text_origin_tracking_on() { return on() ? 1 : 0; }

int text_origin_track(WCHAR** text, int kind, const void* origin1, const char* origin2) {
  if (!on() || text == nullptr || *text == nullptr || (*text)[0] == 0) return TEXT_ORIGIN_NONE;
  Wanted wanted{*text, kind, origin1, kind == TEXT_ORIGIN_RESOURCE ? origin2 : nullptr};
  int position = 0;
  if (bin_search(xar_count(&g_sorted), compare_wanted, &wanted, g_sorted, sizeof(int32_t),
                 &position)) {
    int index = g_sorted[position];
    *text = g_records[index].marked;
    return index;
  }
  int index = xar_count(&g_records);
  if (index >= kLimit) {
    dbg_err_crash("text_origin_track", "Database is full");
    return TEXT_ORIGIN_NONE;
  }
  size_t length = 0;
  while ((*text)[length] != 0) ++length;
  Record r{};
  r.kind = kind;
  r.marked = static_cast<WCHAR*>(getmem_null((length + 3) * sizeof(WCHAR)));
  if (r.marked == nullptr) return TEXT_ORIGIN_NONE;
  r.marked[0] = static_cast<WCHAR>(0xD800 + ((index >> 10) & 0x3FF));
  r.marked[1] = static_cast<WCHAR>(0xDC00 + (index & 0x3FF));
  std::memcpy(r.marked + 2, *text, (length + 1) * sizeof(WCHAR));
  bool ok = true;
  if (kind == TEXT_ORIGIN_MSG_ID) {
    r.origin1 = origin1;
  } else {
    r.origin1 = copy_text(static_cast<const char*>(origin1));
    ok = origin1 == nullptr || r.origin1 != nullptr;
    if (kind == TEXT_ORIGIN_RESOURCE) {
      r.origin2 = copy_text(origin2);
      ok = ok && (origin2 == nullptr || r.origin2 != nullptr);
    }
  }
  int32_t stored = index;
  if (ok && xar_alloc_or_append(&g_records, 1, sizeof(Record), kOriginGrowth, &r) != nullptr) {
    if (g_sorted == nullptr) g_sorted = static_cast<int32_t*>(xar_alloc(0, sizeof(int32_t), kOriginGrowth));
    if (g_sorted != nullptr && xar_insert(&g_sorted, position, 1, &stored) != nullptr) {
      *text = g_records[index].marked;
      return index;
    }
    // Without its index entry the record must not exist either.
    xar_shrink(&g_records, 1);
  }
  freemem(r.marked);
  if (kind != TEXT_ORIGIN_MSG_ID) freemem(const_cast<void*>(r.origin1));
  freemem(r.origin2);
  return TEXT_ORIGIN_NONE;
}

int text_origin_decode(const WCHAR* text, int* index) {
  int i = on() ? mark_at(text) : -1;
  if (index != nullptr) *index = i >= 0 ? i : TEXT_ORIGIN_NONE;
  return i >= 0 ? g_records[i].kind : -1;
}

int text_origin_text(int index, const WCHAR** text) {
  if (!on() || index < 0 || index >= xar_count(&g_records)) return -1;
  if (text != nullptr) *text = g_records[index].marked + 2;
  return g_records[index].kind;
}

int text_origin_get(int index, const void** origin1, const char** origin2) {
  if (!on() || index < 0 || index >= xar_count(&g_records)) return -1;
  const Record& r = g_records[index];
  if (origin1 != nullptr) *origin1 = r.origin1;
  if (origin2 != nullptr) *origin2 = r.kind == TEXT_ORIGIN_RESOURCE ? r.origin2 : nullptr;
  return r.kind;
}

const WCHAR* text_origin_find_mark(const WCHAR* text) {
  if (!on() || text == nullptr) return nullptr;
  for (const WCHAR* p = text; *p != 0; ++p)
    if (mark_at(p) >= 0) return p;
  return nullptr;
}

const WCHAR* text_origin_strip(const WCHAR* text) {
  if (on() && mark_at(text) >= 0) return text + 2;
  return text;
}
