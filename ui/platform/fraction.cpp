// Fraction text of numeric input fields.
#include "uiplatform/fraction.h"

#include <climits>
#include <string>

#include "coreservices/zelfunc.h"
#include "intl/utf8.h"
#include "rtlcore/memmgr.h"
#include "uikernel/uimsg.h"

namespace {

const char kWho[] = "_ui_wstrtofraction";

int refuse(const char* format) {
  _ui_msg_error(UI_MSG_APPLICATION, format, kWho);
  return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The run of digits at *p as a number; false when it is empty or beyond
// the int range.
bool read_number(const char*& p, long long sign, int* value) {
  const char* start = p;
  long long v = 0;
  bool fits = true;
  while (is_digit(*p)) {
    v = v * 10 + (*p - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) fits = false;
    ++p;
  }
  if (p == start || !fits) return false;
  v *= sign;
  if (v > INT_MAX || v < INT_MIN) return false;
  *value = static_cast<int>(v);
  return true;
}

void skip_blanks(const char*& p) {
  while (*p == ' ') ++p;
}

}  // namespace

int _ui_wstrtofraction(const WCHAR* text, ui_fraction_t* out) {
  ui_fraction_t value{0, 0, 1};
  if (out != nullptr) *out = value;
  if (text == nullptr || text[0] == 0) return refuse("%s - Empty string");
  char* narrow = btk_wide_to_native_dup(text);
  std::string s = narrow != nullptr ? narrow : "";
  freemem(narrow);
  for (char& c : s)
    if (c == '\t') c = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (s.empty()) return refuse("%s - String of spaces");
  const char* p = s.c_str();
  skip_blanks(p);
  if (*p == '/') return refuse("%s: String begins with \"/\"");
  long long sign = 1;
  if (*p == '-' || *p == '+') {
    if (*p == '-') sign = -1;
    ++p;
    skip_blanks(p);
  }
  // A sign alone is no number, nor is a number beyond the int range.
  int first = 0;
  const bool first_ok = read_number(p, sign, &first);
  if (*p == 0) {
    if (!first_ok) return refuse("%s: Bad format(1)");
    value.whole = first;
    if (out != nullptr) *out = value;
    return 0;
  }
  if ((*p != ' ' && *p != '/') || !first_ok) return refuse("%s: Bad format(1)");
  skip_blanks(p);
  bool slash = false;
  if (*p == '/') {
    slash = true;
    ++p;
    skip_blanks(p);
  }
  if (*p == 0) return refuse(slash ? "%s: Bad format(2)" : "%s: Bad parse (2)");
  int numerator = first;
  if (!slash) {
    value.whole = first;
    const char* start = p;
    while (is_digit(*p)) ++p;
    if (p == start || (*p != ' ' && *p != '/')) return refuse("%s: Bad format(3)");
    const char* q = start;
    if (!read_number(q, 1, &numerator)) return refuse("%s: Bad format(1)");
    skip_blanks(p);
    if (*p == '/') {
      ++p;
      skip_blanks(p);
    }
    if (*p == 0) return refuse("%s: Bad format(4)");
  }
  const char* start = p;
  while (is_digit(*p)) ++p;
  if (p == start || *p != 0) return refuse("%s: Trailing text");
  int denominator = 0;
  p = start;
  if (!read_number(p, 1, &denominator)) return refuse("%s: Bad format(1)");
  if (denominator == 0) return refuse("%s: Cannot have a denominator with a value of 0");
  value.numerator = numerator;
  value.denominator = denominator;
  if (out != nullptr) *out = value;
  return 0;
}

int _ui_is_fraction(const WCHAR* text) {
  ui_fraction_t value{};
  return _ui_wstrtofraction(text, &value) == 0 ? 1 : 0;
}

int _ui_parse_number(const WCHAR* text) {
  using parse_fn = int (*)(const WCHAR*, double*);
  static parse_fn parse = nullptr;
  if (parse == nullptr) {
    if (zel_is_bound("parse_lf") == 0) return 0;
    parse = reinterpret_cast<parse_fn>(zel_call("parse_lf"));
  }
  double number = 0;
  return parse(text, &number) == 0 ? 1 : 0;
}
