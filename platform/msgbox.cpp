// Message boxes as two lines on standard error.
#include "plat/msgbox.h"

#include <string>

#include "plat/error.h"
#include "plat/signals.h"
#include "plat/text.h"

namespace {

// Caption and text go out in one call, so the pair is handed over whole. The 0 returned is
// MessageBox's failure value, not a button.
int show(const std::string& text, const std::string& caption) {
  const std::string lines = caption + "\n" + text + "\n";
  plat::write_error_output(lines.data(), lines.size());
  // Set after the write, so that this is the error the caller finds.
  SetLastError(ERROR_NOT_SUPPORTED);
  return 0;
}

}  // namespace

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
  return show(text != nullptr ? plat::to_utf8(text) : std::string(),
              caption != nullptr ? plat::to_utf8(caption) : std::string("Error"));
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
  return show(text != nullptr ? text : "", caption != nullptr ? caption : "Error");
}
