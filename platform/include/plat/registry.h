// The registry: HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE as files.
//
// Each hive is one text file, "<hive>.reg", in the registry directory (see
// plat::registry_directory). Every call reads the file again when another
// process changed it. A change holds an exclusive flock(2) lock on
// "<hive>.lock" from that read to the rewrite of the whole file through a
// temporary file and a rename, so concurrent writers lose nothing and
// readers, which take no lock, never see half a hive. Key and value names compare without
// regard to case (simple Unicode upper-casing) and keep the case they were
// created with; sub-keys enumerate in that case-blind order, values in the
// order they were first set. Data is stored as given, with its type.
//
// Results are Win32 error codes: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND for a
// missing key or value, ERROR_MORE_DATA for a buffer too small (with the
// size needed), ERROR_ACCESS_DENIED for a right the handle lacks,
// ERROR_KEY_DELETED for a handle whose key was deleted, ERROR_INVALID_HANDLE,
// ERROR_REGISTRY_CORRUPT for a hive file that cannot be read back (it is
// never overwritten) and ERROR_REGISTRY_IO_FAILED when the file cannot be
// read or written.
//
// Volatile keys are not written to the hive file but to a file of their own
// in the user's runtime directory (plat::volatile_registry_directory):
// under $XDG_RUNTIME_DIR they go when the user's last session ends, in the
// fallback under /tmp when the machine restarts. A reader may see the two
// files from two successive changes for a moment.
//
// Security: every file is the user's own (mode 0600 in 0700 directories),
// so only processes of this user reach the registry whatever a key's
// descriptor says. A descriptor that opens a key to everyone (no DACL or a
// null DACL) is recorded with the key ("dacl null" in its file) and grants
// nothing further.
//
// Not offered: classes (always empty), access lists, owners, links,
// notifications, other hives and remote registries.
#pragma once

#include <string>

#include "plat/security.h"
#include "plat/types.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<intptr_t>(INT32_C(-2147483647)));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<intptr_t>(INT32_C(-2147483646)));

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;
constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0;
constexpr DWORD REG_OPTION_VOLATILE = 0x1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

/// Opens an existing key below `key` ("a\\b" walks two levels; null or ""
/// gives a new handle on `key` itself) with the rights of `sam`
/// (MAXIMUM_ALLOWED and the WOW64 bits give every right). A path beginning
/// with '\\' or holding an empty level gives ERROR_BAD_PATHNAME. Does not
/// look at the options.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subkey, DWORD options, REGSAM sam, PHKEY result);
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subkey, DWORD options, REGSAM sam, PHKEY result);
/// RegOpenKeyEx with every right; null or "" gives `key` itself back (no new
/// handle is made, as on Windows).
LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subkey, PHKEY result);
LSTATUS RegOpenKeyA(HKEY key, LPCSTR subkey, PHKEY result);
/// Opens or creates every missing level of `subkey` (the handle needs
/// KEY_CREATE_SUB_KEY to create). REG_OPTION_VOLATILE makes the created
/// keys volatile; below a volatile key only volatile keys can be made
/// (ERROR_CHILD_MUST_BE_VOLATILE). The disposition says whether the last
/// level was created. Does not keep the class; other options give
/// ERROR_INVALID_PARAMETER.
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subkey, DWORD reserved, LPWSTR klass, DWORD options,
                        REGSAM sam, LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition);
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subkey, DWORD reserved, LPSTR klass, DWORD options,
                        REGSAM sam, LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition);
/// Closes an opened key; the predefined keys need no closing. Does not close
/// handles of other kinds (ERROR_INVALID_HANDLE).
LSTATUS RegCloseKey(HKEY key);
/// The local registry for a null or empty machine name: the predefined key
/// HKEY_LOCAL_MACHINE (HKEY_CURRENT_USER gives ERROR_INVALID_HANDLE, as on
/// Windows). Any other machine gives ERROR_BAD_NETPATH.
LSTATUS RegConnectRegistryW(LPCWSTR machine, HKEY key, PHKEY result);
LSTATUS RegConnectRegistryA(LPCSTR machine, HKEY key, PHKEY result);

/// Reads a value (null or "" names the key's default value): its type and
/// size always, its data when `data` is given and *size holds it
/// (ERROR_MORE_DATA with the size needed otherwise; the buffer is not
/// touched). Needs KEY_QUERY_VALUE. Does not add a missing terminator.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD size);
/// As the W form; REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ data comes back as
/// UTF-8 and *size counts its bytes.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD size);
/// Writes a value of any type with the given bytes. Needs KEY_SET_VALUE.
/// Does not check that the bytes fit the type.
LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
/// As the W form; the bytes of REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ data
/// are UTF-8 and are stored as UTF-16 (terminators where the caller gave them).
LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
/// Removes a value (null or "" names the default value). Needs
/// KEY_SET_VALUE. Does not remove the key, even when it is left empty.
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name);
LSTATUS RegDeleteValueA(HKEY key, LPCSTR name);
/// Removes a key that has no sub-keys (ERROR_ACCESS_DENIED otherwise, and
/// for a hive's root); "" removes `key` itself. Open handles on it then
/// answer ERROR_KEY_DELETED. Does not remove a tree.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subkey);
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subkey);

/// The name of sub-key `index` (*name_size: units with the terminator in,
/// without it out; too small: ERROR_MORE_DATA and the length needed), its
/// empty class and its last-write time. ERROR_NO_MORE_ITEMS past the end.
/// Needs KEY_ENUMERATE_SUB_KEYS. Does not keep an order across changes.
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD reserved,
                      LPWSTR klass, LPDWORD class_size, PFILETIME written);
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD reserved,
                      LPSTR klass, LPDWORD class_size, PFILETIME written);
/// Value `index`: name as RegEnumKeyExW, then type, data and size as
/// RegQueryValueExW. Needs KEY_QUERY_VALUE. Does not keep an order across
/// deletions.
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD reserved,
                      LPDWORD type, LPBYTE data, LPDWORD data_size);
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD reserved,
                      LPDWORD type, LPBYTE data, LPDWORD data_size);
/// Counts and longest lengths (names in units without the terminator, data
/// in bytes) of the sub-keys and values, and the last-write time; the class
/// is empty and the security descriptor size 0. Needs KEY_QUERY_VALUE.
LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR klass, LPDWORD class_size, LPDWORD reserved, LPDWORD subkeys,
                         LPDWORD max_subkey, LPDWORD max_class, LPDWORD values, LPDWORD max_value_name,
                         LPDWORD max_value, LPDWORD security, PFILETIME written);
/// As the W form, the lengths those the A calls would answer. Does not
/// report a class or a security descriptor.
LSTATUS RegQueryInfoKeyA(HKEY key, LPSTR klass, LPDWORD class_size, LPDWORD reserved, LPDWORD subkeys,
                         LPDWORD max_subkey, LPDWORD max_class, LPDWORD values, LPDWORD max_value_name,
                         LPDWORD max_value, LPDWORD security, PFILETIME written);

/// Sets the DACL part of a key's descriptor (other parts of `what` are
/// ignored): no DACL or a null DACL is recorded as open to everyone (see
/// above); a real access list gives ERROR_NOT_SUPPORTED. Needs WRITE_DAC
/// (in KEY_ALL_ACCESS); ERROR_INVALID_SECURITY_DESCR for a descriptor not
/// initialised.
LSTATUS RegSetKeySecurity(HKEY key, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR sd);

namespace plat {

/// Where the hive files live: the directory set by set_registry_directory,
/// else "$XDG_CONFIG_HOME/zelvo/registry", else "$HOME/.config/zelvo/registry"
/// (the variables are read at every call). It is created, mode 0700, at the
/// first change.
std::string registry_directory();
/// Moves the registry for this process ("" returns to the default).
void set_registry_directory(const std::string& directory);
/// Where the volatile keys of that registry live: "registry-<hash of
/// registry_directory()>" in the runtime directory ("$XDG_RUNTIME_DIR/zelvo",
/// else "/tmp/zelvo-<uid>"); made mode 0700 at the first volatile key, and
/// refused (ERROR_REGISTRY_IO_FAILED) when another user owns it or may
/// enter it.
std::string volatile_registry_directory();

}  // namespace plat
