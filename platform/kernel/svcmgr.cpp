// No service control manager: every open fails as on a system without one.
#include "plat/svcmgr.h"

#include "plat/error.h"

SC_HANDLE OpenSCManagerW(LPCWSTR, LPCWSTR, DWORD) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return nullptr;
}

SC_HANDLE OpenSCManagerA(LPCSTR, LPCSTR, DWORD) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return nullptr;
}

SC_HANDLE OpenServiceW(SC_HANDLE, LPCWSTR, DWORD) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return nullptr;
}

SC_HANDLE OpenServiceA(SC_HANDLE, LPCSTR, DWORD) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return nullptr;
}
