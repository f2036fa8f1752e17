// The log manager: its process-wide state and lazy start-up, the access
// function that loads the configuration on first use, the tie operation,
// the per-thread records and the exit clean-up.
#include <cstring>
#include <new>

#include "baselib/btklogconfig.h"
#include "baselib/btklogmgr.h"
#include "baselib/btklogstream.h"
#include "baselib/btkevent.h"
#include "baselib/sysinfo.h"
#include "eventcore_internal.h"
#include "rtlcore/modreg.h"
#include "rtlcore/status.h"
#include "rtlcore/thread_record.h"

namespace {

// Null until run_startup has made the state, and null again after btk_log_forget. Code outside
// this file goes through btk_log_globals, which does not return null.
btkLogGlobals* g = nullptr;
// Becomes BTK_E_OK as the last step of run_startup. If the state could not be allocated it keeps
// its first value, and btk_log_state goes on returning that.
std::atomic<int> g_start_state{BTK_E_NOT_INITIALIZED};
btk_once g_once{};

int started_hook() { return g_start_state.load(std::memory_order_acquire); }
int startup_hook();

// Every public entry point calls through here first, so the start-up runs
// on first use from whichever thread comes first; thr_call_once makes the
// others wait until it is done.
std::atomic<int (*)()> g_hook{&startup_hook};

// Any address inside this library names its module for the exit handlers.
const char g_module_marker = 0;

// True only for the exact text "t": an unset variable, "1" or "true" all count as no.
bool env_is_t(const char* name) {
  btkString value;
  return btk_getenv_string(name, value) && value == "t";
}

// The text after the last '/'.
const char* last_component(const char* text) {
  // The result points into the argument, so it lives no longer than that text. "logs/run" gives
  // "run", and "logs/" gives an empty text, which btk_log_tie refuses.
  const char* slash = std::strrchr(text, '/');
  return slash != nullptr ? slash + 1 : text;
}

// Ends what a thread left open: first its operations, which still need their loggers, then the
// references held by its stack of current loggers.
void end_thread_record(btkLogThreadRecord* record) {
  if (record == nullptr) return;
  // Ending the oldest entry's logger ends everything opened after it; a
  // logger with older operations of its own needs further rounds.
  while (!record->ops.IsEmpty()) {
    // EndOperation ends the logger's newest entry, not necessarily element 0. With the entries A1,
    // B2, A3 the first round ends only A3, and the second ends B2 and then A1, so the count goes
    // 3, 2, 0.
    const int before = record->ops.Count();
    btkLogger* logger = record->ops[0].logger;
    logger->EndOperation();
    // The count must fall in each round or the loop would never finish, so an entry that its
    // logger did not remove is taken out by hand.
    if (record->ops.Count() >= before) {
      // Not ended by its logger: drop the entry and its reference.
      record->ops.RemoveAt(0);
      // Gives back the reference BeginOperation took when it added the entry. EndOperation does
      // the same on its own path.
      logger->Release();
    }
  }
  btkLogger* logger = nullptr;
  while (record->loggers.Pop(&logger)) {
    if (logger != nullptr) logger->Release();
  }
}

// Runs as the thread's exit handler, registered by btk_log_thread_record with the record as its
// argument, and frees that record.
void thread_exit(void* arg) {
  auto* record = static_cast<btkLogThreadRecord*>(arg);
  // This has to come while the slot still holds the record. EndOperation finds the record through
  // the slot, and with an empty slot it would be given a fresh record without any operations.
  end_thread_record(record);
  // The slot is cleared before the delete, so that a later lookup on this thread cannot return
  // freed memory. The test leaves the slot alone if it holds some other record.
  if (g != nullptr && g->thread_slot != nullptr && g->thread_slot->Get() == record) g->thread_slot->Set(nullptr);
  delete record;
}

// Covers the main thread's record and the pooled record streams. It is both an exit handler and a
// step of btk_log_forget, and it empties each list it works through, so a second run on the same
// state finds nothing left.
void exit_cleanup(void*) {
  if (g == nullptr || g->main_record == nullptr) return;
  end_thread_record(g->main_record);
  if (g->substream_pool != nullptr) {
    // The pool is shared with GetStream and WriteRecord, which take from it and add to it under
    // this same lock.
    if (g->streams_lock != nullptr) g->streams_lock->Lock();
    for (int i = 0; i < g->substream_pool->Count(); ++i) delete (*g->substream_pool)[i];
    g->substream_pool->Clear();
    if (g->streams_lock != nullptr) g->streams_lock->Unlock();
  }
  g->main_record->loggers.Clear();
  g->main_record->ops.Clear();
}

// The sixteen keys, for the configuration key map.
constexpr const char* kKeys[] = {"log_dir_path", "log_base_name", "time_format", "date_format",
                                 "columns", "columns_sep", "tm_comp_sep", "verbose_level",
                                 "time_precision", "use_local_time", "report_areas", "suppress_mute_loggers",
                                 "enable", "disable", "tie", "untie"};

// Loads the found file and applies it, under the configuration lock.
int load_configuration() {
  thrMutexLock lock(g->config_lock);
  // Callers test this flag without the lock. A thread that waited here while another one loaded
  // the file finds it set and must not apply the file twice.
  if (g->configured.load() != 0) return BTK_E_OK;
  auto* config = new btkLogFileConfig();
  if (config == nullptr) return BTK_E_NO_MEMORY;
  // This reference keeps the configuration alive through loading and applying. It is released
  // below on success and failure alike.
  config->AddRef();
  int status = config->Load(g->found_config->NativeText());
  if (status == BTK_E_OK) {
    status = btk_log_apply_config(config);
    // The flag is set only when both steps succeeded, so after a failure the next call of
    // btk_log_manager tries the file again.
    if (status == BTK_E_OK) g->configured.store(1);
  }
  config->Release();
  return status;
}

// The body of the one-time start-up. It ends in one of two states: off, where the dummy objects
// answer everything, or on, with the real manager, its locks, its tables and the default tie.
void run_startup(void*) {
  auto* state = new (std::nothrow) btkLogGlobals();
  if (state == nullptr) return;  // the start state stays 33: every answer is "off"
  g = state;

  // What both modes need; the dummy objects come first.
  g->thread_slot = new thrLocal();
  g->main_record = new (std::nothrow) btkLogThreadRecord();
  g->dummy_stream = new btkDummyLogStream();
  g->dummy_substream = new btkDummyLogSubStream();
  g->dummy_logger = new btkDummyLogger();
  g->dummy_manager = new btkDummyLogManager();
  g->key_types = new (std::nothrow) btkNonOwnerStringMap<int>();
  // Without the map the start-up goes on, and key_types stays null. The keys are the literals of
  // kKeys, which last as long as the process.
  if (g->key_types != nullptr) {
    for (const char* key : kKeys) {
      int32_t type = 0;
      btk_log_config_key_type(key, &type);
      g->key_types->Insert(key, type);
    }
  }

  // The switch and the configuration file.
  if (g->logging_off != 0 && env_is_t("VRQ_LOG_ACTIVATE")) {
    btkString name;
    // Set but empty counts as unset.
    if (!btk_getenv_string("VRQ_LOG_CONFIG", name) || name.IsEmpty()) name = "logging.cfg";
    g->config_name = name;
    if (btk_log_find_config_at_start(g, nullptr, nullptr)) g->logging_off = 0;
  }
  // Gives the name a value also when the branch above was not taken.
  if (g->config_name.IsEmpty()) g->config_name = "logging.cfg";

  if (g->logging_off != 0) {
    // Off for the life of the process.
    g->manager = g->dummy_manager;
    g_hook.store(&started_hook, std::memory_order_release);
    btk_baselib_atexit(exit_cleanup, nullptr);
    // Being switched off is not a start-up error. The state is BTK_E_OK here too, and callers
    // learn about "off" from logging_off or btk_log_on.
    g_start_state.store(BTK_E_OK, std::memory_order_release);
    return;
  }

  // The real manager's state.
  g->config_lock = new thrMutex(false);
  // Where these locks nest, loggers_lock is taken before streams_lock, and a stream's own lock
  // after both. New code has to keep this order, or two threads can block each other.
  g->loggers_lock = new thrMutex(true);
  g->streams_lock = new thrMutex(true);
  g->format_lock = new thrMutex(true);
  g->configs_lock = new thrMutex(true);
  g->areas = new btkNonOwnerStringMap<btkLogArea*>();
  g->primary = new btkLogArea();
  g->primary->description = "Primary logging area";
  g->areas->Insert(g->primary->name.Text(), g->primary);
  g->configured_levels = new btkStringMap<LogLevelT>();
  g->default_format = new btkLogLineFormat();
  g->default_format->SetDecimals(g->decimals);
  {
    // Fills the cached zone and date texts and the time they run out. New file streams copy this
    // format, so they start with the texts ready, and WriteLine renews them later.
    const int64_t now = btk_time(nullptr);
    g->default_format->ComputeRefreshTime(now);
    g->default_format->ComputeZoneText(now);
    g->default_format->ComputeDateText(now);
  }
  if (!btk_getenv_string("VRQ_LOG_DIR", g->log_dir)) g->log_dir = ".";
  btkString base;
  // Only the last component counts: "/tmp/run" gives "run". A value ending in '/' gives an empty
  // name, which the next line replaces with the program's name.
  if (btk_getenv_string("VRQ_LOG_BASENAME", base)) g->base_name = last_component(base.Text());
  if (g->base_name.IsEmpty()) btk_program_base_name(&g->base_name);
  g->streams = new btkNonOwnerStringMap<btkLogStream*>();
  g->substream_pool = new btkXArray<btkImplLogSubStream*>();
  g->logger_pool = new btkXArray<btkImplLogger*>();
  g->ties = new btkXArray<btkLogTie*>();
  g->loggers = new btkNonOwnerStringMap<btkImplLogger*>();
  // Keyed by the logger's address, not its name, so an entry stays with one object.
  g->logger_ties = new btkMap<btkImplLogger*, btkLogTie*>(btk_cmp_pointer);
  g->configs = new btkXArray<btkLogConfig*>();
  g->manager = new btkImplLogManager();
  // The default tie: it matches every name and leads to the dummy stream. It must stay element 0,
  // since btk_log_find_tie reaches it last and btk_log_untie never removes it.
  auto* tie = new btkLogTie();
  tie->pattern = "*";
  tie->stream = g->dummy_stream;
  g->streams->Insert(g->dummy_stream->Name(), g->dummy_stream);
  g->ties->Append(tie);

  // Started: calls now reach the real manager.
  g_hook.store(&started_hook, std::memory_order_release);
  btk_baselib_atexit(exit_cleanup, nullptr);
  // Comes after the hook was changed: a call of btk_log_state from in here would otherwise enter
  // thr_call_once again while its function is still running. Without the variable, loading waits
  // for the first btk_log_manager call.
  if (env_is_t("BTK_LOG_INIT_LOGMANAGER")) load_configuration();

  // Stored last, so a thread that reads BTK_E_OK here also sees the finished tables.
  g_start_state.store(BTK_E_OK, std::memory_order_release);
}

// When the allocation in run_startup failed, this stays the hook. Later calls pass through
// thr_call_once without a second attempt and return the unchanged start state.
int startup_hook() {
  thr_call_once(&g_once, nullptr, run_startup, nullptr);
  return g_start_state.load(std::memory_order_acquire);
}

}  // namespace

// ---- state ------------------------------------------------------------------

int btk_log_state() { return g_hook.load(std::memory_order_acquire)(); }

// The call of btk_log_state is made for its effect: it runs the start-up if this is the first use.
// The result is not null, but its members can be, which is why callers test them.
btkLogGlobals* btk_log_globals() {
  btk_log_state();
  if (g == nullptr) {
    // The start-up could not even make its state: answer with a state that
    // says "off" and has no objects behind it.
    static btkLogGlobals off;
    return &off;
  }
  return g;
}

// Takes the whole state down and makes the next call start afresh. Tables and objects are deleted
// without their locks, so no other thread may be using the logging meanwhile.
void btk_log_forget() {
  if (g != nullptr) {
    // The main thread's operations and current loggers end, the pooled
    // record streams go; the rest goes without lines, files closed.
    exit_cleanup(nullptr);
    btkLogGlobals* s = g;
    // Cleared before the deletes, while the hook still says "started". A destructor that asks for
    // the globals then gets the static "off" state, neither a half-deleted one nor a new start-up.
    g = nullptr;
    if (s->loggers != nullptr) {
      // Live loggers are in this map and retired ones in the pool below. Release takes a logger
      // out of the map before pooling it, so no logger is deleted twice.
      for (int i = 0; i < s->loggers->Count(); ++i) delete s->loggers->ValueAt(i);
    }
    if (s->logger_pool != nullptr) {
      for (int i = 0; i < s->logger_pool->Count(); ++i) delete (*s->logger_pool)[i];
    }
    if (s->ties != nullptr) {
      for (int i = 0; i < s->ties->Count(); ++i) delete (*s->ties)[i];
    }
    if (s->streams != nullptr) {
      for (int i = 0; i < s->streams->Count(); ++i) {
        // The start-up registered the dummy stream in this map too, but it is deleted with the
        // other dummies further down.
        if (s->streams->ValueAt(i) != s->dummy_stream) delete s->streams->ValueAt(i);
      }
    }
    if (s->configs != nullptr) {
      // Configurations are reference counted, so the list gives up its reference and does not
      // delete them.
      for (int i = 0; i < s->configs->Count(); ++i) (*s->configs)[i]->Release();
    }
    delete s->loggers;
    delete s->logger_pool;
    delete s->logger_ties;
    delete s->ties;
    delete s->streams;
    delete s->substream_pool;
    delete s->configs;
    delete s->key_types;
    delete s->configured_levels;
    delete s->default_format;
    delete s->primary;
    delete s->areas;
    delete s->found_config;
    // When logging is off, both pointers name the same object, and it must be deleted once.
    if (s->manager != s->dummy_manager) delete s->manager;
    delete s->dummy_manager;
    delete s->dummy_logger;
    delete s->dummy_stream;
    delete s->dummy_substream;
    delete s->config_lock;
    delete s->loggers_lock;
    delete s->streams_lock;
    delete s->format_lock;
    delete s->configs_lock;
    delete s->thread_slot;
    delete s->main_record;
    delete s;
  }
  // A fresh once-object lets run_startup run again. The hook is put back last, so no call can get
  // to the start-up before the once-object and the start state are reset.
  g_once = btk_once{};
  g_start_state.store(BTK_E_NOT_INITIALIZED, std::memory_order_release);
  g_hook.store(&startup_hook, std::memory_order_release);
}

bool btk_log_on() {
  btkLogGlobals* state = btk_log_globals();
  return state->logging_off == 0 && state->manager != nullptr;
}

uint64_t btk_system_time() { return btk_system_clock(); }

btk_timeb_t btk_log_now() {
  btk_timeb_t stamp{};
  btk_ftime(&stamp);
  return stamp;
}

// Accepts digits only: no sign, no blank, no empty text. On failure the output is left as it was,
// and callers that only want the test pass null for it.
bool btk_log_decimal(const char* text, int* out) {
  if (text == nullptr || *text == '\0') return false;
  int64_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    // Tested after each digit, so a long text cannot overflow the 64-bit value. "2147483647" is
    // accepted and "2147483648" is not.
    if (value > INT32_MAX) return false;
  }
  if (out != nullptr) *out = static_cast<int>(value);
  return true;
}

// Cuts off a file number, so that a numbered file leads back to its stream: "logs/run.12" gives
// "run". "run.log" stays whole, and "run.3.4" loses only its last part.
btkString btk_log_stream_base_name(const char* file_name) {
  const char* name = last_component(file_name != nullptr ? file_name : "");
  const char* dot = std::strrchr(name, '.');
  // A name that is only a number after its dot (".5") keeps it.
  if (dot != nullptr && dot != name && btk_log_decimal(dot + 1, nullptr))
    return btkString(name, static_cast<int>(dot - name));
  return btkString(name);
}

// ---- thread records ---------------------------------------------------------

btkLogThreadRecord* btk_log_thread_record() {
  btkLogGlobals* state = btk_log_globals();
  // The main thread's record belongs to the state and is not kept in the slot. Callers have to
  // expect null, here and when the allocation below fails.
  if (thr_is_main_thread() || state->thread_slot == nullptr) return state->main_record;
  auto* record = static_cast<btkLogThreadRecord*>(state->thread_slot->Get());
  if (record != nullptr) return record;
  record = new (std::nothrow) btkLogThreadRecord();
  if (record == nullptr) return nullptr;
  // A record that the slot did not take could not be found again, and each call would make
  // another, so it is dropped at once.
  if (!state->thread_slot->Set(record)) {
    delete record;
    return nullptr;
  }
  // A thread the thread library did not start gets a run-time record, which
  // runs its exit handlers when the thread ends.
  if (btk_thread_record() == nullptr) btk_thread_record_create(nullptr);
  btk_thread_atexit_add(&g_module_marker, thread_exit, record, 0);
  return record;
}

// Replaces the top of the calling thread's stack instead of pushing. The new logger gains a
// reference, and the previous one is returned with the reference the stack held, which is now the
// caller's to release. Null selects the dummy logger.
btkLogger* btk_log_set_current_logger(btkLogger* logger) {
  btkLogGlobals* state = btk_log_globals();
  btkLogger* dummy = state->dummy_logger;
  if (logger == nullptr) logger = dummy;
  btkLogThreadRecord* record = btk_log_thread_record();
  if (record == nullptr || logger == nullptr) return dummy;
  // On a thread's first use the stack is empty, and Top needs an element to return.
  if (record->loggers.IsEmpty() && !record->loggers.Push(dummy)) return dummy;
  btkLogger* previous = record->loggers.Top();
  logger->AddRef();
  record->loggers.Top() = logger;
  return previous;
}

// ---- the access function and the managers -----------------------------------

btkLogManager* btk_log_manager(int* status) {
  btkLogGlobals* state = btk_log_globals();
  btkLogManager* dummy = state->dummy_manager;
  // The status goes in and out: a caller that already carries an error gets the dummy manager, and
  // nothing is loaded.
  if (status != nullptr && *status != 0) return dummy;
  if (state->logging_off != 0 || state->found_config == nullptr || state->manager == nullptr) return dummy;
  // A quick test without the lock; load_configuration repeats it under the lock. If loading fails,
  // the status reports it, yet the real manager is still returned.
  if (state->configured.load() == 0) {
    const int result = load_configuration();
    if (status != nullptr) *status = result;
  }
  return state->manager;
}

btkLogger* btkImplLogManager::GetLogger(const char* name, const char* description, int* status) {
  return btk_log_get_logger("", name, description, status);
}

// Only looks up, never creates. A logger that is found comes with a reference for the caller to
// release; an unknown or null name gives the dummy logger.
btkLogger* btkImplLogManager::FindLogger(const char* full_name) {
  btkLogGlobals* state = btk_log_globals();
  if (full_name == nullptr || state->loggers == nullptr) return state->dummy_logger;
  thrMutexLock lock(state->loggers_lock);
  btkImplLogger* logger = nullptr;
  if (!state->loggers->Lookup(full_name, &logger) || logger == nullptr) return state->dummy_logger;
  logger->AddRef();
  return logger;
}

btkLogger* btkDummyLogManager::GetLogger(const char*, const char*, int*) {
  return btk_log_globals()->dummy_logger;
}

btkLogger* btkDummyLogManager::FindLogger(const char*) { return btk_log_globals()->dummy_logger; }

// ---- ties -------------------------------------------------------------------

bool btkLogTie::Matches(const char* full_name) const {
  btkString name(full_name);
  if (!name.Matches(pattern.Text())) return false;
  // The exclusion wins: a name that matches both patterns does not belong to the tie.
  return exclusion.IsEmpty() || !name.Matches(exclusion.Text());
}

// Goes from the newest tie to the oldest, so a later tie overrides earlier ones.
// btk_log_get_logger holds streams_lock around the call, since the list may change otherwise.
btkLogTie* btk_log_find_tie(const char* full_name) {
  btkLogGlobals* state = btk_log_globals();
  if (state->ties == nullptr) return nullptr;
  for (int i = state->ties->Count() - 1; i >= 0; --i) {
    btkLogTie* tie = (*state->ties)[i];
    if (tie->Matches(full_name)) return tie;
  }
  return nullptr;
}

int btk_log_tie(const char* pattern, const char* exclusion, const char* directory, const char* file_name) {
  // With logging off each request succeeds without effect, even one whose arguments would be
  // refused below.
  if (!btk_log_on()) return BTK_E_OK;
  btkLogGlobals* state = btk_log_globals();
  if (pattern == nullptr || *pattern == '\0' || file_name == nullptr) return BTK_E_INVALID_ARG;

  btkString dir;
  if (directory != nullptr && *directory != '\0') {
    dir = directory;
  } else {
    thrMutexLock lock(state->format_lock);
    dir = state->log_dir;
  }
  const char* name = last_component(file_name);
  if (*name == '\0') return BTK_E_INVALID_ARG;
  // "run" and "run.3" in one directory give the same stream name, so both targets share one
  // stream.
  const btkString base = btk_log_stream_base_name(name);
  const btkString stream_name = btk_log_stream_path(dir.Text(), base.Text());
  const char* excl = exclusion != nullptr ? exclusion : "";

  thrMutexLock loggers_lock(state->loggers_lock);
  thrMutexLock streams_lock(state->streams_lock);

  btkLogTie* tie = nullptr;
  // An existing tie with the same pattern and exclusion is pointed at the new stream and keeps its
  // place in the order. Tying "*" without an exclusion therefore changes the default tie itself.
  for (int i = state->ties->Count() - 1; i >= 0; --i) {
    btkLogTie* t = (*state->ties)[i];
    if (t->pattern == pattern && t->exclusion == excl) {
      tie = t;
      break;
    }
  }

  btkLogStream* stream = nullptr;
  if (!state->streams->Lookup(stream_name.Text(), &stream) || stream == nullptr) {
    btkLogLineFormat format;
    {
      thrMutexLock lock(state->format_lock);
      format = *state->default_format;
    }
    int status = BTK_E_OK;
    // The constructor prepares the directory and reports through the status. It creates no log
    // file yet; that happens with the first line.
    auto* file_stream = new btkFileLogStream(dir.Text(), name, format, &status);
    if (file_stream == nullptr) return BTK_E_NO_MEMORY;
    if (status != BTK_E_OK) {
      delete file_stream;
      return status;
    }
    stream = file_stream;
    state->streams->Insert(stream->Name(), stream);
  }

  if (tie == nullptr) {
    tie = new (std::nothrow) btkLogTie();
    if (tie == nullptr) return BTK_E_NO_MEMORY;
    tie->pattern = pattern;
    tie->exclusion = excl;
    tie->stream = stream;
    // The tie's own reference. It is given back when the tie is removed or moves to another
    // stream.
    stream->AddRef();
    state->ties->Append(tie);
    // The new tie is the newest: it takes every logger it matches.
    for (int i = 0; i < state->loggers->Count(); ++i) {
      btkImplLogger* logger = state->loggers->ValueAt(i);
      if (!tie->Matches(logger->FullName().Text())) continue;
      btkLogTie* old_tie = nullptr;
      // A logger is listed under one tie at a time, so it leaves the old tie's list before it
      // joins the new one.
      if (state->logger_ties->Lookup(logger, &old_tie) && old_tie != nullptr) {
        for (int j = 0; j < old_tie->loggers.Count(); ++j) {
          if (old_tie->loggers[j] == logger) {
            old_tie->loggers.RemoveAt(j);
            break;
          }
        }
      }
      btkLogStream* old_stream = logger->Stream();
      // When both ties lead to the same stream, only the bookkeeping changes, and no closing or
      // opening lines are written.
      if (old_stream != stream) {
        // Both streams stay locked during the move, so no other thread can write a line between
        // the closing line on the old stream and the opening line on the new one.
        old_stream->Lock();
        stream->Lock();
        logger->UnbindLocked(" (AUTO)");
        logger->BindLocked(stream, " (AUTO)");
        stream->Unlock();
        old_stream->Unlock();
      }
      state->logger_ties->Insert(logger, tie);
      tie->loggers.Append(logger);
    }
  } else if (tie->stream != stream) {
    btkLogStream* old_stream = tie->stream;
    old_stream->Lock();
    stream->Lock();
    for (int i = 0; i < tie->loggers.Count(); ++i) {
      btkImplLogger* logger = tie->loggers[i];
      // Nothing was visible on the dummy stream, so a logger that leaves it gets a plain creation
      // line without the "(AUTO)" mark.
      if (old_stream == state->dummy_stream) {
        logger->UnbindLocked(nullptr);
        logger->BindLocked(stream, "");
      } else {
        logger->UnbindLocked(" (AUTO)");
        logger->BindLocked(stream, " (AUTO)");
      }
    }
    stream->Unlock();
    old_stream->Unlock();
    // The new reference is taken before the old one is dropped. The old stream is released only
    // after its unlock, and if that was its last reference, a file stream closes its file.
    stream->AddRef();
    tie->stream = stream;
    old_stream->Release();
  }
  return BTK_E_OK;
}

// Splits a target into directory and name: "logs/run" gives "logs" and "run". A bare "run" leaves
// the directory empty, and btk_log_tie then uses the configured one.
int btk_log_tie_to_file(const char* pattern, const char* exclusion, const char* target) {
  if (!btk_log_on()) return BTK_E_OK;
  if (target == nullptr) return BTK_E_INVALID_ARG;
  const char* name = last_component(target);
  btkString directory;
  if (name != target) {
    // The parent's text; a target right under the root keeps the root.
    btkFSEntry parent = btkFSEntry(target).GetParent();
    // For "/run" the name starts one character in, so the text kept is "/".
    directory = parent.IsEmpty() ? btkString(target, static_cast<int>(name - target)) : btkString(parent.NativeText());
  }
  return btk_log_tie(pattern, exclusion, directory.Text(), name);
}

int btk_log_untie(const char* pattern, const char* exclusion) {
  if (!btk_log_on()) return BTK_E_OK;
  if (pattern == nullptr) return BTK_E_INVALID_ARG;
  btkLogGlobals* state = btk_log_globals();
  const char* excl = exclusion != nullptr ? exclusion : "";

  thrMutexLock loggers_lock(state->loggers_lock);
  thrMutexLock streams_lock(state->streams_lock);
  int index = -1;
  // Stops at element 1, so the default tie cannot be removed. Asking for it gives BTK_E_NOT_FOUND.
  for (int i = state->ties->Count() - 1; i >= 1; --i) {
    btkLogTie* t = (*state->ties)[i];
    if (t->pattern == pattern && t->exclusion == excl) {
      index = i;
      break;
    }
  }
  if (index < 0) return BTK_E_NOT_FOUND;

  btkLogTie* tie = (*state->ties)[index];
  // Removing the element leaves the positions below it unchanged, so the search for an earlier tie
  // can start at index - 1.
  state->ties->RemoveAt(index);
  btkLogStream* stream = tie->stream;
  stream->Lock();
  for (int i = 0; i < tie->loggers.Count(); ++i) {
    btkImplLogger* logger = tie->loggers[i];
    state->logger_ties->RemoveKey(logger);
    logger->UnbindLocked(" (AUTO)");
    // Back to the nearest earlier tie that matches; the default tie at
    // element 0 matches every name.
    for (int j = index - 1; j >= 0; --j) {
      btkLogTie* earlier = (*state->ties)[j];
      if (!earlier->Matches(logger->FullName().Text())) continue;
      earlier->stream->Lock();
      logger->BindLocked(earlier->stream, " (AUTO)");
      earlier->stream->Unlock();
      state->logger_ties->Insert(logger, earlier);
      earlier->loggers.Append(logger);
      break;
    }
  }
  stream->Unlock();
  // Drops the tie's reference only after its loggers have moved away. A file stream that nobody
  // else holds closes its file here.
  stream->Release();
  delete tie;
  return BTK_E_OK;
}
