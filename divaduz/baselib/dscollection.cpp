// Names and the fatal stop of the older collection family.
#include <cstdlib>
#include <cxxabi.h>

#include "dscollection.h"

namespace ds_detail {

std::string type_text(const std::type_info& type, bool is_class) {
  int status = 0;
  char* plain = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string text = status == 0 && plain != nullptr ? plain : type.name();
  std::free(plain);
  return is_class ? "struct " + text : text;
}

void unsupported(const char* message, const std::string& function) {
  btk_abort(message, function.c_str(), __FILE__, __LINE__);
  // A hook may cancel the stop, but the caller cannot go on without a result.
  std::abort();
}

}  // namespace ds_detail
