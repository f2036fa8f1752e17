// The session functions the client answers without a call.
#include <cstring>

#include "coreservices/buildinfo.h"
#include "zelapi/zel_local.h"

// Menus, messages and icons register their text files with the session's
// own search path: the client has nothing to load.
int zeldev_load_text_file(const char16_t* /*file*/, int /*kind*/) { return ZEL_TK_NO_ERROR; }

int zel_appname_is_default() {
  const char* name = zel_application_name();
  if (name[0] == '\0') zel_application_name_set("ZEL");
  return std::strcmp(zel_application_name(), "ZEL") == 0 ? 1 : 0;
}
