// Win32 types that the wrapper table's signatures name, declared here
// without the rest of the platform layer's file, directory and registry
// headers. The records are only forward-declared: platform/ gives them their
// Win32 layout (plat/dir.h, plat/registry.h); the aliases are the Win32 ones
// and the platform headers declare them again with the same types.
#pragma once

#include "plat/time.h"
#include "plat/types.h"

struct WIN32_FIND_DATAA;
struct WIN32_FIND_DATAW;

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;
using NET_API_STATUS = DWORD;

using LPPROGRESS_ROUTINE = DWORD (*)(LARGE_INTEGER total_size, LARGE_INTEGER transferred,
                                     LARGE_INTEGER stream_size, LARGE_INTEGER stream_transferred,
                                     DWORD stream_number, DWORD reason, HANDLE source,
                                     HANDLE destination, LPVOID data);
