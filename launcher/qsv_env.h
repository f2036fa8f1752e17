// Whether an environment variable is set, as the launcher's readers ask it.
// Private to this folder.
#pragma once

#include "baselib/procutil.h"

/// True when name is set; value (when given) gets its text, or null.
inline bool qsv_env_defined(const char* name, const char** value = nullptr) {
  const char* v = nullptr;
  const bool is = btk_getenv_value(name, &v);
  if (value != nullptr) *value = is ? v : nullptr;
  return is;
}
