// What the text layer takes from the run-time core: status codes and the
// memory manager. Private to this folder.
#pragma once

#include "rtlcore/memmgr.h"
#include "rtlcore/status.h"
