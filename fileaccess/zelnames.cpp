// System paths and the other-server test.
#include "fileaccess/zelnames.h"

#include <cstring>
#include <string>

#include "coreservices/dbg.h"
#include "coreservices/msg.h"
#include "coreservices/names.h"
#include "coreservices/objtypes.h"
#include "coreservices/spath.h"
#include "coreservices/zelfunc.h"
#include "fileaccess/zfakinds.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "intl/conv.h"
#include "zfa_internal.h"
#include "zel_wide.h"

namespace {

using zel_wide::to_native;

// 1 when full begins with the directory the getter gives for what.
bool lies_in(const char* full, const char* what) {
  WCHAR wide[ZFA_NAME_SIZE] = {};
  char dir[ZFA_NAME_SIZE];
  if (!zel_pdm_get_path(what, wide) || !to_native(wide, dir, ZFA_NAME_SIZE) || dir[0] == '\0') return false;
  return std::strncmp(full, dir, std::strlen(dir)) == 0;
}

}  // namespace

int zel_pdm_get_path(const char* what, WCHAR* path) {
  if (what == nullptr || path == nullptr || !zel_is_bound(ZEL_PDM_PATH_GETTER)) return 0;
  auto getter = reinterpret_cast<zel_pdm_path_fn>(zel_call(ZEL_PDM_PATH_GETTER));
  path[0] = 0;
  int answer = getter(what, path);
  path[ZFA_NAME_SIZE - 1] = 0;
  return answer;
}

int zfa_is_pdm_workspace_path(const WCHAR* path) {
  if (zel_wide::empty(path)) return 0;
  const zel_wide::u16 whole = zel_wide::str(path);
  for (const char* what : {"PDM_WORKSPACE", "PDM_COMMONSPACE"}) {
    WCHAR dir[ZFA_NAME_SIZE] = {};
    if (zel_pdm_get_path(what, dir) != 0 && !zel_wide::empty(dir) && whole.rfind(dir, 0) == 0) return 1;
  }
  return 0;
}

int zel_system_path(const char* subpath, Zfa* file) {
  char text[ZFA_NAME_SIZE];
  if (!to_native(zel_system_directory(), text, ZFA_NAME_SIZE)) return ZFA_ERR_BAD_NAME;
  std::string path = text;
  if (subpath != nullptr) path += subpath;
  if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += zfa_separator();
  if (path.size() >= static_cast<size_t>(ZFA_NAME_SIZE)) return ZFA_ERR_NO_LOCATION;
  return zfa_put_name(file, path.c_str());
}

int zfa_from_other_than_active_server(Zfa* file, int notify) {
  Zfa* real = nullptr;
  Zfa* examined = file;
  if (zfainame_get_real_zfa(file, &real) == 0 && zfa_valid(real)) examined = real;
  int answer = 0;
  char full[ZFA_NAME_SIZE];
  if (zfa_valid(examined) && examined->location_type != ZfaVaultix && examined->location_type != ZfaTryOut &&
      zel_search_workspace_is_set() && zfa_get_full_name(examined, full) == ZFA_OK &&
      !lies_in(full, "PDM_WORKSPACE") && !lies_in(full, "PDM_COMMONSPACE")) {
    WCHAR wide[ZFA_NAME_SIZE] = {};
    zfa_get_full_name_wide(examined, wide);
    if (notify) msg_print_by_id(zfa_other_server_message_id() - 1, wide);
    dbg_info_msg("from_other_than_active_server", "rejecting %ws", wide);
    answer = 1;
  }
  if (real != nullptr && real != file) zfa_free_zel_file(&real);
  return answer;
}

int zfa_is_accepted_model(Zfa* file) {
  if (!zfa_valid(file)) return 0;
  bool foreign = obj_type_is_foreign_model(file->obj_type) || is_ug_file(file);
  return foreign && zfa_from_other_than_active_server(file, 0) == 0 ? 1 : 0;
}
