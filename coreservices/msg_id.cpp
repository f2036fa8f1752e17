// Lookup by message identifier into a per-thread buffer, the formatter of
// positional templates ("%1s of %0d") and the one-call formatted lookup.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "coreservices/dbg.h"
#include "coreservices/msg.h"
#include "coreservices/runmode.h"
#include "coreservices/textorigin.h"
#include "intl/conv.h"
#include "intl/lang.h"
#include "msg_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/wrappers.h"

namespace {

// Longest text one conversion gives.
constexpr int kConvChars = 1039;

// Size given to the running msg_get_formatted, or -1 outside it. msg_translate here and decorate
// in the key table use it to limit pseudo-translated text.
int g_current_buffer_size = -1;

// The calling thread's result buffer, released when the thread ends.
struct ThreadBuffer {
  WCHAR* text = nullptr;
  ~ThreadBuffer() { freemem(text); }
};
thread_local ThreadBuffer t_result;

// Allocated at the thread's first use and then reused, so a text obtained from msg_translate lasts
// until the same thread calls msg_translate again.
WCHAR* thread_buffer() {
  if (t_result.text == nullptr) {
    t_result.text = static_cast<WCHAR*>(getmem(sizeof(WCHAR) * MSG_RESULT_CHARS));
    t_result.text[0] = 0;
  }
  return t_result.text;
}


// Converts native text to wide, cutting at whole characters when it does
// not fit.
void native_to_wide_cut(WCHAR* dest, int capacity, const char* src) {
  // The plain conversion succeeds when everything fits. The second one fills what it can without a
  // terminator and tells how much it used.
  if (btk_native_to_wide_flags(dest, capacity, nullptr, src, -1, 0) == 0) return;
  int used = 0;
  btk_native_to_wide_flags(dest, capacity, &used, src, -1, BTK_CONV_NO_TERMINATOR);
  if (used >= capacity) used = capacity - 1;
  // A high surrogate at the end has lost its partner to the cut, so it goes too. The result never
  // ends in half a pair.
  if (used > 0 && dest[used - 1] >= 0xD800 && dest[used - 1] <= 0xDBFF) --used;
  dest[used < 0 ? 0 : used] = 0;
}

// The buffer must hold MSG_RESULT_CHARS wide characters, as the one from thread_buffer does.
void write_error(WCHAR* buffer, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  btk_vsnprintf(text, sizeof text, format, args);
  va_end(args);
  native_to_wide_cut(buffer, MSG_RESULT_CHARS, text);
}

// ---- the conversion handlers ------------------------------------------------

// Arguments are fetched in order as far as a digit needs them.
struct ArgSlots {
  va_list* list;
  void* slots[10];
  int fetched;
  // Every argument is read as a pointer, so callers pass the address of an int or a double, never
  // its value. For "%1s of %0d" the first call reads slots 0 and 1 and the second finds slot 0
  // already stored. A template with "%2s" alone still consumes three arguments. n is a single
  // digit, which the ten slots cover.
  void* get(int n) {
    while (fetched <= n) slots[fetched++] = va_arg(*list, void*);
    return slots[n];
  }
};

// Letters that printf_conv_spec_proc handles. Any other letter is left to zelvo_conv_spec_proc.
bool in_table(WCHAR c) {
  return c == u'd' || c == u'f' || c == u'e' || c == u'g' || c == u's' || c == u'N';
}

// Compares without regard to case and stops at the first difference, so a template that ends early
// is not read beyond its terminator.
bool name_of_app_at(const WCHAR* p) {
  static const char kWord[] = "nameofapp";
  for (int i = 0; kWord[i] != '\0'; ++i) {
    WCHAR c = p[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c + 32);
    if (c != static_cast<WCHAR>(kWord[i])) return false;
  }
  return true;
}

// Tells whether four decimals would show a value badly. 0.00001234 scales to 0.1234, whose
// fraction lies between the bounds, so it takes an exponent. 20000.5 scales to a whole number and
// does not, nor does 0. Beyond 1e16 the answer is yes without looking at the fraction.
bool uses_exponent(double value) {
  const double a = std::fabs(value);
  if (a > 1e16) return true;
  if (a < 0.0001 || a > 10000.0) {
    double scaled = a * 10000.0;
    double fraction = scaled - std::floor(scaled);
    return fraction > 0.05 && fraction < 0.95;
  }
  return false;
}

// printf-style conversions with an optional "(width.precision)" group; *p
// points after the argument digit and moves past the conversion when handled.
bool printf_conv_spec_proc(const WCHAR** p, ArgSlots* args, int n, WCHAR* out) {
  // Works on a copy of the position. When the function returns false, *p is unchanged and
  // zelvo_conv_spec_proc can try the same place.
  const WCHAR* q = *p;
  std::string width;
  bool group = false;
  if (*q == u'(') {
    const WCHAR* r = q + 1;
    std::string inside;
    // Just flags, digits, one '.' and one 'l' are collected, and these alone are put into the
    // printf format below. Any other character leaves the group without its ')'.
    while (*r == u' ' || *r == u'#' || *r == u'+' || *r == u'-' || *r == u'0')
      inside += static_cast<char>(*r++);
    while (*r >= u'0' && *r <= u'9') inside += static_cast<char>(*r++);
    if (*r == u'.') {
      inside += static_cast<char>(*r++);
      while (*r >= u'0' && *r <= u'9') inside += static_cast<char>(*r++);
    }
    if (*r == u'l') inside += static_cast<char>(*r++);
    // Without the ')' q still points at '(', which is not in the table, so the conversion is
    // refused.
    if (*r == u')') {
      group = true;
      width = inside;
      q = r + 1;
    }
  }
  const WCHAR letter = *q;
  if (!in_table(letter)) return false;
  // "NameOfApp" is a substitution without an argument: no slot is fetched for its digit, and the
  // position moves by the nine letters of the word.
  if (letter == u'N') {
    if (!name_of_app_at(q)) {
      dbg_order_debug_msg("printf_conv_spec_proc", "invalid substitution format %w");
      return false;
    }
    msg_wcopy(out, msg_application_name(), kConvChars);
    *p = q + 9;
    return true;
  }
  // "%0f" with 2.5 becomes "%4.4f" and gives "2.5000". 'g' without a group stays a plain "%g".
  if (!group && (letter == u'f' || letter == u'e')) width = "4.4";
  // 'l' asks for a long; the argument points at an int all the same.
  const bool is_long = width.find('l') != std::string::npos;
  char format[64];
  char text[4 * (kConvChars + 1)];
  void* arg = args->get(n);
  switch (letter) {
    case u'd': {
      // The collected group becomes the printf specification: "%0(5)d" gives "%5d". A null
      // argument prints as 0.
      std::snprintf(format, sizeof format, "%%%sd", width.c_str());
      const int value = arg != nullptr ? *static_cast<const int*>(arg) : 0;
      if (is_long)
        btk_snprintf(text, sizeof text, format, static_cast<long>(value));
      else
        btk_snprintf(text, sizeof text, format, value);
      break;
    }
    case u'f':
    case u'e':
    case u'g': {
      const double value = arg != nullptr ? *static_cast<const double*>(arg) : 0.0;
      char conv = static_cast<char>(letter);
      // A width chosen in the template also fixes the notation, so the switch to an exponent
      // happens only without a group.
      if (letter == u'f' && !group && uses_exponent(value)) conv = 'e';
      std::snprintf(format, sizeof format, "%%%s%c", width.c_str(), conv);
      btk_snprintf(text, sizeof text, format, value);
      break;
    }
    default: {  // 's'
      std::snprintf(format, sizeof format, "%%%ss", width.c_str());
      btk_snprintf(text, sizeof text, format, arg != nullptr ? static_cast<const char*>(arg) : "");
      break;
    }
  }
  native_to_wide_cut(out, kConvChars + 1, text);
  *p = q + 1;
  return true;
}

// Only reports; the caller has already made the cut. The message shows at most the first 50
// characters.
void report_cut(size_t length, size_t limit, const WCHAR* text) {
  if (length <= limit) return;
  WCHAR head[51];
  msg_wcopy(head, text, 50);
  dbg_order_debug_msg("zelvo_conv_spec_proc", "Message truncated by %d char(s):\n  %ws ...",
                      static_cast<int>(length - limit), head);
}

// The system's own conversions: S and W translate their argument when it is
// a catalog key, w copies wide text.
bool zelvo_conv_spec_proc(const WCHAR** p, ArgSlots* args, int n, WCHAR* out) {
  const WCHAR letter = **p;
  if (letter != u'S' && letter != u'W' && letter != u'w') return false;
  void* arg = args->get(n);
  if (letter == u'S') {
    const char* text = arg != nullptr ? static_cast<const char*>(arg) : "";
    // The lookup does not report a missing key, so ordinary text can be passed for 'S' and is used
    // as it stands. A translation comes back in a buffer shared by all lookups, and it is copied
    // before the next one can overwrite it.
    const char* translated = msg_find_by_narrow_key(text);
    if (translated != nullptr) text = translated;
    size_t length = std::strlen(text);
    std::string cut(text, length > kConvChars ? kConvChars : length);
    native_to_wide_cut(out, kConvChars + 1, cut.c_str());
    if (length > kConvChars) report_cut(length, kConvChars, out);
  } else {
    const WCHAR* text = arg != nullptr ? static_cast<const WCHAR*>(arg) : u"";
    if (letter == u'W') {
      // Unlike 'S', this lookup asks for a report when the key is missing. The untranslated text
      // is used then as well.
      const WCHAR* translated = msg_find_by_key(text, nullptr, 1);
      if (translated != nullptr) text = translated;
    }
    const size_t length = msg_wlen(text);
    msg_wcopy(out, text, kConvChars);
    report_cut(length, kConvChars, text);
  }
  *p += 1;
  return true;
}

// Colour codes: a result that begins with "%Q" loses it, and "%Q" and
// "%<digit>q" inside become U+0003 and a digit. Returns the codes made.
int colour_post_process(WCHAR* text) {
  if (text[0] != u'%' || text[1] != u'Q') return 0;
  const WCHAR default_digit = run_mode_is(1010) ? u'3' : u'2';
  int codes = 0;
  WCHAR* out = text;
  for (const WCHAR* in = text + 2; *in != 0;) {
    if (in[0] == u'%' && in[1] == u'Q') {
      *out++ = 0x0003;
      *out++ = default_digit;
      in += 2;
      ++codes;
    } else if (in[0] == u'%' && in[1] >= u'0' && in[1] <= u'9' && (in[2] == u'q' || in[2] == u'Q')) {
      *out++ = 0x0003;
      *out++ = in[1];
      in += 3;
      ++codes;
    } else {
      *out++ = *in++;
    }
  }
  *out = 0;
  return codes;
}

}  // namespace

int msg_current_buffer_size() { return g_current_buffer_size; }

const WCHAR* msg_application_name() { return u""; }

void msg_wcopy(WCHAR* dest, const WCHAR* src, size_t n) {
  size_t i = 0;
  for (; i < n && src[i] != 0; ++i) dest[i] = src[i];
  dest[i] = 0;
}


// Returns 1 with the message in the thread's buffer, or 0 with an error text there. *text is set
// in both cases, so the return value must be tested to tell them apart.
int msg_translate(int id, WCHAR** text) {
  WCHAR* buffer = thread_buffer();
  if (text != nullptr) *text = buffer;
  // Bits 20 to 31 hold the file and bits 0 to 11 the message; the bits between are ignored.
  // 0x00300012 is message 18 of file 3.
  const int file = (id >> 20) & 0xFFF;
  const int index = id & 0xFFF;
  // The file is read before the record's address is taken, because id_files is an extensible array
  // that may move as it grows.
  const bool file_ok = msg_read_ID_file(file) != 0;
  const msg_id_file* record = nullptr;
  if (file_ok) record = &msg_globals().id_files[file];
  const bool found = record != nullptr && record->offsets != nullptr && record->text != nullptr &&
                     index <= record->last && record->offsets[index] >= 0;
  if (found) {
    const char* message = record->text + record->offsets[index];
    if (std::strlen(message) >= MSG_RESULT_CHARS) {
      dbg_err_crash("msg_translate", "message %d of file %d is too long", index, file);
      raise_noncontinuable();
    }
    // A message that cannot be converted becomes an empty text, and the lookup still counts as
    // found.
    if (msg_native_to_wide(buffer, MSG_RESULT_CHARS, message, -1) != 0) buffer[0] = 0;
    if (run_mode_is(744)) {
      int limit = MSG_RESULT_CHARS;
      if (g_current_buffer_size >= 0 && g_current_buffer_size < limit) limit = g_current_buffer_size;
      msg_pseudo_translate(buffer, buffer, limit);
    } else if (run_mode_is(43)) {
      std::u16string decorated = u".msg_";
      decorated += buffer;
      // msg_wcopy adds the terminator after the given count, hence the - 1. The added prefix may
      // push the end of a long message out of the buffer.
      msg_wcopy(buffer, decorated.c_str(), MSG_RESULT_CHARS - 1);
    }
    return 1;
  }
  std::u16string file_name;
  if (!file_ok) {
    write_error(buffer, "msg_translate: ERROR: message file %d not found", file);
  } else {
    if (record->path != nullptr) {
      file_name = record->path;
      // Keeps the part after the last '/'. Without one, rfind gives npos, npos + 1 wraps to 0 and
      // nothing is erased.
      file_name.erase(0, file_name.rfind(u'/') + 1);
    }
    write_error(buffer, "msg_translate: ERROR: message %d not found in file %d (\"%ws\")", index,
                file, file_name.c_str());
  }
  // In this mode the failure is told by the return value and the buffer alone; nothing is printed.
  if (run_mode_is_none()) return 0;
  stdio_redirect_printf("%ws. ", buffer);
  if (run_mode_is_regression()) {
    // Before the language set-up the base language is in force.
    if (btk_language_id(0) <= 0) raise_noncontinuable();
    report_missing_trans_entry(buffer, file_name.c_str());
  } else {
    stdio_redirect_printf("\n");
  }
  return 0;
}

// Capacity counts the terminator. A null pointer or a capacity below 1 returns -1 with dest
// untouched; an error in the template returns -1 with the text made so far, terminated. Truncation
// is not an error and returns 0.
int msg_fmt(WCHAR* dest, int capacity, const WCHAR* templ, va_list list) {
  if (dest == nullptr || templ == nullptr || capacity < 1) return -1;
  va_list copy;
  // ArgSlots needs a pointer to a va_list. A va_list parameter may have decayed to a pointer, so
  // its address would have the wrong type; the local copy has the right one.
  va_copy(copy, list);
  ArgSlots args{&copy, {}, 0};
  WCHAR* out = dest;
  WCHAR conv[kConvChars + 1];
  const WCHAR* p = templ;
  int result = 0;
  // One character is kept back for the terminator: with capacity 5, "abcdef" gives "abcd".
  while (capacity > 1 && *p != 0) {
    if (*p != u'%') {
      *out++ = *p++;
      --capacity;
      continue;
    }
    if (p[1] == u'%') {
      *out++ = u'%';
      p += 2;
      --capacity;
      continue;
    }
    if (!(p[1] >= u'0' && p[1] <= u'9')) {
      if (run_mode_is(1958))
        dbg_err_crash(" msg_fmt", "Missing digit after %% in message: \"%ws\"\n", templ);
      else
        stdio_redirect_printf("msg_fmt: Missing digit after %% in message: \"%ws\"\n", templ);
      result = -1;
      break;
    }
    const int n = p[1] - u'0';
    p += 2;
    int handler = 2;
    // The two handlers share no letters, and the first leaves p alone when it refuses. The handler
    // number only selects the wording of the truncation message.
    if (!printf_conv_spec_proc(&p, &args, n, conv)) {
      handler = 3;
      if (!zelvo_conv_spec_proc(&p, &args, n, conv)) {
        stdio_redirect_printf(" msg_fmt : %%%c : unknown type\n", static_cast<int>(*p));
        stdio_redirect_printf(" check messages text file");
        result = -1;
        break;
      }
    }
    int length = static_cast<int>(msg_wlen(conv));
    // With capacity 10 and a conversion of 20 characters, 9 are copied and 11 reported. Capacity
    // is then 1, which ends the loop and drops the rest of the template.
    if (length > capacity - 1) {
      dbg_order_debug_msg("msg_fmt_va", handler == 2 ? "truncating(2) msg by %d wchar"
                                                     : "truncating(3) msg by %d wchar",
                          length - (capacity - 1));
      length = capacity - 1;
    }
    std::memcpy(out, conv, sizeof(WCHAR) * length);
    out += length;
    capacity -= length;
  }
  va_end(copy);
  *out = 0;
  if (result != 0) return result;
  // This runs on the finished text, so codes that came from an argument or from "%%Q" are
  // converted too.
  colour_post_process(dest);
  return 0;
}

WCHAR* msg_get_formatted(WCHAR* buffer, int size, int id, ...) {
  // The former size is put back at the end, so a call made while another is running does not leave
  // its own size behind.
  const int saved = g_current_buffer_size;
  g_current_buffer_size = size;
  va_list args;
  va_start(args, id);
  WCHAR* result = msg_get_formatted_va(buffer, size, &id, args);
  va_end(args);
  g_current_buffer_size = saved;
  return result;
}

WCHAR* msg_get_formatted_va(WCHAR* buffer, int size, const int* id, va_list args) {
  if (buffer == nullptr || id == nullptr) return nullptr;
  // The lock covers formatting as well as the lookup, because 'S' and 'W' conversions may return
  // text in buffers that all threads share.
  msg_lock();
  WCHAR* text = nullptr;
  WCHAR* result = nullptr;
  if (msg_translate(*id, &text)) {
    text_origin_track(&text, TEXT_ORIGIN_MSG_ID, reinterpret_cast<const void*>(intptr_t{*id}),
                      nullptr);
    // The two characters '\' and 'n' become a line end before the arguments are inserted, so the
    // same pair inside an argument stays as it is.
    std::u16string templ;
    for (const WCHAR* p = text; *p != 0; ++p) {
      if (p[0] == u'\\' && p[1] == u'n') {
        templ += u'\n';
        ++p;
      } else {
        templ += *p;
      }
    }
    // A negative size selects the default capacity, while 0 is refused by msg_fmt. On failure the
    // result is null, though the buffer may hold part of the text.
    if (msg_fmt(buffer, size < 0 ? MSG_DEFAULT_FORMAT_CHARS : size, templ.c_str(), args) == 0) {
      msg_split_trail_part(buffer);
      result = buffer;
    }
  }
  msg_unlock();
  return result;
}

int report_missing_trans_entry(const WCHAR* item, const WCHAR* where) {
  static bool decided = false;
  static bool crash = false;
  dbg_info_msg("MISSING_TRANS_ENTRY", "Item '%ws' is missing from the language version of %ws",
               item != nullptr ? item : u"", where != nullptr ? where : u"");
  // The environment is read at the first report and the decision kept, so a later change of the
  // variable has no effect.
  if (!decided) {
    decided = true;
    const char* value = btk_getenv("CRASH_ON_MISSING_TRANS_ENTRY");
    if (value != nullptr) {
      const size_t length = std::strlen(value);
      // The limit of 31 leaves room for the terminator, which the loop copies along. "TRUE" and
      // "True" count as "true".
      if (length >= 1 && length <= 31) {
        char lower[32];
        for (size_t i = 0; i <= length; ++i)
          lower[i] = value[i] >= 'A' && value[i] <= 'Z' ? static_cast<char>(value[i] + 32) : value[i];
        if (std::strcmp(lower, "true") == 0) {
          crash = true;
          dbg_info_msg("report_missing_trans_entry", "Crash on missing translation entries enabled.");
        }
      }
    }
  }
  if (crash)
    dbg_err_crash("report_missing_trans_entry",
                  "Missing translation entry, forcing application to crash.");
  return 1;
}

// Fills the slots by argument digit, not by order of appearance: "%1s of %0d" gives an int in slot
// 0, native text in slot 1 and count 2. Slots from count on are cleared.
int msg_describe_args(const char* templ, msg_arg_description* out) {
  constexpr int kFormatError = -30;  // ZEL_TK_MSG_FMT_ERROR
  if (templ == nullptr || out == nullptr) return kFormatError;
  int count = 0;
  const char* p = templ;
  // Steps over a class marker, "%C" and its letter, which would otherwise be refused for want of a
  // digit.
  if (p[0] == '%' && p[1] == 'C' && p[2] != '\0') p += 3;
  for (; *p != '\0'; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%' || p[1] == 'Q') {
      ++p;
      continue;
    }
    if (!(p[1] >= '0' && p[1] <= '9')) return kFormatError;
    const int n = p[1] - '0';
    p += 2;
    while (*p != '\0' && !((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))) ++p;
    int kind;
    // If the template ends before a letter, *p is the terminator and the default case returns, so
    // the loop's own step never passes the end.
    switch (*p) {
      case 'd': kind = MSG_ARG_INT; break;
      case 'e':
      case 'f':
      case 'g': kind = MSG_ARG_DOUBLE; break;
      case 'W':
      case 'w': kind = MSG_ARG_WIDE; break;
      case 'S':
      case 's': kind = MSG_ARG_NATIVE; break;
      // A colour code such as "%5q" has a digit but takes no argument, so it neither fills a slot
      // nor raises the count.
      case 'q': kind = 0; break;
      default: return kFormatError;
    }
    if (kind != 0) {
      out->args[n].kind = kind;
      out->args[n].value = 0;
      if (n + 1 > count) count = n + 1;
    }
  }
  out->count = count;
  for (int i = count; i < 10; ++i) out->args[i] = {0, 0};
  return 0;
}

// Results not listed become -1. The code is returned as well, so status may be null.
int msg_addfile_status(int result, int* status) {
  int code;
  switch (result) {
    case 0: code = 0; break;
    case 4: code = -4; break;     // ZEL_TK_E_NOT_FOUND
    case 9: code = -24; break;    // ZEL_TK_CANT_OPEN
    case 105: code = -5; break;   // ZEL_TK_E_FOUND
    default: code = -1; break;    // ZEL_TK_GENERAL_ERROR
  }
  if (status != nullptr) *status = code;
  return code;
}
