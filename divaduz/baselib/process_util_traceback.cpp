// The traceback file written when the program crashes: its name, its
// header, and the writer that the run-time core's traceback hook reaches.
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "baselib/btkfsentry.h"
#include "baselib/procutil.h"
#include "baselib/sysinfo.h"
#include "plat/module.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "rtlcore/print.h"
#include "rtlcore/rtlcore.h"

namespace {

// Lets build_name() run once per process. The first caller of btk_traceback_file_name() fixes both
// globals below, and later callers read them without a lock because nothing here changes them
// again. A change of directory or of VRQ_TRACELOG_OPT after that first call has no effect on the
// name.
std::once_flag g_name_once;
std::string g_file_name = "traceback";
int g_option = 0;  // the last VRQ_TRACELOG_OPT

void put(FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  btk_vfprintf(stream, format, args);
  va_end(args);
}

// Asks for the size first, then for the text. The first call counts the terminator and the second
// does not: for "/tmp" needed is 5 and n is 4, so the resize drops the terminator from the string.
// If the directory has grown longer between the two calls, n is not below needed and the result is
// empty rather than partial.
std::string current_directory() {
  DWORD needed = btk_GetCurrentDirectoryA(0, nullptr);
  if (needed == 0) return std::string();
  std::string dir(needed, '\0');
  DWORD n = btk_GetCurrentDirectoryA(needed, dir.data());
  dir.resize(n < needed ? n : 0);
  return dir;
}

// Runs under g_name_once. The name is joined to the current directory here, so a later change of
// directory does not move the file.
void build_name() {
  const char* option = nullptr;
  if (btk_getenv_value("VRQ_TRACELOG_OPT", &option)) {
    int value = 0;
    // Text that is not a number leaves g_option at 0, which gives the plain name.
    if (btkString(option).ToInt(&value)) g_option = value;
  }
  std::string name = "traceback";
  // Only the value 1 adds the local time, giving traceback_YY_MM_DD_HH_MM.log; other values give
  // traceback.log. The stamp is 14 characters, well inside the 32 of the buffer. When the time
  // cannot be had, the name simply stays without it.
  if (g_option == 1) {
    int64_t now = btk_time(nullptr);
    time_t t = static_cast<time_t>(now);
    const struct tm* local = std::localtime(&t);
    char stamp[32];
    if (local != nullptr && btk_strftime(stamp, sizeof stamp, "%y_%m_%d_%H_%M", local) > 0)
      name += std::string("_") + stamp;
  }
  name += ".log";
  btkFSEntry entry(current_directory().c_str());
  entry.Join(name.c_str());
  g_file_name = entry.NativeText();
}

// The executable's build time: the time of its file, as near as this
// system comes to the image's link time stamp.
bool build_timestamp(btkString& out) {
  char path[4096];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  // A result equal to the buffer size means the path was cut off, and a cut path could name
  // another file, so it counts as failure just like 0.
  if (n == 0 || n >= sizeof path) return false;
  int64_t seconds = 0;
  if (!btk_file_mtime(path, &seconds)) return false;
  btkTime::Format(btkTime(seconds), out, nullptr, false);
  return !out.IsEmpty();
}

}  // namespace

// The pointer refers to g_file_name itself, so the caller must not free it.
const char* btk_traceback_file_name() {
  std::call_once(g_name_once, build_name);
  return g_file_name.c_str();
}

// The hook's form of the writer: it supplies the file name and the identifier of the thread it
// runs on.
int btk_traceback_current_thread(void* info) {
  return btk_traceback_write(info, btk_traceback_file_name(), GetCurrentThreadId());
}

// The run-time core is acquired before the hook is stored in it.
void btk_traceback_install() {
  rtlcore_acquire();
  btk_set_win_traceback(btk_traceback_current_thread, 0);
}

// Absent fields are treated in two ways. The build timestamp, release, external datecode and
// product title lose their whole line when null, while the datecode, machine type and process ID
// print "NA" and the traceback type prints "CRASH".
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
  put(stream, "The datecode is: %s\nThe zel machine type is: %s\nThe process ID is: %s\nThe traceback type is : %s\n",
      or_na(datecode), or_na(machine_type), or_na(process_id), traceback_type != nullptr ? traceback_type : "CRASH");
  if (release != nullptr) put(stream, "The release is: %s\n", release);
  if (external_datecode != nullptr) put(stream, "The external datecode is: %s\n", external_datecode);
  if (product_title != nullptr) put(stream, "The product title is: %s\n", product_title);
  put(stream, "%s", line);
}

int btk_traceback_write(void* info, const char* file_name, DWORD thread_id) {
  auto* exception = static_cast<const btk_exception_info*>(info);
  // The claim comes before the file is touched, so that a second crashing thread does not truncate
  // or mix into the first one's file. The loser only prints a message and returns 0.
  if (!btk_traceback_claim(0)) {
    if (exception != nullptr)
      btk_printf(
          "Traceback generation for thread %d with exception code %d was skipped. Traceback was already created "
          "by another thread\n",
          static_cast<int>(thread_id), static_cast<int>(exception->code));
    else
      btk_printf("Traceback generation for thread %d was skipped. Traceback was already created by another thread\n",
                 static_cast<int>(thread_id));
    return 0;
  }
  if (file_name == nullptr) return 0;
  // Mode "w" replaces whatever an earlier run left under the same name.
  FILE* f = btk_fopen(file_name, "w");
  if (f == nullptr) return 0;
  btkString built;
  // A 32-bit identifier has at most 10 digits, so 16 bytes hold it with its terminator.
  char pid[16];
  btk_snprintf(pid, sizeof pid, "%lu", static_cast<unsigned long>(GetCurrentProcessId()));
  // built must outlive this call, because the header gets a pointer into its text. Without a
  // timestamp it gets null and omits the line.
  btk_traceback_header(f, build_timestamp(built) ? built.Text() : nullptr, nullptr, nullptr, ZEL_MACHINE_TYPE, pid,
                       nullptr, nullptr, nullptr);
  if (exception != nullptr)
    put(f, "Exception code 0x%08x in thread %lu: %s\n", static_cast<unsigned>(exception->code),
        static_cast<unsigned long>(thread_id), exception->description != nullptr ? exception->description : "");
  else
    put(f, "No exception information for thread %lu\n", static_cast<unsigned long>(thread_id));
  btk_fclose(f);
  // 1 is returned only when a file was opened and written; every earlier exit gives 0.
  return 1;
}
