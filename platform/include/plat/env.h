// The process environment in A (UTF-8) and W (UTF-16) forms.
#pragma once

#include "plat/types.h"

/// Copies the value with its terminator and returns its length; when size is
/// too small returns the size needed (terminator included) and leaves the
/// buffer untouched. 0 with ERROR_ENVVAR_NOT_FOUND when unset; an empty value
/// returns 0 with ERROR_SUCCESS. Names are case-sensitive, unlike Windows.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
/// As the A form in UTF-16 units; bytes that are not UTF-8 read as U+FFFD.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
/// Sets the variable, or removes it when value is null. FALSE with
/// ERROR_INVALID_PARAMETER for an empty name or one holding '='.
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);
/// As the A form; names and values are stored as UTF-8.
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);

namespace plat {

/// The longest "NAME=value" text, its terminating zero included, that one
/// variable may have for a child to be started with it (32 pages on Linux).
size_t environment_string_limit();

/// The C library's own storage of a variable's value, or null when it is
/// unset (or the name is null, empty or holds '='). The text stays as it is
/// until the variable is set again: the C library never frees a value.
const char* environment_storage(const char* name);

}  // namespace plat
