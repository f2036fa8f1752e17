// Redirectable printing, the report channels and the non-continuable stop.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "baselib/win32entry.h"
#include "coreservices/coreutil.h"
#include "coreservices/dbg.h"
#include "coreservices/runmode.h"
#include "ctwcfun/services.h"
#include "plat/signals.h"
#include "plat/sysinfo.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/stdio_ops.h"
#include "rtlcore/wrappers.h"

namespace {

// Process globals of the channels. Nothing in the system changes them.
const int g_debug_switch = 0;
const int g_suppress_switch = 0;
const dbg_message_hook_fn g_message_hook = nullptr;
const dbg_text_hook_fn g_text_hook = nullptr;

int g_signal_stop = 0;

constexpr int kInlineText = 260;

}  // namespace

// ---- Redirectable printing --------------------------------------------------

namespace {

// Text for an attached debugger goes through one process-wide buffer; the
// callers print from one thread at a time.
char g_debugger_text[4096];

int to_debugger(const char* format, va_list args) {
  const int n = btk_vsnprintf(g_debugger_text, sizeof g_debugger_text, format, args);
  btk_OutputDebugString(g_debugger_text);
  return n;
}

}  // namespace

int stdio_redirect_vprintf(const char* format, va_list args) {
  if (IsDebuggerPresent()) return to_debugger(format, args);
  FILE* out = btk_stdout();
  const int n = btk_vfprintf(out, format, args);
  btk_fflush(out);
  return n;
}

int stdio_redirect_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = stdio_redirect_vprintf(format, args);
  va_end(args);
  return n;
}

int stdio_redirect_fprintf(FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (stream == btk_stderr() && IsDebuggerPresent()) {
    const int n = to_debugger(format, args);
    va_end(args);
    return n;
  }
  int n = btk_vfprintf(stream, format, args);
  va_end(args);
  btk_fflush(stream);
  return n;
}

// ---- Report channels --------------------------------------------------------

int dbg_debug_switch() { return g_debug_switch; }
int dbg_suppress_switch() { return g_suppress_switch; }

namespace {
std::atomic<int> g_crash_blocked{0};
}  // namespace

int dbg_crash_blocked() { return g_crash_blocked.load(); }
void dbg_set_crash_blocked(int on) { g_crash_blocked.store(on != 0 ? 1 : 0); }

// Serious-error reports and debug messages sit behind the debug switch,
// which nothing turns on: they never print and never stop the process.
int dbg_err_crash_va(const char*, const char*, va_list) { return 0; }

int dbg_err_crash(const char* name, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = dbg_err_crash_va(name, format, args);
  va_end(args);
  return r;
}

int dbg_order_debug_msg_va(const char*, const char*, va_list) { return 0; }

int dbg_order_debug_msg(const char* name, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = dbg_order_debug_msg_va(name, format, args);
  va_end(args);
  return r;
}

int dbg_info_msg_va(const char* name, const char* format, va_list args) {
  if (run_mode_is_none()) return 0;
  if (name != nullptr) stdio_redirect_printf("%s:", name);
  char inline_text[kInlineText];
  char* text = inline_text;
  va_list again;
  va_copy(again, args);
  int n = btk_vsnprintf(inline_text, sizeof inline_text, format != nullptr ? format : "", args);
  if (n < 0) {
    inline_text[0] = '\0';
  } else if (n >= kInlineText) {
    // Long messages are formatted again on the heap; without memory the
    // message goes out cut rather than not at all.
    auto* big = static_cast<char*>(getmem_null(static_cast<size_t>(n) + 1));
    if (big != nullptr) {
      btk_vsnprintf(big, static_cast<size_t>(n) + 1, format, again);
      text = big;
    }
  }
  va_end(again);
  stdio_redirect_printf("%s", text);
  stdio_redirect_printf(name != nullptr ? " (INFO MESSAGE)\n" : "\n");
  if (text != inline_text) freemem(text);
  return 1;
}

int dbg_info_msg(const char* name, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = dbg_info_msg_va(name, format, args);
  va_end(args);
  return r;
}

int dbg_message_hook_call(const char* text1, const char* text2, int a1, int a2, int a3, int a4,
                          int a5, int a6, int a7, int a8, int a9) {
  if (g_message_hook == nullptr) return 0;
  return g_message_hook(text1, text2, a1, a2, a3, a4, a5, a6, a7, a8, a9);
}

void dbg_text_hook_call(void* pointer, int a1, int a2, int a3, int a4, int a5, int a6, int a7,
                        int a8, int a9, int a10) {
  if (g_text_hook != nullptr) g_text_hook(pointer, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
}

void dbg_print_name_text(const char* name, const char* text) {
  stdio_redirect_printf("%s:  %s\n", name, text);
}

// ---- The non-continuable stop -----------------------------------------------

void zel_set_signal_stop(int on) { g_signal_stop = on; }

void raise_noncontinuable() {
  // No structured exception can carry the stop here: go straight to the
  // fall-back.
  if (g_signal_stop != 0) plat::raise_signal(plat::kSigSegv);
  stdio_redirect_printf("Serious internal error; cannot continue.\n");
  zel_run_exit_functions(4);
  zel_exit(2);
  // zel_exit returns only when an exit function threw; the stop still stops.
  zel_exit_low(2);
}

// ---- Breakpoint stacks ------------------------------------------------------

int dbg_breakpoint_stack(const char* title) {
  static const int depth = [] {
    const char* text = btk_getenv("SPG_BREAKPOINT_STACK_DEPTH");
    return text != nullptr && *text != '\0' ? std::atoi(text) : 0;
  }();
  if (depth > 0) {
    stdio_redirect_fprintf(btk_stderr(), "%s\n", title != nullptr ? title : "");
    stack_trace_print_current(depth);
  }
  return 0;
}

// ---- The older text layer's services ----------------------------------------

namespace {

void fatal_error_va(const char* name, const char* format, va_list args) {
  char text[1024];
  btk_vsnprintf(text, sizeof text, format, args);
  zel_fatal_error_report(name, "%s", text);
}

}  // namespace

// The older text layer sits below this one: its reports, message output and
// run mode come from here.
void dbg_ctw_services_start() {
  ctw_services services{};
  services.message_vprintf = stdio_redirect_vprintf;
  services.err_crash_va = dbg_err_crash_va;
  services.debug_msg_va = dbg_order_debug_msg_va;
  services.fatal_error_va = fatal_error_va;
  services.run_mode = get_run_mode;
  ctw_services_set(&services);
}
