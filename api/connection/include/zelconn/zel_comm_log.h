// The communication log of the API connection runtime: one logger, silent
// unless ZEL_NET_LOG is set, routed per module and level; the typed
// argument printer and the marshalling failure line.
//
// Modules: 0 RPC set-up, 1 communication layer, 2 named locks (3 and 4
// unused). Levels: 0 progress, 1 detail, 2 errors. Main thread only.
#pragma once

struct Zfa;
struct zel_api_tables;

constexpr int kZelLogModules = 5;
constexpr int kZelLogLevels = 3;

/// One line "%9d %6d > host - pid < function: message" to the stream of the
/// lowest enabled level of the module, when that level is at most `level`.
/// The message is cut at 255 characters, the line at 383. Before any status
/// update it prints the "not initialised" notice to standard error instead.
/// With ZEL_NET_LOG unset it returns after one flag test. Always 1.
[[gnu::format(printf, 4, 5)]] int zel_comm_log(int module, int level, const char* function,
                                               const char* format, ...);
/// Routing changes: 1 sets the level's stream, 2 sets it and enables the
/// level, 3 does so for every level, 4 clears the level, 5 clears all.
/// Prints the "LOGGING STAT" block to stream. Without ZEL_NET_LOG nothing
/// happens. Always 1.
int zel_log_status_update(int action, int module, int level, Zfa* stream, const char* caller,
                          const char* data);
/// Whether ZEL_NET_LOG is set (read once).
int zel_log_enabled();
/// The log file "<ZEL_NET_LOG>/zelnet_<pid>.log", or the shared standard
/// error object when the variable is unset or the file cannot be opened.
Zfa* zel_comm_log_stream();
/// One line in the logger's form to the given stream.
[[gnu::format(printf, 3, 4)]] int zel_log_to_stream(Zfa* stream, const char* name,
                                                    const char* format, ...);
/// Forgets the flag, the stream (closing a log file) and the routing, so
/// that the next call reads ZEL_NET_LOG again. For tests.
void zel_comm_log_restart();

/// "side : [callback] (Sending|Receiving|Freeing)\n" for directions 0, 1, 2
/// on standard output, flushed; nothing for a null or empty callback name.
void print_xdr_failure(int direction, const char* callback_name, const char* side);

/// "time side : [callback] (action)\n" on standard output when direction
/// equals expected and callback n has a name in the callback tables; with
/// bit 8 of callback_debug_mask and a printer in the row, the record follows
/// between "Data...\n" and "Done displaying data in side\n". A result
/// received (direction 1) ends with a line of dashes. Flushed. The dispatcher
/// decides by bit 4 whether to trace at all.
void trace_callback_args(const zel_api_tables& callbacks, int direction, int expected, int n,
                         const void* record, const char* side, const char* action);
void trace_callback_result(const zel_api_tables& callbacks, int direction, int expected, int n,
                           const void* record, const char* side, const char* action);

/// Type tags of ZelTk_print_log's items.
enum ZelTkLogTag : int {
  kZelTkLogInt = 0,        // name, int
  kZelTkLogText = 1,       // name, const char*
  kZelTkLogWide = 2,       // name, const char16_t*
  kZelTkLogBool = 3,       // name, int
  kZelTkLogCmdId = 4,      // name, int
  kZelTkLogTextList = 5,   // name, int count, const char* const*
  kZelTkLogNull = 6,       // nothing
  kZelTkLogBareText = 7,   // const char*
  kZelTkLogEnd = -1,
};
/// One line on standard output from items (tag, then the tag's arguments),
/// ended by the tag -1. Items are separated by ", ", except before tags 6
/// and 7. Commas of native texts print as '@'. An unknown tag is reported
/// to the crash reporter and ends the line there.
void ZelTk_print_log(int tag, ...);
