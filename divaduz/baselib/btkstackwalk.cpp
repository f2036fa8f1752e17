// Stack walks through the platform's stack capture and symbol lookup, and
// the traceback file.
#include "baselib/btkstackwalk.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "baselib/sysinfo.h"
#include "plat/dir.h"
#include "plat/error.h"
#include "plat/module.h"
#include "plat/process.h"
#include "plat/stack.h"
#include "plat/thread.h"
#include "plat/thread_stack.h"
#include "rtlcore/print.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"

namespace {

// The debug-help library is not safe for threads; every walk and lookup
// holds this.
std::recursive_mutex& debug_help_lock() {
  static std::recursive_mutex lock;
  return lock;
}

void put(FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  btk_vfprintf(stream, format, args);
  va_end(args);
}

void copy_text(char* out, size_t size, const char* text) {
  if (text == nullptr) text = "";
  size_t n = std::strlen(text);
  if (n >= size) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = 0;
}

const char* after_last_slash(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

bool is_current_thread(HANDLE thread) {
  return thread == nullptr || thread == GetCurrentThread() || GetThreadId(thread) == GetCurrentThreadId();
}

// The thread ids of this process, in the order the system lists them.
bool list_threads(std::vector<DWORD>& ids) {
  WIN32_FIND_DATAA data;
  HANDLE find = btk_FindFirstFileA("/proc/self/task/*", &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    char* end = nullptr;
    unsigned long id = std::strtoul(data.cFileName, &end, 10);
    if (end != data.cFileName && *end == 0) ids.push_back(static_cast<DWORD>(id));
  } while (btk_FindNextFileA(find, &data));
  btk_FindClose(find);
  return true;
}

struct ExceptionName {
  DWORD code;
  const char* name;
};

constexpr ExceptionName kExceptionNames[] = {
    {0x80000001u, "EXCEPTION_GUARD_PAGE"},
    {0x80000002u, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0x80000003u, "EXCEPTION_BREAKPOINT"},
    {0x80000004u, "EXCEPTION_SINGLE_STEP"},
    {0xC0000005u, "EXCEPTION_ACCESS_VIOLATION"},
    {0xC0000006u, "EXCEPTION_IN_PAGE_ERROR"},
    {0xC0000008u, "EXCEPTION_INVALID_HANDLE"},
    {0xC000001Du, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000025u, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC0000026u, "EXCEPTION_INVALID_DISPOSITION"},
    {0xC000008Cu, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008Du, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008Eu, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008Fu, "EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000090u, "EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091u, "EXCEPTION_FLT_OVERFLOW"},
    {0xC0000092u, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093u, "EXCEPTION_FLT_UNDERFLOW"},
    {0xC0000094u, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095u, "EXCEPTION_INT_OVERFLOW"},
    {0xC0000096u, "EXCEPTION_PRIV_INSTRUCTION"},
    {0xC00000FDu, "EXCEPTION_STACK_OVERFLOW"},
};

}  // namespace

// The walk and the names are the platform's; a library named by
// DEBUG_HLP_DLL_PATH is held while the walker lives.
struct btkStackWalker::Binding {
  bool loaded = false;
  HMODULE library = nullptr;
};

const char* btk_symbol_type_text(int type) {
  static const char* const kTexts[] = {"-nosymbols-", "COFF", "CV",  "PDB",    "-exported-",
                                       "-deferred-",  "SYM",  "DIA", "Virtual"};
  if (type < 0 || type >= static_cast<int>(sizeof kTexts / sizeof kTexts[0])) return "-nosymbols-";
  return kTexts[type];
}

// ---- btkStackWalker ---------------------------------------------------------

btkStackWalker::btkStackWalker(DWORD process_id, HANDLE process) : process_(process), process_id_(process_id) {}

btkStackWalker::~btkStackWalker() {
  if (binding_ != nullptr) {
    if (binding_->library != nullptr) FreeLibrary(binding_->library);
    delete binding_;
  }
}

bool btkStackWalker::LoadDebugHelp() {
  std::lock_guard<std::recursive_mutex> hold(debug_help_lock());
  if (binding_ != nullptr && binding_->loaded) return true;
  if (binding_ == nullptr) binding_ = new (std::nothrow) Binding;
  if (binding_ == nullptr) return false;
  const char* path = nullptr;
  if (btk_getenv_value("DEBUG_HLP_DLL_PATH", &path) && path != nullptr && path[0] != 0) {
    // A library the user points at must be there, though the calls are ours.
    binding_->library = LoadLibraryA(path);
    if (binding_->library == nullptr) return false;
  }
  binding_->loaded = true;
  return true;
}

bool btkStackWalker::Init() {
  std::lock_guard<std::recursive_mutex> hold(debug_help_lock());
  if (initialised_) return true;
  if (!LoadDebugHelp()) {
    OnError("Error while initializing dbghelp.dll", GetLastError(), 0);
    return false;
  }
  initialised_ = true;
  OnSymbolsInitialised();
  return true;
}

bool btkStackWalker::CaptureStack(btkStackFrame* frames, int max, int* count, HANDLE thread) {
  if (count != nullptr) *count = 0;
  if (frames == nullptr || max <= 0) return false;
  std::lock_guard<std::recursive_mutex> hold(debug_help_lock());
  if (!Init()) return false;
  const bool self = is_current_thread(thread);
  const DWORD other = self ? 0 : GetThreadId(thread);
  if (!self && other == 0) {
    OnError("GetThreadContext", GetLastError(), 0);
    return false;
  }
  return Capture(frames, max, count, other);
}

bool btkStackWalker::CaptureThread(btkStackFrame* frames, int max, int* count, DWORD thread_id) {
  if (count != nullptr) *count = 0;
  if (frames == nullptr || max <= 0) return false;
  std::lock_guard<std::recursive_mutex> hold(debug_help_lock());
  if (!Init()) return false;
  return Capture(frames, max, count, thread_id == GetCurrentThreadId() ? 0 : thread_id);
}

bool btkStackWalker::Capture(btkStackFrame* frames, int max, int* count, DWORD thread_id) {
  if (count != nullptr) *count = 0;
  if (max > plat::kStackWalkLimit / 2) max = plat::kStackWalkLimit / 2;
  // Fixed storage: the traceback runs in the crash handler.
  void* addresses[plat::kStackWalkLimit / 2];
  int n;
  if (thread_id == 0) {
    // This function's own frame is left out.
    n = plat::capture_stack(addresses, max, 1);
  } else {
    // The other thread walks its own stack when asked; one that does not
    // answer within a second is given up.
    n = plat::capture_thread_stack(thread_id, addresses, max, 1000);
    if (n < 0) {
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
  }
  int stored = 0;
  for (int i = 0; i < n; ++i) {
    uint64_t address = reinterpret_cast<uintptr_t>(addresses[i]);
    if (address == 0) break;
    frames[stored].address = address;
    frames[stored].return_address = i + 1 < n ? reinterpret_cast<uintptr_t>(addresses[i + 1]) : 0;
    ++stored;
  }
  if (stored > 0) frames[stored - 1].return_address = 0;
  if (count != nullptr) *count = stored;
  return true;
}

bool btkStackWalker::Describe(uint64_t address, btkStackFrameEntry& entry) {
  plat::AddressInfo info{};
  // A return address points past its call: look up the call itself.
  const void* probe = reinterpret_cast<const void*>(static_cast<uintptr_t>(address > 0 ? address - 1 : 0));
  if (!plat::describe_address(probe, &info)) return false;
  entry.module_base = reinterpret_cast<uintptr_t>(info.module_base);
  copy_text(entry.loaded_image_name, sizeof entry.loaded_image_name, info.module_path);
  copy_text(entry.module_name, sizeof entry.module_name, after_last_slash(info.module_path));
  if (info.symbol_name != nullptr) {
    entry.symbol_type = BTK_SYM_EXPORT;
    copy_text(entry.name, sizeof entry.name, info.symbol_name);
    entry.symbol_displacement = address - reinterpret_cast<uintptr_t>(info.symbol_address);
  } else {
    entry.symbol_type = BTK_SYM_NONE;
  }
  entry.symbol_type_text = btk_symbol_type_text(entry.symbol_type);
  return true;
}

bool btkStackWalker::PrintStack(PrintSink* sink, HANDLE thread, const btkStackFrame* frames, int count) {
  (void)thread;
  std::lock_guard<std::recursive_mutex> hold(debug_help_lock());
  sink_ = sink;
  if (!Init()) return false;
  if (frames == nullptr) return false;
  int limit = count < 0 ? 200 : count;
  int same = 0;
  auto* entry = static_cast<btkStackFrameEntry*>(std::calloc(1, sizeof(btkStackFrameEntry)));
  if (entry == nullptr) return false;
  for (int i = 0; i < limit; ++i) {
    const btkStackFrame& frame = frames[i];
    if (i > 0 && frame.address == 0) break;
    if (frame.address == frame.return_address) {
      if (++same > endless_limit_) {
        OnError("StackWalk64-Endless-Callstack!", 0, frame.address);
        break;
      }
    } else {
      same = 0;
    }
    std::memset(entry, 0, sizeof *entry);
    entry->address = frame.address;
    if (!Describe(frame.address, *entry)) {
      OnError("Module information could not be found", GetLastError(), frame.address);
      continue;
    }
    OnFrame(i == 0 ? BTK_FRAME_FIRST : BTK_FRAME_NEXT, *entry);
    if (frame.return_address == 0) break;
  }
  entry->address = 0;
  OnFrame(BTK_FRAME_LAST, *entry);
  std::free(entry);
  return true;
}

void btkStackWalker::OnFrame(int type, const btkStackFrameEntry& entry) {
  if (type == BTK_FRAME_LAST || entry.address == 0) return;
  const char* name = "NULL";
  const char* file = "NULL";
  int line = 0;
  const char* module = entry.module_name;
  // Names come from debug information, or on this system from the symbols
  // a module exports; there are no source lines without debug information.
  if (entry.symbol_type == BTK_SYM_PDB || entry.symbol_type == BTK_SYM_EXPORT) {
    if (entry.full_undecorated_name[0] != 0)
      name = entry.full_undecorated_name;
    else if (entry.undecorated_name[0] != 0)
      name = entry.undecorated_name;
    else if (entry.name[0] != 0)
      name = entry.name;
    if (entry.symbol_type == BTK_SYM_PDB && entry.line_file_name[0] != 0) {
      file = after_last_slash(entry.line_file_name);
      line = static_cast<int>(entry.line_number);
    }
  }
  if (std::strcmp(file, "NULL") == 0 && module[0] == 0) module = "NULL";
  char text[1024];
  // Addresses in the Windows form of %p: all digits, no prefix of their own.
  btk_snprintf(text, sizeof text, "0x%016llX\t%s (%s:%d) (%s:0x%016llX) ( 0x%x, 0x%x, 0x%x, 0x%x ) ",
               static_cast<unsigned long long>(entry.address), name, file, line, module,
               static_cast<unsigned long long>(entry.module_base),
               static_cast<unsigned>(entry.parameters[0]), static_cast<unsigned>(entry.parameters[1]),
               static_cast<unsigned>(entry.parameters[2]), static_cast<unsigned>(entry.parameters[3]));
  OnOutput(text);
}

void btkStackWalker::OnError(const char* text, DWORD error, uint64_t address) {
  char line[1024];
  btk_snprintf(line, sizeof line, "ERROR: %s, GetLastError: %d (Address: %016llX)", text, static_cast<int>(error),
               static_cast<unsigned long long>(address));
  OnOutput(line);
}

void btkStackWalker::OnOutput(const char* text) {
  if (sink_ != nullptr) sink_->Print(text);
}

void PrintStackToFILE::Print(const char* text) {
  if (stream_ == nullptr) return;
  put(stream_, "%s\n", text);
  btk_fflush(stream_);
}

// ---- traceback --------------------------------------------------------------

void btk_exception_line(FILE* stream, const btk_exception_info* info, DWORD thread_id) {
  if (info == nullptr) {
    put(stream, "Exception information not proper...\n");
    return;
  }
  const char* name = nullptr;
  for (const ExceptionName& e : kExceptionNames)
    if (e.code == info->code) name = e.name;
  if (name != nullptr)
    put(stream, "Exception %s has occurred in the thread %d.\n", name, static_cast<int>(thread_id));
  else
    put(stream, "Exception %08x (unknown) has occurred in the thread %d.\n", static_cast<unsigned>(info->code),
        static_cast<int>(thread_id));
}

int btkWinTraceback(const btk_exception_info* info, DWORD thread_id, FILE* stream, HANDLE process, int max_frames) {
  std::vector<DWORD> threads;
  if ((process != nullptr && process != GetCurrentProcess()) || !list_threads(threads)) {
    DWORD error = process != nullptr && process != GetCurrentProcess() ? ERROR_NOT_SUPPORTED : GetLastError();
    put(stream, "btkWinTraceback: Couldn't get the snapshot of the current process. Error: %i\n",
        static_cast<int>(error));
    put(stream, "Fatal error occured. Cannot continue with traceback mechanism...\n");
    return 0;
  }
  if (threads.empty()) {
    put(stream, "btkWinTraceback: Couldn't retrieve information about the first thread. Error: %i\n",
        static_cast<int>(ERROR_NO_MORE_FILES));
    put(stream, "Fatal error occured. Cannot continue with traceback mechanism...\n");
    return 0;
  }
  if (max_frames <= 0) max_frames = 200;
  btkStackWalker walker(GetCurrentProcessId(), GetCurrentProcess());
  PrintStackToFILE sink(stream);
  std::vector<btkStackFrame> frames(static_cast<size_t>(max_frames));
  const DWORD self = GetCurrentThreadId();

  auto print_thread = [&](DWORD id, bool main) {
    put(stream, main ? "\nMain Thread %d\n" : "\nThread %d\n", static_cast<int>(id));
    put(stream, "=====================\n");
    int count = 0;
    if (!walker.CaptureThread(frames.data(), max_frames, &count, id == self ? 0 : id)) {
      put(stream, "btkWinTraceback: Couldn't capture the context of the thread ...\n");
      return;
    }
    walker.PrintStack(&sink, nullptr, frames.data(), count);
  };

  // The faulting thread comes first unless it is the first thread anyway.
  const bool faulting_first = info != nullptr && thread_id != 0 && thread_id != threads.front();
  if (faulting_first) {
    for (DWORD id : threads)
      if (id == thread_id) print_thread(id, false);
  }
  for (size_t i = 0; i < threads.size(); ++i) {
    if (faulting_first && threads[i] == thread_id) continue;
    print_thread(threads[i], i == 0);
  }
  return 1;
}

bool btk_exe_build_time(btkString& out) {
  char path[4096];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  if (n == 0 || n >= sizeof path) return false;
  int64_t seconds = 0;
  if (!btk_file_mtime(path, &seconds)) return false;
  btk_time_text(seconds, out);
  return !out.IsEmpty();
}

int btk_write_traceback(const btk_exception_info* info, const char* file_name, DWORD thread_id) {
  static std::mutex latch;
  std::lock_guard<std::mutex> hold(latch);
  if (!btk_traceback_claim(0)) {
    if (info != nullptr)
      btk_printf(
          "Traceback generation for thread %d with exception code %d was skipped. Traceback was already created "
          "by another thread\n",
          static_cast<int>(thread_id), static_cast<int>(info->code));
    else
      btk_printf("Traceback generation for thread %d was skipped. Traceback was already created by another thread\n",
                 static_cast<int>(thread_id));
    return 0;
  }
  if (file_name == nullptr) return 0;
  FILE* f = btk_fopen(file_name, "w");
  if (f == nullptr) return 0;
  btkString built;
  char pid[16];
  btk_snprintf(pid, sizeof pid, "%lu", static_cast<unsigned long>(GetCurrentProcessId()));
  btk_traceback_header(f, btk_exe_build_time(built) ? built.Text() : nullptr, nullptr, nullptr, ZEL_MACHINE_TYPE, pid,
                       nullptr, nullptr, nullptr);
  btk_exception_line(f, info, thread_id);
  btkWinTraceback(info, thread_id, f, GetCurrentProcess(), 200);
  btk_fclose(f);
  return 1;
}
