// RT_RCDATA resources of loaded shared objects.
//
// A resource library is a shared object that exports one table named
// "zv_rcdata_table": entries {name, bytes, size} ended by an entry whose name
// is null. Names are matched without regard to ASCII case, as resource
// names are. Only RT_RCDATA exists; the bytes stay in the loaded image.
#pragma once

#include <cstdint>

#include "plat/types.h"

/// One entry of a library's table.
struct zv_rcdata_entry {
  const char* name;
  const unsigned char* bytes;
  uint32_t size;
};
/// The exported table's symbol name.
constexpr const char* ZV_RCDATA_TABLE = "zv_rcdata_table";

using HRSRC = const zv_rcdata_entry*;
using HGLOBAL = void*;

inline LPCWSTR rcdata_type() { return reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(10)); }
#define RT_RCDATA (rcdata_type())

/// The entry named `name` of type RT_RCDATA in module; null with
/// ERROR_RESOURCE_TYPE_NOT_FOUND for another type or a module without a
/// table, ERROR_RESOURCE_NAME_NOT_FOUND for a missing name.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
/// The entry's bytes (nothing is copied); null for a null entry.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
