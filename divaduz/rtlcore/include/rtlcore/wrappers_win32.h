// Win32 types that the wrapper table's signatures name but platform/ does
// not declare yet: the find record, registry keys and the
// copy-progress routine. Records are only forward-declared, so platform/ can
// give them their Win32 layout later without a clash; the aliases are the
// Win32 ones and may be declared again there with the same types.
#pragma once

#include "plat/time.h"
#include "plat/types.h"

struct WIN32_FIND_DATAA;
struct WIN32_FIND_DATAW;
using PFILETIME = FILETIME*;
using LPBYTE = BYTE*;
using LPBOOL = BOOL*;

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
