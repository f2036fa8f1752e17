// EzTranslate: message texts for the launcher's dialogs and boxes.
#include <cassert>
#include <cstdarg>

#include "baselib/btkstring.h"
#include "coreservices/msg.h"
#include "ezutil.h"

namespace {

constexpr int kBufferChars = 1024;  // 2,048 bytes

}  // namespace

const char16_t* EzTranslate(int id, const char* default_text, ...) {
  assert(default_text != nullptr);
  // Each thread keeps its own result and formatting buffer until its next
  // call; both are released when the thread ends.
  thread_local btkWString result;
  thread_local WCHAR buffer[kBufferChars];
  va_list args;
  va_start(args, default_text);
  const WCHAR* text = msg_get_formatted_va(buffer, kBufferChars, &id, args);
  va_end(args);
  if (text != nullptr) {
    btkWString translated(text);
    const int length = translated.Length();
    if (length > 0 && translated.Text()[length - 1] == u'\r') translated = btkWString(text, length - 1);
    result = translated;
  } else {
    result = btkWString(btkString(default_text != nullptr ? default_text : ""));
  }
  return result.Text();
}
