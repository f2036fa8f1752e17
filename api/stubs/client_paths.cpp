// The client program's paths as the session start stored them.
#include "zelstubs/zel_client_paths.h"

#include "coreservices/coreutil.h"
#include "zelapi/zel_launcher_api.h"
#include "zelstubs/zel_session_start.h"

namespace {

constexpr int kClientPathChars = 260;

int copy_path(char16_t* path, const char16_t* stored) {
  if (path == nullptr) return ZEL_TK_BAD_INPUTS;
  safe_wcsncpy(path, stored, kClientPathChars);
  return ZEL_TK_NO_ERROR;
}

}  // namespace

int ZelClientExecpathGet_clnt(char16_t* path) { return copy_path(path, get_frnpgm_exe_path()); }
int ZelClientTextrootGet_clnt(char16_t* path) { return copy_path(path, get_frnpgm_text_root()); }
int ZelClientExecpathGet(char16_t* path) { return ZelClientExecpathGet_clnt(path); }
int ZelClientTextrootGet(char16_t* path) { return ZelClientTextrootGet_clnt(path); }
