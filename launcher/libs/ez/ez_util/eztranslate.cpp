// EzTranslate: message texts for the launcher's dialogs and boxes.
#include <cassert>

#include "baselib/btkstring.h"
#include "ezutil.h"

const char16_t* EzTranslate(int id, const char* default_text, ...) {
  assert(default_text != nullptr);
  (void)id;
  // Each thread keeps its own result until its next call; it is released
  // when the thread ends.
  thread_local btkWString result;
  // The message catalogs (msg_get_formatted) are not part of the core
  // services yet, so no identifier is held there and every message is its
  // default text; the lookup, with its per-thread formatting buffer and the
  // trailing carriage return dropped, comes with them.
  result = btkWString(btkString(default_text != nullptr ? default_text : ""));
  return result.Text();
}
