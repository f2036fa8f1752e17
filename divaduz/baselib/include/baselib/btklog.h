// The base toolkit's logging as its clients see it: levels, log areas,
// loggers with their record streams and operations, the log manager and
// the plain functions that tie loggers to files and change the settings.
//
// Logging is off unless VRQ_LOG_ACTIVATE is exactly "t" and the
// configuration file is found; while it is off every request is answered
// by do-nothing objects, so code that logs never tests whether it is on:
//
//   btkLogger* log = btk_log_manager(nullptr)->GetLogger("zelvo", "event log", nullptr);
//   btkLogger::OStream* record = log->GetStream(nullptr, BTK_LOG_INFO);
//   record->Printf("started %d commands", n);
//   record->Release();          // the last release writes the record
//   log->Release();
//
// The implementation classes are in baselib/btklogmgr.h (manager and
// loggers), baselib/btklogstream.h (streams and the log line) and
// baselib/btklogconfig.h (configuration objects, the file and applying).
#pragma once

#include <cstdarg>
#include <cstdint>

#include "baselib/btkobject.h"
#include "baselib/btkstream.h"
#include "baselib/btkstring.h"
#include "btkxarray.h"

// ---- levels -----------------------------------------------------------------

/// A level: -1 disabled, 0 error ... 4 trace.
using LogLevelT = int;

constexpr LogLevelT BTK_LOG_DISABLED = -1;
constexpr LogLevelT BTK_LOG_ERROR = 0;
constexpr LogLevelT BTK_LOG_WARNING = 1;
constexpr LogLevelT BTK_LOG_INFO = 2;
constexpr LogLevelT BTK_LOG_DEBUG = 3;
constexpr LogLevelT BTK_LOG_TRACE = 4;

/// The message-type letter of a level: " EWIDT" indexed by level + 1; a
/// level outside -1..4 prints as a blank.
char btk_log_level_letter(LogLevelT level);

// ---- areas ------------------------------------------------------------------

/// A log area. The manager owns every area; the primary area has the empty
/// name and is the only one the system itself creates.
struct btkLogArea {
  int own_level = 0;
  int effective_level = 0;
  btkString name;
  btkString description;
  btkXArray<btkLogArea*> below;  // areas that take their level from this one
  btkXArray<btkLogArea*> above;  // areas whose levels flow into this one
};

// ---- loggers ----------------------------------------------------------------

class btkLogger : public btkObject {
 public:
  /// The output stream of one record. Text goes in through the stream
  /// operations or Printf; the last Release writes it as lines.
  class OStream : public virtual btkOStream {
   public:
    /// Formats with printf rules and appends the text and "\n".
    virtual void VPrintf(const char* format, va_list args) = 0;
    virtual void Printf(const char* format, ...);
  };

  /// The logger of that name under this logger's prefix (a sibling) or
  /// under its full name (a child); the caller owns one reference. Status
  /// 261 when it existed, 112 when it could not be made; a status already
  /// non-zero on entry gives the dummy logger and is left alone.
  virtual btkLogger* GetSiblingLogger(const char* name, const char* description, int* status) = 0;
  virtual btkLogger* GetChildLogger(const char* name, const char* description, int* status) = 0;
  /// A counted record stream tagged with the area (null: the primary area)
  /// and the level, which only selects the letter.
  virtual OStream* GetStream(btkLogArea* area, LogLevelT level) = 0;
  /// Opens an operation on the calling thread and writes its start line;
  /// records written while it is open carry its key.
  virtual void BeginOperation(const char* name) = 0;
  /// Ends this logger's most recent operation on the calling thread (and
  /// every operation opened after it) and writes its end line.
  virtual void EndOperation() = 0;

  /// The full name of the logger this one was derived from ("" for a
  /// top-level logger).
  const btkString& Prefix() const { return prefix_; }
  /// Prefix, ".", name; the name alone without a prefix.
  const btkString& FullName() const { return full_name_; }
  /// Where the "." ending the prefix stands; -1 without a prefix.
  int SeparatorPosition() const { return separator_; }

 protected:
  void SetNames(const char* prefix, const char* name);

  btkString prefix_;
  btkString full_name_;
  int separator_ = -1;
};

// ---- the manager ------------------------------------------------------------

class btkLogManager : public btkObject {
 public:
  /// The top-level logger of that name (see GetChildLogger).
  virtual btkLogger* GetLogger(const char* name, const char* description, int* status) = 0;
  /// The existing logger of that full name with one more reference, or the
  /// dummy logger; never creates one.
  virtual btkLogger* FindLogger(const char* full_name) = 0;
};

/// The manager to use: the real one once logging is on (loading the
/// configuration on first use and storing the load's status), else the
/// dummy manager. A status already non-zero gives the dummy manager. The
/// manager is a singleton: callers take no reference.
btkLogManager* btk_log_manager(int* status);

/// Binds the loggers whose full names match pattern (and not the exclusion,
/// when one is given) to the numbered files of file_name in directory
/// (null or empty: the log directory). 0, 35 bad argument, 112, or the
/// stream's open status (266 directory not writable, 1 not created).
/// Nothing happens while logging is off.
int btk_log_tie(const char* pattern, const char* exclusion, const char* directory, const char* file_name);

/// The same with the target split into directory and file name.
int btk_log_tie_to_file(const char* pattern, const char* exclusion, const char* target);

/// Removes the tie with exactly that pattern and exclusion (null: none);
/// its loggers go back to the nearest earlier tie that matches them.
/// 0, 35 null pattern, 43 no such tie.
int btk_log_untie(const char* pattern, const char* exclusion);

/// Makes logger (null: the dummy logger) the calling thread's current
/// logger, taking a reference; returns the previous one, whose reference
/// passes to the caller.
btkLogger* btk_log_set_current_logger(btkLogger* logger);

/// Runs the start-up when it has not run; 0 once started.
int btk_log_state();

/// The system clock in 100-ns units since 1601.
uint64_t btk_system_time();

// ---- settings (nothing while logging is off) --------------------------------

/// The log directory for streams made later: "" or "." the current
/// directory. 0, 268 no current directory, 257 not a directory, 266 not
/// writable, 1 not created.
int btk_log_set_directory(const char* path);
void btk_log_set_column_separator(const char* text);
void btk_log_set_time_joiner(char joiner);
/// Decimals of the seconds, clamped to 0..3.
void btk_log_set_time_precision(int decimals);
/// The level of the primary area and the level streams report.
void btk_log_set_verbose_level(LogLevelT level);
void btk_log_set_use_local_time(bool on);
void btk_log_set_suppress_mute_loggers(bool on);
/// Sets an area's own level (null: the primary area) and passes the
/// effective level on to the areas below it.
void btk_log_set_area_level(btkLogArea* area, LogLevelT level);

/// The primary area; null while logging is off.
btkLogArea* btk_log_primary_area();
/// Whether a record of that level passes the area (null: the primary
/// area): a level from ERROR up to the area's effective level. Callers ask
/// before they take a record stream. False while logging is off.
bool btk_log_level_enabled(const btkLogArea* area, LogLevelT level);
/// The level configured for an area name; false when none is.
bool btk_log_configured_level(const char* area_name, LogLevelT* level);
