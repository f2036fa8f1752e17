// The narrow account lookups: the wide ones, with their texts in UTF-8 and
// their sizes in bytes.
#include <string>

#include "plat/error.h"
#include "plat/owner.h"
#include "plat/text.h"

namespace {

constexpr DWORD kUnits = 512;

// Delivers text by the sizes rule of the lookups: false (and the size
// needed) when it does not fit.
bool deliver(const std::string& text, LPSTR buffer, LPDWORD length) {
  const DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (buffer == nullptr || *length < needed) {
    *length = needed;
    return false;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  *length = needed - 1;
  return true;
}

}  // namespace

BOOL LookupAccountSidA(LPCSTR system, PSID sid, LPSTR name, LPDWORD name_length, LPSTR domain, LPDWORD domain_length,
                       PSID_NAME_USE use) {
  if (name_length == nullptr || domain_length == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string wide_system = plat::to_utf16(system != nullptr ? system : "");
  WCHAR wide_name[kUnits], wide_domain[kUnits];
  DWORD n = kUnits, d = kUnits;
  if (!LookupAccountSidW(system != nullptr ? wide_system.c_str() : nullptr, sid, wide_name, &n, wide_domain, &d, use))
    return FALSE;
  const std::string name_text = plat::to_utf8(wide_name), domain_text = plat::to_utf8(wide_domain);
  // Either too small: both sizes needed are told, nothing is copied.
  if (name == nullptr || domain == nullptr || *name_length < name_text.size() + 1 ||
      *domain_length < domain_text.size() + 1) {
    *name_length = static_cast<DWORD>(name_text.size() + 1);
    *domain_length = static_cast<DWORD>(domain_text.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  deliver(name_text, name, name_length);
  deliver(domain_text, domain, domain_length);
  return TRUE;
}

BOOL LookupAccountNameA(LPCSTR system, LPCSTR account, PSID sid, LPDWORD sid_size, LPSTR domain,
                        LPDWORD domain_length, PSID_NAME_USE use) {
  if (account == nullptr || domain_length == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string wide_system = plat::to_utf16(system != nullptr ? system : "");
  const std::u16string wide_account = plat::to_utf16(account);
  WCHAR wide_domain[kUnits];
  DWORD d = kUnits;
  if (!LookupAccountNameW(system != nullptr ? wide_system.c_str() : nullptr, wide_account.c_str(), sid, sid_size,
                          wide_domain, &d, use))
    return FALSE;
  if (!deliver(plat::to_utf8(wide_domain), domain, domain_length)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  return TRUE;
}
