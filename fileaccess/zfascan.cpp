// Listing a directory into Zfa objects: the pattern filter, the sort
// orders and the per-thread result pool.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "coreservices/dbg.h"
#include "coreservices/objtypes.h"
#include "fileaccess/zfaglob.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfascan.h"
#include "fileaccess/zfautil.h"
#include "fileaccess/zfavers.h"
#include "intl/conv.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "zfa_internal.h"

namespace {

bool versioned_type(int type) {
  return type != ZFA_TYPE_UNKNOWN && type != ZFA_TYPE_UNDECIDED && type != ZFA_TYPE_DIR && !obj_type_not_versioned(type);
}

// Name and extension, folded for known versioned types.
std::string sort_text(Zfa* z) {
  char field[ZFA_NAME_SIZE] = "";
  zfa_get_name_field(z, field);
  std::string text = field;
  if (comp_len(z, ZFA_EXT) > 0 && z->obj_type != ZFA_TYPE_DIR) text += "." + comp_str(z, ZFA_EXT);
  if (versioned_type(z->obj_type)) zfa_fold_name(text.data(), static_cast<int>(text.size()));
  return text;
}

// The objects of the calling thread's last scan.
struct ThreadResults {
  Zfa** array = nullptr;
  ~ThreadResults() { zfa_free_list(&array); }
};
thread_local ThreadResults t_results;

struct ScanContext {
  const ZfaPatternList* list;
  int flags;
  bool case_insensitive;
  Zfa* scratch;
};

int scan_filter(Zfa*, const char* text, int is_dir, void* data, int) {
  auto* ctx = static_cast<ScanContext*>(data);
  if (is_dir) return (ctx->flags & ZFA_SCAN_DIRS) ? 0 : 1;
  if (!(ctx->flags & ZFA_SCAN_FILES)) return 1;
  const ZfaPatternList* list = ctx->list;
  if (list == nullptr) return 0;
  char copy[ZFA_NAME_SIZE];
  size_t len = std::strlen(text);
  if (len >= static_cast<size_t>(ZFA_NAME_SIZE)) return 1;
  std::memcpy(copy, text, len + 1);
  Zfa* entry = ctx->scratch;
  if (zfa_put_name_parse(copy, 1, (ctx->flags & ZFA_SCAN_NOCASE) ? 0 : 1, 0, entry, 0) != ZFA_OK) return 1;
  if (list->mode == 0 && entry->version != list->version) return 1;
  if (list->count == 0) return 0;
  std::string name = comp_str(entry, ZFA_NAME);
  if (comp_len(entry, ZFA_EXT) > 0) name += "." + comp_str(entry, ZFA_EXT);
  std::string folded = name;
  zfa_fold_name(folded.data(), static_cast<int>(folded.size()));
  bool try_folded = ctx->case_insensitive || !versioned_type(entry->obj_type);
  for (int i = 0; i < list->count; ++i) {
    if (list->typed != nullptr && list->typed[i] && entry->obj_type == ZFA_TYPE_UNKNOWN) continue;
    if (zel_glob_match(list->patterns[i], name.c_str(), 0)) return 0;
    if (try_folded && zel_glob_match(list->patterns[i], folded.c_str(), 0)) return 0;
  }
  return 1;
}

bool append(Zfa*** array, Zfa* z) {
  if (*array == nullptr) *array = static_cast<Zfa**>(xar_alloc(0, sizeof(Zfa*), 32));
  if (*array == nullptr) return false;
  return xar_append(array, 1, &z) != nullptr;
}

}  // namespace

int zfa_compare_names(Zfa* a, Zfa* b) {
  bool da = zfa_is_dir_object(a), db = zfa_is_dir_object(b);
  if (da != db) return da ? 1 : -1;
  std::string ta = sort_text(a), tb = sort_text(b);
  size_t n = std::min(ta.size(), tb.size());
  for (size_t i = 0; i <= n; ++i) {
    int ca = i < ta.size() ? static_cast<unsigned char>(ta[i]) : 0;
    int cb = i < tb.size() ? static_cast<unsigned char>(tb[i]) : 0;
    if (ca != cb) return ca - cb;
  }
  return 0;
}

int zfautl_comp_all_versions(Zfa* a, Zfa* b) {
  int names = zfa_compare_names(a, b);
  if (names != 0) return names;
  int result;
  if (comp_len(a, ZFA_ITER) > 0 || comp_len(b, ZFA_ITER) > 0)
    result = comp_str(a, ZFA_ITER) == comp_str(b, ZFA_ITER) ? 0 : -1;
  else
    result = a->version - b->version;
  if (result == 0) dbg_info_msg("zfautl_comp_all_versions", "duplicates in file list!");
  return result;
}

int zfautl_comp_string_versions(Zfa* a, Zfa* b) {
  int names = zfa_compare_names(a, b);
  if (names != 0) return names;
  int result;
  if (comp_len(a, ZFA_ITER) > 0 || comp_len(b, ZFA_ITER) > 0) {
    std::string ra = comp_str(a, ZFA_ITER), rb = comp_str(b, ZFA_ITER);
    if (ra.size() != rb.size()) result = static_cast<int>(ra.size()) - static_cast<int>(rb.size());
    else result = std::memcmp(ra.data(), rb.data(), ra.size());
  } else {
    result = a->version - b->version;
  }
  if (result == 0) dbg_info_msg("zfautl_comp_string_versions", "duplicates in file list!");
  return result;
}

int zfa_merge_highest(Zfa* a, Zfa* b) {
  int names = zfa_compare_names(a, b);
  if (names != 0) return names;
  if (zfa_is_dir_object(b)) return -1;
  if (b->version > a->version) a->version = b->version;
  return 0;
}

void zfa_free_list(Zfa*** array) {
  if (array == nullptr || *array == nullptr) return;
  int n = xar_count(array);
  for (int i = 0; i < n; ++i) zfa_free_zel_file(&(*array)[i]);
  xar_free(array);
}

int zfa_scandir(Zfa* dir, int flags, const ZfaPatternList* list, void* argument, int* count, Zfa*** array) {
  if (count == nullptr || array == nullptr) return ZFA_ERR_BAD_NAME;
  *count = 0;
  *array = nullptr;
  if (zfaloc_call_F(dir, ZfaLocUsesInstIndex) > 0) flags &= ~ZFA_SCAN_INSTANCES;
  if (zfaloc_call_F(dir, ZfaCaseSensitiveLoc) == 0) flags |= ZFA_SCAN_NOCASE;
  if (list != nullptr && list->mode == 1) flags |= ZFA_SCAN_MERGE_HIGHEST;
  flags |= 0x100 | 0x200;
  bool was_open = zfa_is_open(dir);
  if (!was_open && zfa_open_dir_subset(dir, nullptr, argument, flags) != ZFA_OK) return ZFA_ERR_CANT_OPEN;
  if (was_open) zfa_dir_rewind(dir);

  if (!(flags & ZFA_SCAN_CALLER_OWNS)) zfa_free_list(&t_results.array);
  Zfa* scratch = nullptr;
  zfa_alloc_zel_file(&scratch);
  ScanContext ctx{list, flags, (flags & ZFA_SCAN_NOCASE) != 0, scratch};
  std::vector<Zfa*> entries;
  int status = ZFA_OK;
  for (;;) {
    Zfa* entry = nullptr;
    if (zfa_alloc_zel_file(&entry) != ZFA_OK) {
      status = ZFA_ERR_NO_MEMORY;
      break;
    }
    int read = zfaloc_call_FLPPPI(dir, ZfaDirReadNext, entry, reinterpret_cast<void*>(&scan_filter), &ctx, flags);
    if (read != ZFA_OK) {
      zfa_free_zel_file(&entry);
      break;
    }
    zfa_settle_dir_entry(dir, entry);
    entries.push_back(entry);
    zfa_trace("zfa_scandir", "Created new zfa at: %p\n", static_cast<void*>(entry));
  }
  zfa_free_zel_file(&scratch);
  if (!(flags & ZFA_SCAN_KEEP_OPEN) && !was_open) zfa_close(dir);

  if (flags & ZFA_SCAN_MERGE_HIGHEST) {
    std::stable_sort(entries.begin(), entries.end(), [](Zfa* a, Zfa* b) { return zfa_compare_names(a, b) < 0; });
    std::vector<Zfa*> merged;
    for (Zfa* entry : entries) {
      if (!merged.empty() && zfa_merge_highest(merged.back(), entry) == 0) {
        zfa_free_zel_file(&entry);
        continue;
      }
      merged.push_back(entry);
    }
    entries.swap(merged);
  } else if (flags & ZFA_SCAN_SORT) {
    auto compare = (flags & ZFA_SCAN_STRING_REVISIONS) ? zfautl_comp_string_versions : zfautl_comp_all_versions;
    std::stable_sort(entries.begin(), entries.end(), [compare](Zfa* a, Zfa* b) { return compare(a, b) < 0; });
  }

  Zfa** result = nullptr;
  for (Zfa* entry : entries) {
    if (!append(&result, entry)) {
      Zfa* lost = entry;
      zfa_free_zel_file(&lost);
      status = ZFA_ERR_NO_MEMORY;
    }
  }
  if (!(flags & ZFA_SCAN_CALLER_OWNS)) t_results.array = result;
  *count = result != nullptr ? xar_count(&result) : 0;
  *array = result;
  if (flags & ZFA_SCAN_PRINT) {
    stdio_redirect_printf("\nA list of %d entries from zfa_scandir():\n", *count);
    stdio_redirect_printf("%s\n", std::string(40, '-').c_str());
    for (int i = 0; i < *count; ++i) zfa_dump(result[i], nullptr);
  }
  return status;
}

int zfa_scandir_pattern(Zfa* dir, int flags, const WCHAR* patterns, int* count, Zfa*** array, int mode) {
  std::vector<std::string> items;
  if (patterns != nullptr && patterns[0] != 0 && std::u16string(patterns) != u"*" &&
      std::u16string(patterns) != u"Select Dir") {
    char narrow[ZFA_NAME_SIZE * 3];
    int used = 0;
    if (btk_wide_to_native(narrow, sizeof narrow, &used, patterns, -1) != 0) return ZFA_ERR_BAD_NAME;
    std::string text = narrow;
    size_t start = 0;
    while (start <= text.size()) {
      size_t comma = text.find(',', start);
      std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (!item.empty()) items.push_back(item);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  if (items.empty()) return zfa_scandir(dir, flags, nullptr, nullptr, count, array);
  std::unique_ptr<char[][ZFA_PATTERN_SIZE]> patterns_kept(new char[items.size()][ZFA_PATTERN_SIZE]);
  std::vector<int> typed(items.size(), 0);
  int kept = 0;
  for (const std::string& raw : items) {
    std::string item = raw;
    size_t dot = item.find('.');
    if (dot != std::string::npos) {
      if (item.back() == '*') item.pop_back();
      std::string ext = item.substr(dot + 1);
      int type = obj_type_from_ext(ext.c_str());
      typed[static_cast<size_t>(kept)] = type != -1 && type != -2 ? 1 : 0;
    }
    // Longer patterns cannot be kept whole; they are left out, not cut.
    if (item.size() >= static_cast<size_t>(ZFA_PATTERN_SIZE)) continue;
    std::memcpy(patterns_kept[kept], item.c_str(), item.size() + 1);
    ++kept;
  }
  ZfaPatternList list{patterns_kept.get(), typed.data(), kept, mode, 0};
  return zfa_scandir(dir, flags, &list, nullptr, count, array);
}
