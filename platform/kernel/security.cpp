// Security descriptors in their absolute form; nothing here checks access.
#include "plat/security.h"

#include "plat/error.h"

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR sd, DWORD revision) {
  if (sd == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  *static_cast<SECURITY_DESCRIPTOR*>(sd) = SECURITY_DESCRIPTOR{static_cast<BYTE>(revision), 0, 0, nullptr,
                                                               nullptr, nullptr, nullptr};
  return TRUE;
}

BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR sd, BOOL present, PACL dacl, BOOL defaulted) {
  auto* d = static_cast<SECURITY_DESCRIPTOR*>(sd);
  if (d == nullptr || d->Revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  d->Control = static_cast<SECURITY_DESCRIPTOR_CONTROL>(d->Control & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
  d->Dacl = nullptr;
  if (present) {
    d->Control |= SE_DACL_PRESENT;
    if (defaulted) d->Control |= SE_DACL_DEFAULTED;
    d->Dacl = dacl;
  }
  return TRUE;
}
