// The log manager's implementation: the real and do-nothing managers and
// loggers, ties, operations, per-thread records and the process-wide
// state, for the logging sources and their tests. Clients use
// baselib/btklog.h.
//
// Locks nest in this order whenever more than one is held: configuration
// lock, loggers lock, streams lock, line-format lock, a stream's own lock
// (two streams: the old one, then the new one). The list of registered
// configurations has a lock of its own that is taken last and never held
// while another is taken, so that a stream opening its next file can read
// it under its own lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "baselib/btkfsentry.h"
#include "baselib/btklog.h"
#include "baselib/btkstring.h"
#include "baselib/thr.h"
#include "btkstringmap.h"
#include "btkxarray.h"
#include "rtlcore/wrappers.h"

class btkLogStream;
class btkImplLogStream;
class btkImplLogSubStream;
class btkDummyLogSubStream;
class btkLogConfig;
struct btkLogLineFormat;

// ---- managers ---------------------------------------------------------------

class btkImplLogManager : public btkLogManager {
 public:
  btkLogger* GetLogger(const char* name, const char* description, int* status) override;
  btkLogger* FindLogger(const char* full_name) override;
  /// A singleton: references are not counted.
  int Release() override { return 1; }
};

class btkDummyLogManager : public btkLogManager {
 public:
  btkLogger* GetLogger(const char* name, const char* description, int* status) override;
  btkLogger* FindLogger(const char* full_name) override;
  int Release() override { return 1; }
};

// ---- loggers ----------------------------------------------------------------

/// One open operation of a logger.
struct LogOp {
  int key = 0;
  btkString name;
  char type = 0;
};

/// One entry of a thread's open-operation list; holds a reference.
struct LogOpT {
  btkLogger* logger;
  int key;
};

class btkImplLogger : public btkLogger {
 public:
  btkImplLogger() = default;

  btkLogger* GetSiblingLogger(const char* name, const char* description, int* status) override;
  btkLogger* GetChildLogger(const char* name, const char* description, int* status) override;
  OStream* GetStream(btkLogArea* area, LogLevelT level) override;
  void BeginOperation(const char* name) override;
  void EndOperation() override;
  /// The last release retires the logger: it leaves the manager's maps,
  /// ends its binding and waits in the pool.
  int Release() override;

  /// Sets names and description for a new or pooled logger.
  void Init(const char* prefix, const char* name, const char* description);
  /// Binds to stream (note after " created"); the caller holds the loggers lock.
  void Bind(btkLogStream* stream, const char* note);
  /// The same with the stream's lock already held by the caller.
  void BindLocked(btkLogStream* stream, const char* note);
  /// Ends the binding (note after " destroyed") and forgets the stream.
  void Unbind(const char* note);
  void UnbindLocked(const char* note);

  /// The key of this logger's newest open operation on the calling thread,
  /// -1 for none. The caller holds the stream's lock.
  int CurrentOperationKey();

  btkLogStream* Stream() const { return stream_.load(); }
  const btkString& Description() const { return description_; }
  bool CreationPending() const { return pending_ != 0; }
  int OpenOperationCount() const { return ops_.Count(); }

 private:
  /// Locks the logger's current stream (it may change under a re-tie) and returns it.
  btkLogStream* LockStream();
  void WriteCreationLine(const char* note);
  void WriteSelfLine(const btk_timeb_t& stamp, char letter, const btkString& text);

  btk_timeb_t created_{};
  btkString description_;
  btkString text2_;  // always empty
  std::atomic<btkLogStream*> stream_{nullptr};
  uint8_t pending_ = 0;
  btkClassXArray<LogOp> ops_;
};

class btkDummyLogger : public btkLogger {
 public:
  btkDummyLogger();
  btkLogger* GetSiblingLogger(const char* name, const char* description, int* status) override;
  btkLogger* GetChildLogger(const char* name, const char* description, int* status) override;
  OStream* GetStream(btkLogArea* area, LogLevelT level) override;
  void BeginOperation(const char*) override {}
  void EndOperation() override {}
  btkObject* AddRef() override { return this; }
  int Release() override { return 1; }
};

// ---- ties and thread records ------------------------------------------------

struct btkLogTie {
  btkString pattern;
  btkString exclusion;  // empty: none
  btkLogStream* stream = nullptr;  // holds a reference
  btkXArray<btkImplLogger*> loggers;

  /// The name matches the pattern and, when there is one, not the exclusion.
  bool Matches(const char* full_name) const;
};

/// The current loggers (top = current) and open operations of a thread.
struct btkLogThreadRecord {
  btkStack<btkLogger*> loggers;
  btkXArray<LogOpT> ops;
};

/// The calling thread's record (the main-thread record on the main thread
/// and while threads are off); null when it cannot be made.
btkLogThreadRecord* btk_log_thread_record();

// ---- process-wide state -----------------------------------------------------

struct btkLogGlobals {
  std::atomic<int> start_state{33};
  uint8_t logging_off = 1;
  int decimals = 3;  // the number of decimals of the seconds
  btkString config_name;
  btkFSEntry* found_config = nullptr;
  std::atomic<uint8_t> configured{0};

  thrMutex* config_lock = nullptr;    // not recursive
  thrMutex* loggers_lock = nullptr;
  thrMutex* streams_lock = nullptr;
  thrMutex* format_lock = nullptr;
  thrMutex* configs_lock = nullptr;   // leaf: the registered configurations

  btkNonOwnerStringMap<btkLogArea*>* areas = nullptr;
  btkStringMap<LogLevelT>* configured_levels = nullptr;
  btkLogArea* primary = nullptr;
  btkLogLineFormat* default_format = nullptr;
  btkString log_dir;
  btkString base_name;

  btkNonOwnerStringMap<btkLogStream*>* streams = nullptr;
  btkXArray<btkImplLogSubStream*>* substream_pool = nullptr;  // free ones
  btkXArray<btkLogTie*>* ties = nullptr;

  btkNonOwnerStringMap<btkImplLogger*>* loggers = nullptr;
  btkMap<btkImplLogger*, btkLogTie*>* logger_ties = nullptr;
  btkXArray<btkImplLogger*>* logger_pool = nullptr;  // free ones

  btkXArray<btkLogConfig*>* configs = nullptr;  // registered, each holding a reference
  btkNonOwnerStringMap<int>* key_types = nullptr;

  btkLogManager* manager = nullptr;
  btkDummyLogManager* dummy_manager = nullptr;
  btkDummyLogger* dummy_logger = nullptr;
  btkLogStream* dummy_stream = nullptr;
  btkDummyLogSubStream* dummy_substream = nullptr;

  thrLocal* thread_slot = nullptr;
  btkLogThreadRecord* main_record = nullptr;
  std::atomic<int> next_key{0};
};

/// The state after the start-up (runs it when needed); never null.
btkLogGlobals* btk_log_globals();
/// Takes the manager back to before its start, so that the next call starts
/// it anew: the main thread's operations and current loggers end, and
/// every logger, stream (its file closed), tie, area and registered
/// configuration's reference goes, with no more lines written. For tests
/// that start it in a process they share; no other thread may log or hold
/// a thread record meanwhile.
void btk_log_forget();
/// True once started with logging on.
bool btk_log_on();

/// Gets a logger under prefix: what GetLogger, GetChildLogger and
/// GetSiblingLogger share.
btkLogger* btk_log_get_logger(const char* prefix, const char* name, const char* description, int* status);

/// The newest tie that matches the name; the caller holds the streams lock.
btkLogTie* btk_log_find_tie(const char* full_name);

/// The base name of a stream for a file name: the file-name part, without
/// its extension when that is a decimal number.
btkString btk_log_stream_base_name(const char* file_name);
/// Whether text is a non-empty run of decimal digits that fits an int;
/// the value goes to out.
bool btk_log_decimal(const char* text, int* out);

/// The native path of a stream: directory joined with the base name.
btkString btk_log_stream_path(const char* directory, const char* base_name);

/// The configuration-file lookup of btk_log_find_config without the start
/// hook, for the start-up itself.
bool btk_log_find_config_at_start(btkLogGlobals* state, const char* name, const char* directory);

/// The millisecond time stamp of now.
btk_timeb_t btk_log_now();
