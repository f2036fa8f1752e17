// btkProcess: one child or attached process. It starts a command as a new
// process (or opens a running one by its id), tells whether it still runs,
// waits for its end with or without a time-out, collects its exit code and
// names its image file. The launcher runs its commands through it.
//
// Text that comes from outside (file names, URLs, arguments handed on)
// must never reach the command interpreter as part of a command line:
//
//   btkProcess viewer;                                  // an argument vector
//   const char* args[] = {"/usr/bin/viewer", "--open", user_file};
//   viewer.StartArgsDefault(args, 3, nullptr, 0);
//
//   btkProcess app;                                     // the installation's
//   const char* passed[] = {model_name, url};           // command line, with
//   app.StartShellArgsDefault(run_line, passed, 2,      // outside arguments as
//                             nullptr, 7);              // "$1", "$2", ...
//
// On this system the interpreter is a POSIX shell (COMSPEC when set, else
// /bin/sh); the flag-4 start hands it the whole command line as one script.
//
// Failures return false (GetImageName: 1) and leave a status code in the
// object's status field (btkObject::Status). An attached process that is
// not our child can be tested and waited for, but its exit code cannot be
// known, so Wait keeps failing with 139 for it.
#pragma once

#include <cstdint>

#include "baselib/btkobject.h"
#include "baselib/btkstring.h"
#include "baselib/eventdisp.h"
#include "plat/types.h"

/// Start flags (combined by OR).
constexpr int BTK_PROC_NEW_GROUP = 1;   // the child leads a new process group
constexpr int BTK_PROC_HIDDEN = 2;      // no visible window
constexpr int BTK_PROC_SHELL = 4;       // through the command interpreter (Start only)
constexpr int BTK_PROC_NO_INHERIT = 8;  // no inherited handles, no standard handles

/// Status codes of the process object.
constexpr int BTK_PROC_NO_INPUT_HANDLE = 129;   // start: the input stream has no handle
constexpr int BTK_PROC_NO_OUTPUT_HANDLE = 130;  // start: the output stream has no handle
constexpr int BTK_PROC_NO_ERROR_HANDLE = 131;   // start: the error stream has no handle
constexpr int BTK_PROC_NOT_STARTED = 134;       // start or attach failed
constexpr int BTK_PROC_NOT_ACTIVE = 138;        // wait: no process held
constexpr int BTK_PROC_BUSY = 139;              // wait: not ended; attach: one is held
constexpr int BTK_PROC_NOT_PENDING = 141;       // wait: the exit code is not pending

class btkProcess : public btkObject {
 public:
  /// A stream that can feed a child's standard input.
  class IStream {
   public:
    constexpr IStream() = default;
    virtual ~IStream();
    /// The operating-system handle behind the stream; -1 when it has none.
    virtual HANDLE InputHandle() const;
  };

  /// A stream that can take a child's standard output or error.
  class OStream {
   public:
    constexpr OStream() = default;
    virtual ~OStream();
    /// The operating-system handle behind the stream; -1 when it has none.
    virtual HANDLE OutputHandle() const;
  };

  class DefaultStream : public IStream, public OStream {
   public:
    constexpr DefaultStream() = default;
  };

  /// Stands for this process's own standard stream: start asks it for no
  /// handle and the child shares ours.
  static DefaultStream StdStream;

  /// An event that fires when the bound process ends.
  class ExitEvent : public btkEvent {
   public:
    ExitEvent() = default;
    explicit ExitEvent(btkProcess* process) { Bind(process); }
    /// Unbound (no base event) unless the process is active with its exit
    /// pending; then a process event on its handle.
    void Bind(btkProcess* process);
    bool Confirm() override;
    /// Binds again when the process's handle changed.
    void Prepare() override;

    HANDLE BoundHandle() const { return handle_; }

   private:
    btkProcess* process_ = nullptr;  // not owned
    HANDLE handle_ = INVALID_HANDLE_VALUE;
  };

  btkProcess() = default;
  btkProcess(const btkProcess&) = delete;
  btkProcess& operator=(const btkProcess&) = delete;
  /// Closes the handle when active; never ends the child.
  ~btkProcess() override;

  /// Starts the command line (split by the Windows rules into the program
  /// and its arguments; with BTK_PROC_SHELL the whole line is one script
  /// for the interpreter) in directory (null or empty: ours).
  bool Start(const char* command, IStream& in, OStream& out, OStream& err, const char* directory, int flags);
  /// Start with StdStream for all three streams.
  bool StartDefault(const char* command, const char* directory, int flags);

  /// Starts args[0] (a path, or a name looked up in PATH) with args[1..count-1]
  /// as its arguments, each arriving exactly as given; no interpreter is
  /// involved and BTK_PROC_SHELL is ignored.
  bool StartArgs(const char* const* args, int count, IStream& in, OStream& out, OStream& err,
                 const char* directory, int flags);
  bool StartArgsDefault(const char* const* args, int count, const char* directory, int flags);

  /// Runs command (text the installation wrote, never outside text)
  /// through the interpreter as  sh -c 'command "$@"' sh args... : the
  /// arguments reach the command as positional parameters and are never
  /// read as shell syntax. BTK_PROC_SHELL is implied.
  bool StartShellArgs(const char* command, const char* const* args, int count, IStream& in, OStream& out,
                      OStream& err, const char* directory, int flags);
  bool StartShellArgsDefault(const char* command, const char* const* args, int count, const char* directory,
                             int flags);

  /// Opens the running process with that id.
  bool Attach(DWORD process_id);
  /// False when not active; else whether the process still runs.
  bool IsRunning();
  /// Collects the exit code of a process that has ended; never blocks.
  bool Wait(int& exit_code);
  /// Blocks until the process ends or the time-out passes (seconds
  /// 2,147,483,647: no limit; microseconds 0 to 999,999); true when it ended.
  bool WaitTimeout(int seconds, int microseconds);
  /// The full path of the process's image file; 0 on success, 1 on failure
  /// (among them a name longer than 259 characters).
  int GetImageName(btkString& name);
  /// Releases the process handle (collecting the exit code when the
  /// process has ended).
  virtual void Close();

  DWORD ProcessId() const { return process_id_; }
  HANDLE Handle() const { return handle_; }
  int ExitCode() const { return exit_code_; }
  bool IsActive() const { return active_ != 0; }
  bool ExitPending() const { return exit_pending_ != 0; }
  bool NewProcessGroup() const { return new_group_ != 0; }

 private:
  /// Status 129-131 for a stream without a handle; else the three handles.
  bool StreamHandles(IStream& in, OStream& out, OStream& err, HANDLE handles[3]);
  /// Creates the process from a prepared command line.
  bool Create(const char* line, const HANDLE handles[3], const char* directory, int flags);
  /// Creates the process from an argument vector.
  bool CreateFromArgs(const char* const* args, int count, const HANDLE handles[3], const char* directory,
                      int flags);

  HANDLE handle_ = INVALID_HANDLE_VALUE;  // 0 after Close
  DWORD process_id_ = 0;
  int32_t exit_code_ = 0;
  uint8_t exit_pending_ = 0;
  uint8_t new_group_ = 0;
  uint8_t active_ = 0;
};
