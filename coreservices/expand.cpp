// Environment and trail variable expansion.
#include <cstring>

#include "coreservices/containers.h"
#include "coreservices/expand.h"
#include "rtlcore/wrappers.h"
#include "rtlcore/xar.h"

namespace {

constexpr size_t kResultMax = 2048;  // wide characters, terminator included
constexpr size_t kNameMax = 259;
constexpr size_t kValueMax = 259;

bool name_char(WCHAR c) { return c == u'_' || (c != 0 && btk_iswalnum(c) != 0); }

// The trail variables, sorted by name. No operation adds any.
struct TrailVariable {
  WCHAR name[31];
  WCHAR value[251];
};
TrailVariable* g_trail_variables = nullptr;

int compare_trail_name(const void* wanted, const void* element) {
  const WCHAR* a = static_cast<const WCHAR*>(wanted);
  const WCHAR* b = static_cast<const TrailVariable*>(element)->name;
  for (;; ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) return 0;
  }
}

}  // namespace

WCHAR* zel_expand_env_vars(WCHAR* text, size_t size) {
  if (text == nullptr || text[0] == 0) return nullptr;
  const size_t limit = size < kResultMax ? size : kResultMax;
  WCHAR result[kResultMax];
  size_t n = 0;
  // Appends when the result still fits the limit with its terminator.
  auto append = [&](const WCHAR* s, size_t length) {
    if (n + length + 1 > limit) return false;
    std::memcpy(result + n, s, length * sizeof(WCHAR));
    n += length;
    return true;
  };

  const WCHAR* p = text;
  for (;;) {
    const WCHAR* dollar = p;
    while (*dollar != 0 && *dollar != u'$') ++dollar;
    if (!append(p, static_cast<size_t>(dollar - p))) return nullptr;
    if (*dollar == 0) break;
    const WCHAR* name = dollar + 1;
    size_t length = 0;
    while (length < kNameMax && name_char(name[length])) ++length;
    p = name + length;
    if (length == 0) continue;  // a '$' without a name stands for nothing

    WCHAR wide_name[kNameMax + 1];
    std::memcpy(wide_name, name, length * sizeof(WCHAR));
    wide_name[length] = 0;
    char native_name[4 * kNameMax + 1];
    size_t converted = btk_wcstombs_entry(native_name, wide_name, sizeof native_name - 1);
    if (converted == static_cast<size_t>(-1)) continue;
    native_name[converted] = '\0';
    const char* value = btk_getenv(native_name);
    if (value == nullptr) continue;
    WCHAR wide_value[kValueMax + 1];
    size_t value_length = btk_mbstowcs_entry(wide_value, value, kValueMax);
    if (value_length == static_cast<size_t>(-1)) continue;
    if (!append(wide_value, value_length)) return nullptr;
  }
  result[n] = 0;
  std::memcpy(text, result, (n + 1) * sizeof(WCHAR));
  return text;
}

void trl_substitute_variables(WCHAR* line, int) {
  if (line == nullptr) return;
  int count = xar_count(&g_trail_variables);
  for (WCHAR* p = line; *p != 0; ++p) {
    if (p[0] != u'$' || p[1] != u'{') continue;
    WCHAR* close = p + 2;
    while (*close != 0 && *close != u'}') ++close;
    if (*close == 0) break;
    WCHAR name[31];
    size_t length = static_cast<size_t>(close - (p + 2));
    // Names that cannot be in the table stay as written.
    if (length < 31) {
      std::memcpy(name, p + 2, length * sizeof(WCHAR));
      name[length] = 0;
      int at = 0;
      // A known name would be replaced here; the table is always empty.
      bin_search(count, compare_trail_name, name, g_trail_variables, sizeof(TrailVariable), &at);
    }
    p = close;
  }
}
