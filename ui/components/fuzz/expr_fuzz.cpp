// Any text given to the numeric fields' evaluator and plain-number tests:
// the outcome is one of the three, a result is finite, the entry points
// agree with each other, and an integer text is a real text too.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "uicomponents/expr.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Bytes are characters; 0xF0 and above take the next two bytes as one
// 16-bit character, so that letters of any script come in too.
std::u16string decode(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i < size; ++i) {
    char16_t c = data[i];
    if (data[i] >= 0xF0 && i + 2 < size) {
      c = static_cast<char16_t>(data[i + 1] << 8 | data[i + 2]);
      i += 2;
    }
    if (c == 0) break;
    text += c;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = decode(data, size);
  double value = 0.0;
  const int outcome = ui_expr_run(text.c_str(), &value);
  check(outcome == UI_EXPR_OK || outcome == UI_EXPR_SYNTAX || outcome == UI_EXPR_UNDEFINED);
  if (outcome == UI_EXPR_OK) check(std::isfinite(value));

  double again = -1.0;
  const int evaluated = _ui_expr_evaluate(text.c_str(), &again);
  check(evaluated == (outcome == UI_EXPR_OK ? 1 : 0));
  check(evaluated ? again == value : again == -1.0);
  check(_ui_expr_check(text.c_str()) == evaluated);

  const int integer = _ui_expr_is_integer(text.c_str());
  const int real = _ui_expr_is_real(text.c_str());
  check(integer == 0 || integer == 1);
  check(real == 0 || real == 1);
  if (integer) check(real == 1);
  return 0;
}
