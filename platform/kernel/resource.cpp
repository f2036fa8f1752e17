// RT_RCDATA resources: the table a resource library exports.
#include "plat/resource.h"

#include <string>

#include "plat/error.h"
#include "plat/module.h"

namespace {

constexpr DWORD kTypeNotFound = 1813;  // ERROR_RESOURCE_TYPE_NOT_FOUND
constexpr DWORD kNameNotFound = 1814;  // ERROR_RESOURCE_NAME_NOT_FOUND

bool is_rcdata(uintptr_t type) { return type == 10; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != 0 && i < b.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return a[i] == 0 && i == b.size();
}

HRSRC find(HMODULE module, const std::string& name, uintptr_t type) {
  if (!is_rcdata(type)) {
    SetLastError(kTypeNotFound);
    return nullptr;
  }
  const auto* table = module != nullptr
                          ? reinterpret_cast<const zv_rcdata_entry*>(GetProcAddress(module, ZV_RCDATA_TABLE))
                          : nullptr;
  if (table == nullptr) {
    SetLastError(kTypeNotFound);
    return nullptr;
  }
  for (const zv_rcdata_entry* e = table; e->name != nullptr; ++e) {
    if (same_name(e->name, name)) return e;
  }
  SetLastError(kNameNotFound);
  return nullptr;
}

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  std::string narrow;
  // Names of resource libraries are ASCII file names; an id is not a name.
  if (name == nullptr || reinterpret_cast<uintptr_t>(name) < 0x10000) {
    SetLastError(kNameNotFound);
    return nullptr;
  }
  for (const WCHAR* p = name; *p != 0; ++p) {
    if (*p > 0x7F) {
      SetLastError(kNameNotFound);
      return nullptr;
    }
    narrow.push_back(static_cast<char>(*p));
  }
  return find(module, narrow, reinterpret_cast<uintptr_t>(type));
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (name == nullptr || reinterpret_cast<uintptr_t>(name) < 0x10000) {
    SetLastError(kNameNotFound);
    return nullptr;
  }
  return find(module, name, reinterpret_cast<uintptr_t>(type));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  return resource != nullptr ? const_cast<unsigned char*>(resource->bytes) : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) { return resource != nullptr ? resource->size : 0; }

LPVOID LockResource(HGLOBAL data) { return data; }
