// Performance timers: a fixed catalog of timed operations and the start and
// stop calls that hand each timed operation to an outside tracing agent.
//
// The agent is reached through the functions bound by name
// "DynaTraceStart" and "DynaTraceFinish", and only when PSM_AGENTNAME is set
// and not empty. PERF_GRANULARITY ("FINE", "ROUGH") and "user_timers.cfg"
// mark events active and wanted; start and stop do not consult the marks.
//
// The agent's functions as they are called:
//   int DynaTraceStart(int* handle_out, void* null, int flag, const char* group,
//                      const char* method, const char* text);
//   int DynaTraceFinish(int handle, const char* text);
// A start that answers 0 or less switches tracing off for the process.
#pragma once

#include <cstdint>

#include "baselib/btkstring.h"

/// One timed operation.
struct PerfTimerEvent {
  int32_t id;
  btkString name;         // the timed function
  int32_t level;          // 1 or 2, compared with the granularity
  btkString description;  // readable; may begin with a group name and ':'
  btkString owner;        // who maintains the event; the trace group
  uint8_t flag;
  uint8_t user_wanted;    // listed in "user_timers.cfg"
  uint8_t active;         // 0 when the level is above the granularity
  int32_t kind;           // 0 or 1 traced (agent flag 0 or 32), 2 never traced
};

/// Word 6 (the seventh 32-bit word) of a caller's timer record holds the
/// agent's trace handle, 0 when none.
constexpr int PERF_TIMER_HANDLE_WORD = 6;

/// Clears the timer's handle; decides tracing on the first call of the
/// process; while tracing, starts the event's trace. 0.
int perf_timer_start(void* timer, int id);
/// Decides tracing when no start came before; while tracing, finishes the
/// trace of a timer with a handle and clears the handle. 0.
int perf_timer_stop(void* timer);

/// The process's catalog, built on first use (maps by id and by name, the
/// events in registration order, the granularity) and destroyed at exit.
class PerfTimerStat {
 public:
  /// The catalog, built when first asked for.
  static PerfTimerStat* Get();
  /// Looks the event up and starts its trace (kind 2: nothing).
  static void GetTimerEvent(void* timer, int id);

  /// The event of id or name, or null.
  PerfTimerEvent* FindById(int id) const;
  PerfTimerEvent* FindByName(const char* name) const;
  /// Events in registration order.
  int Count() const;
  PerfTimerEvent* At(int index) const;
  /// 1 FINE, 2 ROUGH, 3 otherwise.
  int Granularity() const { return granularity_; }
  /// 1 until "user_timers.cfg" has been read.
  int NoUserList() const { return no_user_list_; }

  /// Adds an event (owned by the catalog afterwards). A null, duplicate id
  /// or duplicate name is a fatal error.
  void Register(PerfTimerEvent* event);

  ~PerfTimerStat();

 private:
  PerfTimerStat();
  void ReadUserList();

  struct Impl;
  Impl* impl_;
  uint8_t no_user_list_ = 1;
  int32_t id_limit_ = 133;
  int32_t granularity_ = 3;
};

/// Adds an event to the catalog (PerfTimerStat::Register).
void RegisterNewPerfPerfTimerEvent(PerfTimerEvent* event);

/// Nanoseconds rounded to seconds as "%3d:%s%-2d%s" (minutes, "0" below 10
/// seconds, seconds, " " above 9), from 60 minutes on "%2d:%d:%s%-2d%s "
/// (hours, minutes, the same); 0 gives "". One process-wide buffer.
const char* perf_format_duration(uint64_t nanoseconds);
/// part × 100 / total rounded to the nearest integer; 100 for total 0.
int perf_percent(uint64_t part, uint64_t total);
