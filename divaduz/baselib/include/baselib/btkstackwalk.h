// Stack walks and the traceback file.
//
// btkStackWalker captures the calling thread's stack and prints it one
// frame a line through a print sink; btkWinTraceback prints the threads of
// the process; btk_write_traceback writes the whole traceback file once per
// process.
//
// The debug-help library of this system is the platform's stack capture and
// symbol lookup (plat/stack.h); a library named by DEBUG_HLP_DLL_PATH must
// load, or the walker fails to initialise. Frames are named from the exported
// symbols of their module (a program names its own functions only when it
// is linked with its symbols exported); there are no source lines, and the
// four parameters of a frame print 0. Another thread walks its own stack
// when the platform signals it (plat/thread_stack.h); one that does not
// answer within a second is listed with the line that its context could not
// be captured.
#pragma once

#include <cstdint>
#include <cstdio>

#include "baselib/btkstring.h"
#include "baselib/procutil.h"
#include "plat/types.h"

/// One captured frame: its instruction address and the address it returns
/// to (0 for the outermost frame).
struct btkStackFrame {
  uint64_t address;
  uint64_t return_address;
};

/// What is known of one frame when it is printed.
struct btkStackFrameEntry {
  uint64_t address;
  char name[1024];
  char undecorated_name[1024];
  char full_undecorated_name[1024];
  uint64_t symbol_displacement;
  uint32_t line_displacement;
  uint32_t line_number;
  char line_file_name[1024];
  int symbol_type;
  const char* symbol_type_text;
  char module_name[1024];
  uint64_t module_base;
  char loaded_image_name[1024];
  uint64_t parameters[4];
};

constexpr int BTK_FRAME_FIRST = 0;
constexpr int BTK_FRAME_NEXT = 1;
constexpr int BTK_FRAME_LAST = 2;

/// Symbol types of a module and their texts.
constexpr int BTK_SYM_NONE = 0;      // "-nosymbols-"
constexpr int BTK_SYM_PDB = 3;       // "PDB"
constexpr int BTK_SYM_EXPORT = 4;    // "-exported-"
const char* btk_symbol_type_text(int type);

class btkStackWalker {
 public:
  /// Where the printed lines go.
  class PrintSink {
   public:
    virtual ~PrintSink() = default;
    virtual void Print(const char* text) = 0;
  };

  btkStackWalker(DWORD process_id, HANDLE process);
  virtual ~btkStackWalker();
  btkStackWalker(const btkStackWalker&) = delete;
  btkStackWalker& operator=(const btkStackWalker&) = delete;

  /// Loads the library named by DEBUG_HLP_DLL_PATH once, when it is set.
  bool LoadDebugHelp();
  /// Loads and binds the library; reports "Error while initializing
  /// dbghelp.dll" through the error operation when that fails.
  bool Init();
  /// Fills frames (at most max, 512 at most) from the stack of thread (null
  /// or GetCurrentThread() name the calling thread, whose first frame is the
  /// caller's). Another thread walks its own stack when signalled; false
  /// when it does not answer within a second, or for bad arguments.
  bool CaptureStack(btkStackFrame* frames, int max, int* count, HANDLE thread);
  /// The same for a thread id (0: the calling thread).
  bool CaptureThread(btkStackFrame* frames, int max, int* count, DWORD thread_id);
  /// Prints count frames (200 for -1) through sink, one line each; an
  /// address of 0 after the first frame ends the list.
  bool PrintStack(PrintSink* sink, HANDLE thread, const btkStackFrame* frames, int count);

  int EndlessLimit() const { return endless_limit_; }
  void SetEndlessLimit(int limit) { endless_limit_ = limit; }

 protected:
  virtual void OnSymbolsInitialised() {}
  virtual void OnModuleLoaded() {}
  /// Formats the frame line and hands it to OnOutput.
  virtual void OnFrame(int type, const btkStackFrameEntry& entry);
  /// "ERROR: %s, GetLastError: %d (Address: %p)" through OnOutput.
  virtual void OnError(const char* text, DWORD error, uint64_t address);
  /// Passes the text to the print sink.
  virtual void OnOutput(const char* text);

 private:
  struct Binding;
  bool Describe(uint64_t address, btkStackFrameEntry& entry);
  bool Capture(btkStackFrame* frames, int max, int* count, DWORD thread_id);

  Binding* binding_ = nullptr;
  PrintSink* sink_ = nullptr;
  HANDLE process_;
  DWORD process_id_;
  bool initialised_ = false;
  int options_ = 63;
  int endless_limit_ = 1000;
};

/// Prints each text and a line feed on a C stream, then flushes it.
class PrintStackToFILE : public btkStackWalker::PrintSink {
 public:
  explicit PrintStackToFILE(FILE* stream) : stream_(stream) {}
  void Print(const char* text) override;

 private:
  FILE* stream_;
};

/// The exception line of the traceback file for info (or its absence).
void btk_exception_line(FILE* stream, const btk_exception_info* info, DWORD thread_id);
/// The threads of this process with their stacks (at most max_frames each)
/// on stream; thread_id names the faulting thread, printed first. 1 when
/// the threads could be listed, else 0.
int btkWinTraceback(const btk_exception_info* info, DWORD thread_id, FILE* stream, HANDLE process, int max_frames);
/// Writes the traceback file: header, exception line, threads. Only the
/// first call of the process writes; later ones print the skip line on
/// standard output and give 0. 1 when written.
int btk_write_traceback(const btk_exception_info* info, const char* file_name, DWORD thread_id);
/// The executable's build time stamp as text (the time of its file); false
/// when it cannot be read.
bool btk_exe_build_time(btkString& out);
