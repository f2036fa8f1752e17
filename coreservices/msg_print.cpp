// Printing a catalog message in one call: looked up and formatted on the
// calling thread, shown on the main thread through the application's
// display function, and echoed into the trail. The text after "|||" is the
// trail part: it goes into the trail but is not shown.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "coreservices/dbg.h"
#include "coreservices/msg.h"
#include "coreservices/mttask.h"
#include "coreservices/runmode.h"
#include "coreservices/textorigin.h"
#include "coreservices/zelfunc.h"
#include "intl/conv.h"
#include "msg_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/wstr.h"

namespace {

constexpr int kTemplateChars = 520;
constexpr int kFormattedChars = 260;
constexpr int kDisplayChars = 263;

msg_display_fn g_display = nullptr;

using stop_action_fn = int (*)();
using put_in_trl_fn = void (*)(const WCHAR* text, int msg_class);
bool g_stop_looked_up = false;
stop_action_fn g_stop_action = nullptr;
bool g_print_trail_looked_up = false;
put_in_trl_fn g_put_in_trl = nullptr;

// Written under the message mutex.
WCHAR g_previous_template[kTemplateChars] = u"-";
WCHAR g_last_formatted[kTemplateChars] = u"";

// Main thread only.
WCHAR g_display_buffer[kDisplayChars];

struct MessageTask {
  mt_task_fn function;
  WCHAR* text;
  int msg_class;
  WCHAR* templ;
  char* key;
  int id;
  int repeat;
};

char* copy_key(const char* key) {
  if (key == nullptr) return nullptr;
  const size_t n = std::strlen(key) + 1;
  auto* copy = static_cast<char*>(getmem(n));
  std::memcpy(copy, key, n);
  return copy;
}

void free_task(MessageTask* task) {
  freemem(task->text);
  freemem(task->templ);
  freemem(task->key);
  freemem(task);
}

void process_message_callback(void* record) {
  auto* task = static_cast<MessageTask*>(record);
  msg_display_ws_low(task->text, task->msg_class, task->key, task->id, task->repeat);
  free_task(task);
}

void print_va(int by_id, const void* key_or_id, const char* key, va_list args) {
  msg_lock();
  int msg_class = -1;
  int id = -1;
  WCHAR* text = nullptr;
  int result = -1;
  if (msg_resolve(by_id, key_or_id, &msg_class, &text, &id))
    result = process_message(msg_class, text, key, id, args);
  msg_unlock();
  (void)result;
}

}  // namespace

void msg_set_display_function(msg_display_fn display) { g_display = display; }

void msg_print_forget() {
  g_display = nullptr;
  g_stop_looked_up = false;
  g_stop_action = nullptr;
  g_print_trail_looked_up = false;
  g_put_in_trl = nullptr;
  msg_wcopy(g_previous_template, u"-", 1);
  g_last_formatted[0] = 0;
}

const WCHAR* msg_last_formatted() { return g_last_formatted; }

WCHAR* msg_split_trail_part(WCHAR* text) {
  if (text == nullptr) return nullptr;
  for (WCHAR* p = text; *p != 0; ++p) {
    if (p[0] == u'|' && p[1] == u'|' && p[2] == u'|') {
      *p = 0;
      return p + 3;
    }
  }
  return nullptr;
}

int msg_resolve(int by_id, const void* key_or_id, int* msg_class, WCHAR** text, int* id_out) {
  if (key_or_id == nullptr) return 0;
  WCHAR* found = nullptr;
  int letter = -1;
  int id = -1;
  if (by_id != 0) {
    id = *static_cast<const int*>(key_or_id);
    if (!msg_translate(id, &found)) return 0;
    text_origin_track(&found, TEXT_ORIGIN_MSG_ID, reinterpret_cast<const void*>(intptr_t{id}),
                      nullptr);
    letter = (id >> 12) & 0xFF;
  } else {
    const char* key = static_cast<const char*>(key_or_id);
    WCHAR wide[MSG_STR_LEN];
    if (btk_native_to_wide(wide, MSG_STR_LEN, nullptr, key, -1) != 0) return 0;
    found = const_cast<WCHAR*>(msg_find_by_key(wide, &letter, 1));
    if (found == nullptr) return 0;
    text_origin_track(&found, TEXT_ORIGIN_KEY, key, nullptr);
  }
  if (msg_class != nullptr) *msg_class = letter;
  if (text != nullptr) *text = found;
  if (id_out != nullptr) *id_out = id;
  return 1;
}

int process_message(int msg_class, const WCHAR* templ, const char* key, int id, va_list args) {
  if (!g_stop_looked_up) {
    g_stop_looked_up = true;
    if (zel_is_bound("stop_action"))
      g_stop_action = reinterpret_cast<stop_action_fn>(zel_call("stop_action"));
  }
  if (g_stop_action != nullptr) g_stop_action();

  WCHAR formatted[kFormattedChars];
  if (templ == nullptr || msg_fmt(formatted, kFormattedChars, templ, args) != 0) return -1;

  const std::u16string_view previous(g_previous_template);
  const std::u16string_view current(templ, btk_wcsnlen(templ, kTemplateChars));
  const int repeat = previous.empty() || previous == current ? 1 : 0;
  msg_wcopy(g_previous_template, templ, kTemplateChars - 1);
  msg_wcopy(g_last_formatted, formatted, kTemplateChars - 1);

  auto* task = static_cast<MessageTask*>(getmem(sizeof(MessageTask)));
  *task = {process_message_callback, btk_wcsdup(formatted), msg_class, btk_wcsdup(templ),
           copy_key(key), id, repeat};
  // Off the main thread the task is dropped; its copies go with it.
  if (!MainThread_do_task("process_message", task, MT_TASK_ASYNC | MT_TASK_QUIET)) free_task(task);
  return 0;
}

int msg_display_ws_low(const WCHAR* text, int msg_class, const char* key, int id, int repeat) {
  (void)key;
  (void)id;
  if (!g_print_trail_looked_up) {
    g_print_trail_looked_up = true;
    if (zel_is_bound("msg_put_in_trl"))
      g_put_in_trl = reinterpret_cast<put_in_trl_fn>(zel_call("msg_put_in_trl"));
  }
  WCHAR* out = g_display_buffer;
  if (run_mode_is(674257)) {
    for (const char* tag = msg_class_tag(msg_class); *tag != '\0'; ++tag)
      *out++ = static_cast<WCHAR>(*tag);
  }
  msg_wcopy(out, text != nullptr ? text : u"", kDisplayChars - 1 - (out - g_display_buffer));
  g_display_buffer[kDisplayChars - 1] = 0;
  const WCHAR* trail = msg_split_trail_part(g_display_buffer);
  const int shown_class = msg_class == 'L' ? 'D' : msg_class;
  if (g_display != nullptr)
    g_display(g_display_buffer, 0, shown_class, repeat);
  else
    dbg_order_debug_msg("msg_putwstr", "Function is NULL");
  if (g_put_in_trl != nullptr) {
    if (trail != nullptr) {
      std::u16string line = g_display_buffer;
      line += u" [";
      line += trail;
      line += u"]";
      g_put_in_trl(line.c_str(), shown_class);
    } else {
      g_put_in_trl(g_display_buffer, shown_class);
    }
  }
  return 1;
}

void msg_print_by_key(const char* key, ...) {
  va_list args;
  va_start(args, key);
  print_va(0, key, key, args);
  va_end(args);
}

int msg_print_by_id(int id, ...) {
  va_list args;
  va_start(args, id);
  msg_lock();
  int msg_class = -1;
  int id_out = -1;
  WCHAR* text = nullptr;
  int result = -1;
  if (msg_resolve(1, &id, &msg_class, &text, &id_out))
    result = process_message(msg_class, text, nullptr, id_out, args);
  msg_unlock();
  va_end(args);
  return result;
}
