// The conversion check of translations in source catalogs: a translator's
// "%s" or "% " would make the formatter fail at run time, so it is found and
// shown with a caret when the catalog loads.
#include <cstdio>
#include <string>

#include "coreservices/dbg.h"
#include "msg_internal.h"
#include "plat/crtfile.h"
#include "rtlcore/print.h"
#include "rtlcore/stdio_ops.h"
#include "rtlcore/wrappers.h"

namespace {

// The add lambda drops findings once the array is full, so the count returned, and the carets
// shown, stop at 50 for one text.
constexpr int kMaxErrors = 50;

// Indexed by Error::kind. The calls to add pass the row number as a literal, so a new text goes at
// the end or the calls change with it.
const char* const kErrorTexts[] = {
    "Use '%%' to display a '%'",
    "Missing argument index in format",
    "Missing precision specifier in format",
    "Missing ')' in format width/precision specifier",
    "Empty format width/precision specifier",
    "Missing conversion character",
    "Illegal conversion character",
    "Message color spec should start message",
    "Format is not Zelvo compliant",
};

struct Error {
  int kind;
  int position;  // in bytes, from 1
};

bool white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// One pass over the text collects the findings, and the report is written after it. Reading
// text[i] after a step, or text[i + 1], relies on the terminator, which none of the tests below
// steps over.
int msg_check_translation(const char* file, int line, const char* text, bool strict) {
  Error errors[kMaxErrors];
  int count = 0;
  auto add = [&](int kind, size_t index) {
    if (count < kMaxErrors) errors[count++] = {kind, static_cast<int>(index) + 1};
  };
  const size_t n = std::char_traits<char>::length(text);
  size_t i = 0;
  while (i < n) {
    if (text[i] != '%') {
      ++i;
      continue;
    }
    const size_t percent = i;
    ++i;
    if (text[i] == '%') {
      ++i;
      continue;
    }
    // The index stays on the white character, and the main loop takes it up as plain text.
    if (white(text[i])) {
      add(0, i);
      continue;
    }
    // "%Q" takes no argument digit and is accepted at offset 0 alone.
    if (text[i] == 'Q') {
      if (percent != 0) add(7, i);
      ++i;
      continue;
    }
    bool compliant = true;
    size_t digits = 0;
    while (digit(text[i])) {
      ++i;
      ++digits;
    }
    if (digits == 0) add(1, i);
    // msg_fmt reads a single argument digit. In "%12s" it would take 1 as the argument and meet
    // '2' as the conversion letter.
    if (digits > 1) compliant = false;
    if (text[i] == '(') {
      const size_t open = i;
      ++i;
      while (text[i] == ' ') ++i;
      if (text[i] == '-' || text[i] == '+') ++i;
      while (digit(text[i])) ++i;
      if (text[i] == '.') {
        ++i;
        if (!digit(text[i])) add(2, i);
        while (digit(text[i])) ++i;
      }
      while (text[i] == ' ') ++i;
      if (text[i] != ')') {
        add(3, i);
      } else {
        // Nothing at all stood between the parentheses. "( )" passes, since the blank has moved
        // the index.
        if (i == open + 1) add(4, i);
        ++i;
      }
    } else if (text[i] == '.') {
      compliant = false;
      ++i;
      while (digit(text[i])) ++i;
    }
    const char c = text[i];
    // The index does not move here: a blank is read again as text, and at the terminator the index
    // equals n, which ends the loop.
    if (c == ' ' || c == '\0') {
      add(5, i);
    } else if (std::string_view("fdswegpSWN").find(c) != std::string_view::npos) {
      // msg_fmt takes 'w' alone as the conversion, so the 's' of "%0ws" would appear in the
      // result.
      if (c == 'w' && text[i + 1] == 's') compliant = false;
      ++i;
    } else {
      add(6, i);
      ++i;
    }
    if (strict && !compliant) add(8, percent);
  }
  if (count == 0) return 0;

  char prefix[MSG_STR_LEN + 32];
  // The length of the prefix places the caret. With "   a.txt(12):" it is 13; in "50% off" the
  // blank after '%' has position 4, so the caret is printed in column 17, below that blank.
  const int prefix_len = btk_snprintf(prefix, sizeof prefix, "   %s(%-d):", file, line);
  FILE* out = plat::append_state_file("msgerror.txt");
  FILE* dest = out != nullptr ? out : btk_stdout();
  btk_fprintf(dest, "\n**** %s Compile Errors ****\n", file);
  if (out != nullptr) stdio_redirect_printf("\n**** %s Compile Errors ****\n", file);
  for (int e = 0; e < count; ++e)
    btk_fprintf(dest, "%s\n%s%s\n%*c\n", kErrorTexts[errors[e].kind], prefix, text,
                prefix_len + errors[e].position, '^');
  if (out != nullptr) btk_fclose(out);
  return count;
}
