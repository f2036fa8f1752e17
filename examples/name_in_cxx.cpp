// The same header from C++: the model's name asked into a buffer of
// char16_t, whose status the caller gets as from C.
#include <zelapi/zelapi.h>

#include <string>

std::u16string model_name(ZelMdl model) {
  char16_t name[32] = {};
  if (ZelMdlNameGet(model, name) != ZEL_TK_NO_ERROR) return std::u16string();
  return std::u16string(name);
}
