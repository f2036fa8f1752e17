// The text conversion the hand-off answers locally (its stubs and entries
// are generated).
#include "ctwcfun/oldconv.h"
#include "zelapi/zel_launcher_api.h"

extern "C" {

char16_t* ZelCharstringToWidestring(char16_t* dst, const char* src) {
  if (dst == nullptr || src == nullptr) return nullptr;
  return str_to_wstr(dst, src);
}

}  // extern "C"
