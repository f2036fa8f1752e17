// Names between native and wide text for the wide system-call wrappers.
//
// Names of files, programs and arguments are bytes, not always UTF-8: a
// file named in Latin-1 is as much a file as any other. The wrappers convert
// a name as all native text is converted, and where that fails they keep
// each byte that is not UTF-8 as the lone surrogate U+DC00 + byte, which the
// platform's wide calls take back as that byte (plat::name_to_utf16).
#include <cstring>
#include <string>

#include "plat/text.h"
#include "widecalls_common.h"

namespace widecalls {

WCHAR* name_to_wide_dup(const char* s) {
  if (s == nullptr) return nullptr;
  if (WCHAR* w = btk_native_to_wide_dup(s)) return w;
  if (errno != EILSEQ) return nullptr;
  const std::u16string wide = plat::name_to_utf16(s);
  auto* out = static_cast<WCHAR*>(getmem_null((wide.size() + 1) * sizeof(WCHAR)));
  if (out == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return out;
}

int name_to_native_alloc(char** out, int* len, const WCHAR* wide, int wide_len) {
  *out = nullptr;
  const int st = btk_wide_to_utf8_alloc(out, len, wide, wide_len);
  if (st != BTK_E_INVALID_CHAR_SEQUENCE) return st;
  freemem(*out);
  *out = nullptr;
  const size_t n = wide_len < 0 ? plat::wide_length(wide) : static_cast<size_t>(wide_len);
  std::string bytes;
  if (!plat::name_to_bytes(std::u16string_view(wide, n), bytes)) return BTK_E_INVALID_CHAR_SEQUENCE;
  *out = static_cast<char*>(getmem_null(bytes.size() + 1));
  if (*out == nullptr) return BTK_E_NO_MEMORY;
  std::memcpy(*out, bytes.c_str(), bytes.size() + 1);
  if (len != nullptr) *len = static_cast<int>(bytes.size());
  return BTK_E_OK;
}

}  // namespace widecalls
