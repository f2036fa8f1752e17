// Lookups over the object-type table and the author table.
//
// Two indexes of row pointers are built once, under one recursive mutex:
// by type (rows of equal type in table order) and by extension (the rows
// that have one, and the "All File" row under the empty extension). Lookups
// are binary searches that step back to the first equal entry, so the first
// row in table order answers. The type lookup first tries the row it gave
// last, since callers ask for one type many times in a row.
#include <atomic>
#include <cstring>

#include "baselib/btkevent.h"
#include "baselib/thr.h"
#include "coreservices/dbg.h"
#include "coreservices/objtypes.h"
#include "intl/utf8.h"
#include "rtlcore/xar.h"

namespace {

const char* const kAuthors[16] = {"",        "ZELVO",     "SYLVAWORD", "ZELVO",   "ACAD",   "CATIAV5",
                                  "INVENTOR", "SOLIDWORKS", "UG",       "KELMO5",  "TDMRDRAFT", "TDMRMOD",
                                  "MSTATION", "SEDGE",      "CATIA",    "CATIAV6"};

const int kForeignModels[] = {1013, 1014, 1015, 819, 886, 890, 872};

constexpr int kIndexGrowth = 32;

btk_once g_mutex_once{};
thr_handle g_objtypes_mutex = nullptr;

// Published once complete; read without the lock afterwards.
std::atomic<const obj_type_row**> g_by_type{nullptr};
std::atomic<const obj_type_row**> g_by_ext{nullptr};
std::atomic<const obj_type_row*> g_last{nullptr};

void lock() {
  thr_call_once(&g_mutex_once, &g_objtypes_mutex, thr_mutex_holder_init_recursive, nullptr);
  thr_mutex_lock(g_objtypes_mutex);
}
void unlock() { thr_mutex_unlock(g_objtypes_mutex); }

const obj_type_row* all_file_row() { return &obj_type_table()[obj_type_table_count() - 1]; }

// Rows lie in one array, so their addresses are their table order.
int by_type(const void* a, const void* b) {
  auto* x = static_cast<const obj_type_row*>(a);
  auto* y = static_cast<const obj_type_row*>(b);
  if (x->type != y->type) return x->type < y->type ? -1 : 1;
  return x < y ? -1 : x > y ? 1 : 0;
}

int by_ext(const void* a, const void* b) {
  auto* x = static_cast<const obj_type_row*>(a);
  auto* y = static_cast<const obj_type_row*>(b);
  int c = std::strcmp(x->extension, y->extension);
  if (c != 0) return c;
  return x < y ? -1 : x > y ? 1 : 0;
}

const obj_type_row** build_type_index() {
  const obj_type_row** index = g_by_type.load(std::memory_order_acquire);
  if (index != nullptr) return index;
  lock();
  index = g_by_type.load(std::memory_order_relaxed);
  if (index == nullptr) {
    int n = obj_type_table_count();
    auto** rows = static_cast<const obj_type_row**>(xar_alloc(n, sizeof(void*), kIndexGrowth));
    if (rows != nullptr) {
      for (int i = 0; i < n; ++i) {
        const obj_type_row* row = &obj_type_table()[i];
        if (row->type >= OBJ_TYPE_DYNAMIC_BASE)
          dbg_err_crash("search_by_type", "dynamic base %d < static type %d", OBJ_TYPE_DYNAMIC_BASE,
                        row->type);
        rows[i] = row;
      }
      sort_pointer_array(n, by_type, const_cast<void**>(reinterpret_cast<const void* const*>(rows)));
      g_last.store(obj_type_table(), std::memory_order_relaxed);
      g_by_type.store(rows, std::memory_order_release);
      index = rows;
    }
  }
  unlock();
  return index;
}

const obj_type_row** build_ext_index() {
  const obj_type_row** index = g_by_ext.load(std::memory_order_acquire);
  if (index != nullptr) return index;
  const obj_type_row** types = build_type_index();
  lock();
  index = g_by_ext.load(std::memory_order_relaxed);
  if (index == nullptr && types != nullptr) {
    auto** rows = static_cast<const obj_type_row**>(xar_alloc(0, sizeof(void*), kIndexGrowth));
    bool ok = rows != nullptr;
    int n = xar_count(&types);
    for (int i = 0; ok && i < n; ++i) {
      if (types[i]->extension[0] == '\0' && types[i] != all_file_row()) continue;
      auto** slot = static_cast<const obj_type_row**>(xar_extend(&rows, 1));
      if (slot == nullptr) ok = false;
      else *slot = types[i];
    }
    if (ok) {
      sort_pointer_array(xar_count(&rows), by_ext, const_cast<void**>(reinterpret_cast<const void* const*>(rows)));
      g_by_ext.store(rows, std::memory_order_release);
      index = rows;
    } else {
      xar_free(&rows);
    }
  }
  unlock();
  return index;
}

// First index whose key is not below the wanted one.
template <typename Less>
int lower_bound(int count, Less less) {
  int lo = 0;
  int hi = count;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (less(mid)) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

}  // namespace

const obj_type_row* search_by_type(int type) {
  const obj_type_row* last = g_last.load(std::memory_order_relaxed);
  if (last != nullptr && last->type == type) return last;
  const obj_type_row** index = build_type_index();
  if (index == nullptr) {
    for (int i = 0; i < obj_type_table_count(); ++i)
      if (obj_type_table()[i].type == type) return &obj_type_table()[i];
    return all_file_row();
  }
  int n = xar_count(&index);
  int at = lower_bound(n, [&](int i) { return index[i]->type < type; });
  if (at >= n || index[at]->type != type) return all_file_row();
  g_last.store(index[at], std::memory_order_relaxed);
  return index[at];
}

const char* obj_type_extension(int type) { return search_by_type(type)->extension; }
int obj_type_name_limit(int type) { return search_by_type(type)->name_limit; }
int obj_type_model_class(int type) { return search_by_type(type)->model_class; }
int obj_type_not_versioned(int type) { return (search_by_type(type)->flags & OBJ_TYPE_VERSIONED) ? 0 : 1; }
int obj_type_keeps_foreign_ext(int type) {
  return (search_by_type(type)->flags & OBJ_TYPE_KEEPS_FOREIGN_EXT) ? 1 : 0;
}
int obj_type_is_interchangeable(int type) {
  return (search_by_type(type)->flags & OBJ_TYPE_INTERCHANGEABLE) ? 1 : 0;
}
int obj_type_allows_instance(int type) {
  return (search_by_type(type)->flags & OBJ_TYPE_ALLOWS_INSTANCE) ? 1 : 0;
}

int obj_type_copy_extension(int type, WCHAR* buffer) {
  if (buffer == nullptr) return 0;
  const obj_type_row* row = search_by_type(type);
  int i = 0;
  for (const char* e = row->extension; *e != '\0'; ++e) buffer[i++] = static_cast<WCHAR>(*e);
  buffer[i] = 0;
  return row == all_file_row() ? 0 : 1;
}

int obj_type_from_ext(const char* extension) {
  if (extension == nullptr) return -2;
  if (extension[0] == '\0') return -1;
  // Extensions of the table are ASCII; a longer text cannot match.
  char upper[32];
  size_t len = std::strlen(extension);
  if (len >= sizeof upper) return -2;
  for (size_t i = 0; i <= len; ++i) {
    char c = extension[i];
    upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const obj_type_row** index = build_ext_index();
  if (index == nullptr) return -2;
  int n = xar_count(&index);
  if (n == 0) return -2;
  int at = lower_bound(n, [&](int i) { return std::strcmp(index[i]->extension, upper) < 0; });
  if (at >= n || std::strcmp(index[at]->extension, upper) != 0) return -2;
  return index[at]->type;
}

int obj_type_from_wext(const WCHAR* extension) {
  if (extension == nullptr) return -2;
  char native[64];
  if (btk_wide_to_native(native, sizeof native, nullptr, extension, -1) != 0) return -2;
  return obj_type_from_ext(native);
}

int obj_type_is_foreign_model(int type) {
  for (int t : kForeignModels)
    if (t == type) return 1;
  return 0;
}

int obj_type_verify_ugc_types(int (*mapper)(int type)) {
  if (mapper == nullptr) return 1;
  const obj_type_row** index = build_type_index();
  int n = index != nullptr ? xar_count(&index) : 0;
  for (int i = 0; i < n; ++i) {
    int expected = mapper(index[i]->type);
    if (expected != index[i]->ugc_type)
      dbg_err_crash("obj_type_verify_ugc_types", "ugc type %d != %d for type %d", expected,
                    index[i]->ugc_type, index[i]->type);
  }
  return 1;
}

int string_to_author(const char* name) {
  if (name == nullptr || name[0] == '\0') return 0;
  if (std::strcmp(name, "Zelvo") == 0) {
    dbg_info_msg("string_to_author", "variant Zelvo author");
    name = "ZELVO";
  }
  for (int i = 0; i < 16; ++i)
    if (std::strcmp(kAuthors[i], name) == 0) return i;
  dbg_info_msg("string_to_author", "%s not found", name);
  return 0;
}
