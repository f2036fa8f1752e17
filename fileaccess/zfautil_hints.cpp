// Content hints attached to Zfa objects, and the server-location queries.
#include <cstring>
#include <string>

#include "coreservices/attach.h"
#include "coreservices/dbg.h"
#include "coreservices/objtypes.h"
#include "coreservices/runmode.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "intl/conv.h"
#include "plat/error.h"
#include "plat/registry.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wrappers.h"
#include "zfa_internal.h"

namespace {

constexpr int kMaxProperties = 9;

struct Property {
  int32_t key;
  std::u16string value;
};

struct ContentHints {
  std::u16string model_name;
  std::u16string category;
  int32_t hint_type = 0;
  int32_t hint_flags = 0;
  int32_t count = 0;
  Property properties[kMaxProperties];
  ZfaHintProperty view[kMaxProperties];  // what callers read

  void refresh() {
    for (int i = 0; i < count; ++i) view[i] = {properties[i].key, properties[i].value.c_str()};
  }
};

void free_hints(void* value) { delete static_cast<ContentHints*>(value); }

void copy_hints(void* source, void** destination) {
  auto* copy = new ContentHints(*static_cast<ContentHints*>(source));
  copy->refresh();
  *destination = copy;
}

int g_hints_kind = -1;

int hints_kind() {
  once_init_check(free_hints, copy_hints, nullptr, &g_hints_kind);
  return g_hints_kind;
}

ContentHints* hints_of(Zfa* z) {
  void** slot = zel_attachment_slot(&z->attachments, hints_kind(), 0);
  return slot != nullptr ? static_cast<ContentHints*>(*slot) : nullptr;
}

bool hints_tracing() { return run_mode_is(ZFA_TRACE_RUN_MODE) || run_mode_is(7324468); }

std::string hint_location_of(Zfa* z) {
  char text[ZFA_NAME_SIZE];
  return zfa_get_location_string(z, text, nullptr) == ZFA_OK ? std::string(text) : std::string();
}

}  // namespace

int zfa_set_content_hints(Zfa* z, Zfa* model, int hint_type, int hint_flags, const WCHAR* category, int count,
                          const ZfaHintProperty* properties) {
  const char* fn = "zfa_set_content_hints";
  if (!zfa_valid(z)) return ZFA_ERR_BAD_NAME;
  std::u16string model_name;
  if (hint_type >= 2 && hint_type <= 4) {
    char name[ZFA_NAME_SIZE];
    if (!zfa_valid(model) || zfa_get_full_name_low(model, name, 0, 0x18) != ZFA_OK || name[0] == '\0')
      return ZFA_ERR_BAD_NAME;
    if (model->obj_type != ZFA_TYPE_UNKNOWN && model->obj_type != ZFA_TYPE_UNDECIDED &&
        !obj_type_not_versioned(model->obj_type))
      zfa_fold_name(name);
    WCHAR wide[ZFA_NAME_SIZE];
    int used = 0;
    if (btk_native_to_wide(wide, ZFA_NAME_SIZE, &used, name, -1) != 0) return ZFA_ERR_BAD_NAME;
    model_name = wide;
  }
  void** slot = zel_attachment_slot(&z->attachments, hints_kind(), 1);
  if (slot == nullptr) return ZFA_ERR_CANT_OPEN;
  auto* hints = static_cast<ContentHints*>(*slot);
  if (hints != nullptr) {
    zfa_trace(fn, "overwriting existing data");
    *hints = ContentHints();
  } else {
    hints = new ContentHints;
    *slot = hints;
  }
  hints->model_name = model_name;
  hints->category = category != nullptr ? category : u"";
  hints->hint_type = hint_type;
  hints->hint_flags = hint_flags;
  if (count < 0 || count > kMaxProperties) {
    dbg_err_crash(fn, "unexpected number of properties");
  } else if (count > 0 && properties == nullptr) {
    dbg_err_crash(fn, "NULL properties");
  } else {
    hints->count = count;
    for (int i = 0; i < count; ++i)
      hints->properties[i] = {properties[i].key, properties[i].value != nullptr ? properties[i].value : u""};
  }
  hints->refresh();
  if (hints_tracing())
    dbg_info_msg(fn, "setting %ws %ws %d %d for %s", hints->model_name.c_str(), hints->category.c_str(), hint_type,
                 hint_flags, z->name);
  zfaloc_call_F(z, ZfaSetContentHints);
  return ZFA_OK;
}

int zfa_set_content_hints_wname(Zfa* z, const WCHAR* model_path, int hint_type, int hint_flags,
                                const WCHAR* category, int count, const ZfaHintProperty* properties) {
  Zfa* model = model_path != nullptr ? zfa_new_from_wname(model_path) : nullptr;
  int status = zfa_set_content_hints(z, model, hint_type, hint_flags, category, count, properties);
  if (model != nullptr) zfa_free_zel_file(&model);
  return status;
}

int zfa_get_content_hints(Zfa* z, const WCHAR** model_name, int* hint_type, int* hint_flags,
                          const WCHAR** category, int* count, const ZfaHintProperty** properties) {
  const char* fn = "zfa_get_content_hints";
  if (!zfa_valid(z) || model_name == nullptr || hint_type == nullptr || hint_flags == nullptr) return ZFA_ERR_BAD_NAME;
  ContentHints* hints = hints_of(z);
  if (hints == nullptr) {
    *model_name = nullptr;
    *hint_type = *hint_flags = 0;
    if (category != nullptr) *category = nullptr;
    if (count != nullptr) *count = 0;
    if (properties != nullptr) *properties = nullptr;
    if (hints_tracing()) dbg_info_msg(fn, "clueless");
    return ZFA_ERR_ABSENT;
  }
  *model_name = hints->model_name.empty() ? nullptr : hints->model_name.c_str();
  *hint_type = hints->hint_type;
  *hint_flags = hints->hint_flags;
  if (category != nullptr) *category = hints->category.empty() ? nullptr : hints->category.c_str();
  if (count != nullptr) *count = hints->count;
  if (properties != nullptr) *properties = hints->count > 0 ? hints->view : nullptr;
  if (hints_tracing())
    dbg_info_msg(fn, "model %ws dep %d flags %d", hints->model_name.c_str(), hints->hint_type, hints->hint_flags);
  return ZFA_OK;
}

int zfa_has_content_hints(Zfa* z, int* out) {
  if (!zfa_valid(z) || out == nullptr) return ZFA_ERR_BAD_NAME;
  *out = hints_of(z) != nullptr ? 1 : 0;
  return ZFA_OK;
}

// The dump's lines of the hints.
void zfa_dump_hints(Zfa* z) {
  ContentHints* hints = zfa_valid(z) ? hints_of(z) : nullptr;
  if (hints == nullptr) return;
  if (!hints->model_name.empty()) stdio_redirect_printf(" modelname: %ws\n", hints->model_name.c_str());
  if (!hints->category.empty()) stdio_redirect_printf("  category: %ws\n", hints->category.c_str());
}

// ---- server locations -------------------------------------------------------

int zfa_server_loc_kind(Zfa* z) {
  if (!zfa_valid(z) || (z->location_type != UniFilesystem && z->location_type != ZfaInSession)) return 0;
  std::string location = hint_location_of(z);
  static const char* const kPrefixes[] = {"wpp:", "ilws:", "ilcs:", "wtws:", "wtpub:"};
  for (int i = 0; i < 5; ++i)
    if (location.compare(0, std::strlen(kPrefixes[i]), kPrefixes[i]) == 0) return i + 1;
  return 0;
}

int zfa_is_server_loc(Zfa* z) { return zfa_server_loc_kind(z) != 0 ? 1 : 0; }

int zfa_is_server_workspace(Zfa* z) {
  int kind = zfa_server_loc_kind(z);
  return kind == 1 || kind == 2 || kind == 4 ? 1 : 0;
}

int zfa_is_wt_server_loc(Zfa* z) {
  int kind = zfa_server_loc_kind(z);
  return kind == 4 || kind == 5 ? 1 : 0;
}

int zfa_get_server_name(Zfa* z, WCHAR* out) {
  if (out == nullptr || !zfa_is_server_loc(z)) return ZFA_ERR_BAD_NAME;
  out[0] = 0;
  std::string location = hint_location_of(z);
  size_t colon = location.find(':');
  if (colon == std::string::npos) return ZFA_ERR_FAIL;
  size_t begin = location.find_first_not_of("/\\", colon + 1);
  if (begin == std::string::npos) return ZFA_OK;
  size_t end = location.find_first_of("/\\", begin);
  std::string server = location.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  int used = 0;
  return btk_native_to_wide(out, ZFA_NAME_SIZE, &used, server.c_str(), -1) == 0 ? ZFA_OK : ZFA_ERR_FAIL;
}

int zfa_get_property(Zfa* z, int index, void* out) {
  if (!zfa_valid(z) || index < 1 || index > 16 || out == nullptr) return ZFA_ERR_BAD_NAME;
  int status = zfaloc_call_FIP(z, ZfaGetProperty, index, out);
  return status == ZFA_NO_METHOD ? ZFA_ERR_INVALID : status;
}

int zfa_library_search(Zfa* dir, int count, void* a, void* b, void* c) {
  if (!zfa_is_dir_object(dir) || count <= 0) {
    dbg_err_crash("zfa_library_search", "invalid input");
    return ZFA_ERR_BAD_NAME;
  }
  zfa_loc_fn fn = nullptr;
  Zfa* target = dir;
  if (zfaloc_get_func(&target, ZfaLibrarySearch, PLM_CALL_FIPPP, &fn) != 1) return ZFA_NO_METHOD;
  return reinterpret_cast<zfa_plm<PLM_CALL_FIPPP>::type>(fn)(target, count, a, b, c);
}

int zfa_unc_check_disabled() {
  HKEY key = nullptr;
  if (btk_RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Command Processor", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return 0;
  DWORD value = 0, size = sizeof value, type = 0;
  LSTATUS status = btk_RegQueryValueExW(key, u"DisableUNCCheck", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  btk_RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_DWORD && value != 0 ? 1 : 0;
}
