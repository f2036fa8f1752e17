// The traceback file written when the program crashes: its name, its
// header, and the writer that the run-time core's traceback hook reaches.
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "baselib/btkfsentry.h"
#include "baselib/btkstackwalk.h"
#include "baselib/procutil.h"
#include "baselib/sysinfo.h"
#include "plat/module.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "plat/thread_stack.h"
#include "plat/time.h"
#include "procutil_internal.h"
#include "rtlcore/print.h"
#include "rtlcore/rtlcore.h"

namespace {

// Guards the three variables below, both while the name is made and while it is forgotten.
std::mutex g_name_lock;
bool g_name_built = false;
std::string g_file_name = "traceback";
int g_option = 0;  // the last VRQ_TRACELOG_OPT

void put(FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  btk_vfprintf(stream, format, args);
  va_end(args);
}

std::string current_directory() {
  DWORD needed = btk_GetCurrentDirectoryA(0, nullptr);
  if (needed == 0) return std::string();
  std::string dir(needed, '\0');
  DWORD n = btk_GetCurrentDirectoryA(needed, dir.data());
  // The size asked for includes the terminator, the length returned does not. A value of needed or
  // more means the directory changed to a longer one in between, and the result is then empty.
  dir.resize(n < needed ? n : 0);
  return dir;
}

// The caller must hold g_name_lock, since this writes g_option and g_file_name.
void build_name() {
  const char* option = nullptr;
  if (btk_getenv_value("VRQ_TRACELOG_OPT", &option)) {
    int value = 0;
    if (btkString(option).ToInt(&value)) g_option = value;
  }
  std::string name = "traceback";
  if (g_option == 1) {
    struct tm local {};
    char stamp[32];
    // The time is broken down into a local structure, not a shared one. If either step fails, the
    // name has no stamp and is traceback.log, as for options other than 1.
    if (plat::local_time(btk_time(nullptr), local) && btk_strftime(stamp, sizeof stamp, "%y_%m_%d_%H_%M", &local) > 0)
      name += std::string("_") + stamp;
  }
  name += ".log";
  btkFSEntry entry(current_directory().c_str());
  entry.Join(name.c_str());
  g_file_name = entry.NativeText();
}

}  // namespace

// The flag is set only after build_name() has returned, so an exception from it leaves the name to
// be built by the next call. The pointer refers to g_file_name and holds until
// btk_forget_traceback_file_name() changes that string.
const char* btk_traceback_file_name() {
  std::lock_guard<std::mutex> guard(g_name_lock);
  if (!g_name_built) {
    build_name();
    g_name_built = true;
  }
  return g_file_name.c_str();
}

void btk_forget_traceback_file_name() {
  std::lock_guard<std::mutex> guard(g_name_lock);
  g_name_built = false;
  g_file_name = "traceback";
  // Reset as well, because build_name() keeps the old option when the variable is unset or not a
  // number.
  g_option = 0;
}

// The hook hands over an untyped pointer, which must be null or point to a btk_exception_info. The
// name is made here if nothing asked for it earlier.
int btk_traceback_current_thread(void* info) {
  return btk_write_traceback(static_cast<const btk_exception_info*>(info), btk_traceback_file_name(),
                             GetCurrentThreadId());
}

void btk_traceback_install() {
  rtlcore_acquire();
  // Other threads are asked for their stacks by a signal: its handler is
  // installed now, outside any crash.
  plat::prepare_thread_stacks();
  // The hook is set last, so a crash that reaches it finds the core acquired and the stack signal
  // prepared.
  btk_set_win_traceback(btk_traceback_current_thread, 0);
}

// Writes the block between two rules of dashes and leaves the stream open for the caller to add
// to. A null stream is ignored.
void btk_traceback_header(FILE* stream, const char* build_timestamp, const char* traceback_type,
                          const char* datecode, const char* machine_type, const char* process_id,
                          const char* release, const char* external_datecode, const char* product_title) {
  if (stream == nullptr) return;
  const char* line = "-------------------------------------------------\n";
  put(stream, "%s", line);
  btkString now;
  btkTime::Format(btkTime::Now(), now, nullptr, false);
  put(stream, "The trace creation timestamp is: %s\n", now.Text());
  if (build_timestamp != nullptr) put(stream, "The executable build timestamp is: %s\n", build_timestamp);
  auto or_na = [](const char* s) { return s != nullptr ? s : "NA"; };
  // These four lines appear in every header, with "NA" or "CRASH" standing in for null. The
  // optional ones around them are left out altogether when null.
  put(stream, "The datecode is: %s\nThe zel machine type is: %s\nThe process ID is: %s\nThe traceback type is : %s\n",
      or_na(datecode), or_na(machine_type), or_na(process_id), traceback_type != nullptr ? traceback_type : "CRASH");
  if (release != nullptr) put(stream, "The release is: %s\n", release);
  if (external_datecode != nullptr) put(stream, "The external datecode is: %s\n", external_datecode);
  if (product_title != nullptr) put(stream, "The product title is: %s\n", product_title);
  put(stream, "%s", line);
}
