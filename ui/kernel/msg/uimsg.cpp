// Toolkit messages: one writer behind the error, information and debug
// calls, its settings from the options, the error latch and the stops.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "coreservices/dbg.h"
#include "coreservices/runmode.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/stdio_ops.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uimsg_internal.h"

namespace {

constexpr unsigned kMaskInfo = 1;
constexpr unsigned kMaskError = 2;
constexpr unsigned kMaskDebug = ~0xFu;  // every bit from value 16 up
constexpr unsigned kMaskDefault = kMaskInfo | kMaskError;
constexpr int kMaxItem = 40;
constexpr int kMaxStopWords = 256;

struct MsgSettings {
  bool initialised = false;
  unsigned mask = kMaskDefault;
  int level = UI_MSG_USER;
  bool stop = false;
  int fatal = UI_MSG_USER;
  bool complete = true;
  bool words_read = false;
  char* words[kMaxStopWords] = {};
  int word_count = 0;
  const char* working[kMaxStopWords] = {};
  int working_count = 0;
};

MsgSettings g_msg;
int g_latch = 0;

bool msg_same_text(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char x = static_cast<unsigned char>(*a);
    const unsigned char y = static_cast<unsigned char>(*b);
    const unsigned char lx = x >= 'a' && x <= 'z' ? x - 32 : x;
    const unsigned char ly = y >= 'a' && y <= 'z' ? y - 32 : y;
    if (lx != ly) return false;
    if (x == 0) return true;
  }
}

void msg_free_words() {
  for (int i = 0; i < g_msg.word_count; ++i) freemem_clear(&g_msg.words[i]);
  g_msg.word_count = 0;
  g_msg.working_count = 0;
}

// A newly allocated text of the format and its arguments.
char* msg_format(const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  const int length = btk_vsnprintf(nullptr, 0, format, again);
  va_end(again);
  if (length < 0) return nullptr;
  auto* text = static_cast<char*>(getmem(static_cast<size_t>(length) + 1));
  btk_vsnprintf(text, static_cast<size_t>(length) + 1, format, args);
  return text;
}

bool msg_is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// ---- Settings ---------------------------------------------------------------

unsigned _ui_msg_print_mask() { return g_msg.mask; }

unsigned _ui_msg_type_bits(const char* item) {
  const size_t length = std::strlen(item);
  if (length > static_cast<size_t>(kMaxItem)) {
    _ui_msg_error(UI_MSG_USER, "Environment item <%s> too long (max=%d)", item, kMaxItem);
    return 0;
  }
  if (msg_same_text(item, "INFO")) return kMaskInfo;
  if (msg_same_text(item, "ERROR")) return kMaskError;
  if (msg_same_text(item, "DEBUG")) return kMaskDebug;
  if (msg_same_text(item, "ALL")) return ~0u;
  _ui_msg_error(UI_MSG_USER, "Unknown option <%s> in environment variable", item);
  return 0;
}

void _ui_msg_read_type_option() {
  const char* value = _ui_getenv_hidden(UI_MSG_TYPES_OPTION);
  if (value == nullptr) return;
  unsigned mask = kMaskDefault;
  const char* p = value;
  if (*p == '(') ++p;
  while (true) {
    const char* end = std::strchr(p, ',');
    const size_t length = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
    auto* item = static_cast<char*>(getmem(length + 1));
    std::memcpy(item, p, length);
    char* first = item;
    while (msg_is_blank(*first)) ++first;
    size_t n = std::strlen(first);
    if (n > 0 && first[n - 1] == ')') first[--n] = '\0';
    while (n > 0 && msg_is_blank(first[n - 1])) first[--n] = '\0';
    if (*first == '~') {
      mask &= ~_ui_msg_type_bits(first + 1);
    } else {
      mask |= _ui_msg_type_bits(first);
    }
    freemem(item);
    if (end == nullptr) break;
    p = end + 1;
  }
  g_msg.mask = mask;
}

int _ui_msg_audience_of(const char* text) {
  if (text == nullptr) return UI_MSG_USER;
  if (msg_same_text(text, "APPLICATION")) return UI_MSG_APPLICATION;
  if (msg_same_text(text, "HOOKWORM")) return UI_MSG_INTERNAL;
  if (msg_same_text(text, "COMMAND")) return UI_MSG_COMMAND;
  if (msg_same_text(text, "USER")) return UI_MSG_USER;
  _ui_msg_error(UI_MSG_USER, "Unknown value '%s' in audience environment variable\n", text);
  return UI_MSG_USER;
}

void _ui_msg_read_stop_option() {
  g_msg.fatal = UI_MSG_USER;
  const char* value = _ui_getenv_hidden(UI_MSG_STOP_OPTION);
  if (value == nullptr) {
    g_msg.stop = false;
  } else if (msg_same_text(value, "TRUE") || msg_same_text(value, "ON") ||
             msg_same_text(value, "YES")) {
    g_msg.stop = true;
  } else if (msg_same_text(value, "FALSE") || msg_same_text(value, "OFF") ||
             msg_same_text(value, "NO")) {
    g_msg.stop = false;
  } else {
    g_msg.stop = false;
    g_msg.fatal = _ui_msg_audience_of(value);
  }
}

int _ui_msg_stop_words(const char* const** words) {
  if (!g_msg.words_read) {
    g_msg.words_read = true;
    const char* value = _ui_getenv_hidden(UI_MSG_STOP_WORDS_OPTION);
    const char* p = value != nullptr ? value : "";
    while (*p != '\0') {
      while (msg_is_blank(*p)) ++p;
      if (*p == '\0') break;
      const char* start = p;
      while (*p != '\0' && !msg_is_blank(*p)) ++p;
      if (g_msg.word_count == kMaxStopWords) {  // too many: no list at all
        msg_free_words();
        break;
      }
      const size_t length = static_cast<size_t>(p - start);
      auto* word = static_cast<char*>(getmem(length + 1));
      std::memcpy(word, start, length);
      g_msg.words[g_msg.word_count++] = word;
    }
  }
  if (words != nullptr) *words = g_msg.words;
  return g_msg.word_count;
}

void _ui_msg_init() {
  msg_free_words();
  g_msg = MsgSettings{};
  // Errors raised while the options are read must not come back here.
  g_msg.initialised = true;
  _ui_msg_read_type_option();
  g_msg.level = _ui_msg_audience_of(_ui_getenv_hidden(UI_MSG_AUDIENCE_OPTION));
  _ui_msg_read_stop_option();
}

int _ui_msg_get_audience() { return g_msg.level; }

void _ui_msg_clear_error() { g_latch = 0; }

const char* _ui_msg_audience_name(int flags) {
  switch (flags & ~(UI_MSG_SEVERE | UI_MSG_CONTINUED)) {
    case UI_MSG_USER: return "USER";
    case UI_MSG_APPLICATION: return "APPLICATION";
    case UI_MSG_INTERNAL: return "UI-INTERNAL";
    case UI_MSG_COMMAND: return "COMMAND";
    default: return "";
  }
}

const char* _ui_msg_type_name(int type) {
  switch (type) {
    case UI_MSG_TYPE_INFO: return "INFO";
    case UI_MSG_TYPE_ERROR: return "ERROR";
    case UI_MSG_TYPE_DEBUG: return "DEBUG";
    case UI_MSG_TYPE_MESSAGE: return "MESSAGE";
    case UI_MSG_TYPE_COMMAND: return "COMMAND";
    default: return "UNKNOWN";
  }
}

// ---- The writer -------------------------------------------------------------

void _ui_msg_output(int flags, int type, const char* format, va_list args) {
  if (g_msg.level == UI_MSG_USER) {
    const bool passes = type == UI_MSG_TYPE_ERROR && (flags & ~UI_MSG_CONTINUED) != UI_MSG_INTERNAL &&
                        !run_mode_is_none() && !run_mode_is_regression();
    if (!passes) return;
  }
  const int words = _ui_msg_stop_words(nullptr);
  if (g_msg.complete) {
    for (int i = 0; i < words; ++i) g_msg.working[i] = g_msg.words[i];
    g_msg.working_count = words;
  }
  if (format == nullptr) {
    g_msg.complete = true;
  } else {
    char* text = msg_format(format, args);
    const char* shown = text != nullptr ? text : "";
    for (int i = g_msg.working_count - 1; i >= 0; --i) {
      if (std::strstr(shown, g_msg.working[i]) != nullptr) {
        g_msg.working[i] = g_msg.working[--g_msg.working_count];
      }
    }
    FILE* err = btk_stderr();
    stdio_redirect_fprintf(err, "%s%s-%s-%s, ", "%", "UIMSG", _ui_msg_audience_name(flags),
                           _ui_msg_type_name(type));
    stdio_redirect_fprintf(err, "%s", shown);
    const size_t length = std::strlen(format);
    if (length == 0 || format[length - 1] != '\n') stdio_redirect_fprintf(err, "\n");
    freemem(text);
    g_msg.complete = (flags & UI_MSG_CONTINUED) == 0;
  }
  if (g_msg.complete && words > 0 && g_msg.working_count == 0) {
    dbg_breakpoint_stack("UI message stop words seen");
  }
}

int _ui_msg_verror(int flags, const char* format, va_list args) {
  if (!g_msg.initialised) _ui_msg_init();
  _ui_msg_output(flags, UI_MSG_TYPE_ERROR, format, args);
  if ((flags & UI_MSG_APPLICATION) != 0) g_latch = 1;
  if (g_msg.stop && (g_msg.level == UI_MSG_INTERNAL ||
                     (g_msg.level == UI_MSG_APPLICATION && g_latch != 0 &&
                      (flags & UI_MSG_SEVERE) != 0))) {
    // Nothing may run on after this error; the message is out already.
    btk_fflush(nullptr);
    std::abort();
  }
  if (g_msg.fatal == UI_MSG_INTERNAL || (g_msg.fatal == UI_MSG_APPLICATION && g_latch != 0)) {
    return dbg_err_crash("UI", "Fatal error encountered");
  }
  return g_latch;
}

int _ui_msg_error(int flags, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = _ui_msg_verror(flags, format, args);
  va_end(args);
  return result;
}

void _ui_msg_vinfo(int flags, const char* format, va_list args) {
  if (!g_msg.initialised) _ui_msg_init();
  const int m = flags & ~UI_MSG_CONTINUED;
  const bool passes = g_msg.level == UI_MSG_COMMAND ? m == UI_MSG_COMMAND : m <= g_msg.level;
  if (!passes || (g_msg.mask & kMaskInfo) == 0) return;
  _ui_msg_output(flags, UI_MSG_TYPE_INFO, format, args);
}

void _ui_msg_info(int flags, const char* format, ...) {
  va_list args;
  va_start(args, format);
  _ui_msg_vinfo(flags, format, args);
  va_end(args);
}

void _ui_msg_debug(int category, const char* format, ...) {
  if (!g_msg.initialised) _ui_msg_init();
  if ((g_msg.mask & static_cast<unsigned>(category)) == 0) return;
  va_list args;
  va_start(args, format);
  _ui_msg_output(UI_MSG_INTERNAL, UI_MSG_TYPE_DEBUG, format, args);
  va_end(args);
}
