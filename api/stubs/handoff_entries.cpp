// Written by hand in the form the API generator emits: the public entries of
// the hand-off functions, each passing its arguments to its stub; beside
// them the text conversion the hand-off answers locally.
#include "ctwcfun/oldconv.h"
#include "zelapi/zel_handoff_stubs.h"
#include "zelapi/zel_launcher_api.h"

extern "C" {

int ZelMdlLoad(const char16_t* path, ZelMdlType type, int flag, ZelMdl* model) {
  return ZelMdlLoad_clnt(path, type, flag, model);
}
int ZelMdlWindowGet(ZelMdl model, int* window_id) { return ZelMdlWindowGet_clnt(model, window_id); }
int ZelMdlNameGet(ZelMdl model, ZelName name) { return ZelMdlNameGet_clnt(model, name); }
int ZelMdlTypeGet(ZelMdl model, ZelMdlType* type) { return ZelMdlTypeGet_clnt(model, type); }
int ZelMdlDisplay(ZelMdl model) { return ZelMdlDisplay_clnt(model); }
int ZelObjectwindowCreate(const char16_t* name, ZelMdlType type, int* window_id) {
  return ZelObjectwindowCreate_clnt(name, type, window_id);
}
int ZelWindowCurrentGet(int* window_id) { return ZelWindowCurrentGet_clnt(window_id); }
int ZelWindowActivate(int window_id) { return ZelWindowActivate_clnt(window_id); }
int ZelWindowBrowserSizeSet(int window_id, double size) {
  return ZelWindowBrowserSizeSet_clnt(window_id, size);
}
int ZelWindowURLShow(int window_id, const char16_t* url) { return ZelWindowURLShow_clnt(window_id, url); }


char16_t* ZelCharstringToWidestring(char16_t* dst, const char* src) {
  if (dst == nullptr || src == nullptr) return nullptr;
  return str_to_wstr(dst, src);
}

}  // extern "C"
