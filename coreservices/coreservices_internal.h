// Private to coreservices (and its tests).
#pragma once

#include "plat/types.h"

/// Lists a file or directory for removal at exit. Nothing in the system
/// lists any; tests do. False when out of memory.
bool sys_remove_list_add_file(const WCHAR* path);
bool sys_remove_list_add_dir(const WCHAR* path);

/// Empties the action queue and forgets the action types, as before the
/// first registration (the listeners stay, in the notification registry).
/// For tests that count types and capacities from the start.
void aq_forget_all();

/// Forgets the stored maximum of the versioned file type, read on the first
/// use; the next use reads it again. For tests.
void zel_forget_file_vers();
