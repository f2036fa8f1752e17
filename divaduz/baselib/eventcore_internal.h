// Private to the base library: the module's exit handlers.
#pragma once

#include "rtlcore/modreg.h"

/// Registers a handler to run when the base library's module is unloaded
/// (at the latest at the process's exit).
void btk_baselib_atexit(btk_exit_handler handler, void* arg);
