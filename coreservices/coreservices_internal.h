// Private to coreservices (and its tests).
#pragma once

#include "plat/types.h"

/// Lists a file or directory for removal at exit. Nothing in the system
/// lists any; tests do. False when out of memory.
bool sys_remove_list_add_file(const WCHAR* path);
bool sys_remove_list_add_dir(const WCHAR* path);
