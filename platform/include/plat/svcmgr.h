// The Windows service control manager, which Linux does not have.
#pragma once

#include "plat/types.h"

using SC_HANDLE = void*;
constexpr DWORD SC_MANAGER_CONNECT = 0x0001;
constexpr DWORD SERVICE_QUERY_STATUS = 0x0004;

/// Null with ERROR_CALL_NOT_IMPLEMENTED: there is no service manager to open.
SC_HANDLE OpenSCManagerW(LPCWSTR machine, LPCWSTR database, DWORD access);
SC_HANDLE OpenSCManagerA(LPCSTR machine, LPCSTR database, DWORD access);
/// Null with ERROR_CALL_NOT_IMPLEMENTED (no manager handle can exist).
SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR service, DWORD access);
SC_HANDLE OpenServiceA(SC_HANDLE manager, LPCSTR service, DWORD access);
