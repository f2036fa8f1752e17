// The trail coordinator: input read ahead with its synchronisation tags,
// tag time-outs, output lines and comments.
#include "uiresources/trailcoord.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/thr.h"
#include "coreservices/dbg.h"
#include "coreservices/expand.h"
#include "coreservices/names.h"
#include "coreservices/runmode.h"
#include "ctwcfun/systime.h"
#include "fileaccess/zelfname.h"
#include "fileaccess/zfa.h"
#include "fileaccess/zfaio.h"
#include "intl/conv.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wrappers.h"
#include "rtlcore/wstr.h"
#include "uikernel/main_thread.h"
#include "uiresources/valtext.h"

namespace {

// ---- Switches ---------------------------------------------------------------

constexpr int kPiece = 260;            // bytes of one read from the file
// A name of 239 characters passes tc_valid_name and one of 240 is refused. With the 7 characters
// of "~ Sync " and a separator, the longest name gives 247, within kSyncLineLimit.
constexpr int kTagNameLimit = 240;     // a tag name is shorter than this
constexpr int kSyncLineLimit = 258;    // characters of a "~ Sync" line, its line feed included
constexpr int kCommentPiece = 258;     // characters of one comment line
constexpr size_t kSyncScan = 4096;     // characters of a "~ Sync" line looked at
constexpr size_t kInputNameLimit = 255;

// The cache starts at -1, so the environment is read on the first call and the answer (0 or 1)
// holds from then on; a later change of the variable has no effect.
int tc_switch(const char* name, int& cache) {
  if (cache < 0) {
    const char* value = btk_getenv(name);
    // strchr also finds the terminating NUL of its string, so without the last test an empty value
    // would count as set.
    cache = value != nullptr && std::strchr("TtYy", value[0]) != nullptr && value[0] != 0;
  }
  return cache;
}

int g_log_verbose = -1;
int g_log_interval = -1;
int g_enforce = -1;

int tc_verbose() { return tc_switch("TC_LOG_VERBOSE", g_log_verbose); }
int tc_log_interval() { return tc_switch("TC_LOG_ACTION_INTERVAL", g_log_interval); }
// Regression mode turns time-outs on whatever the environment says, and is asked again on each
// call.
int tc_enforcing() { return run_mode_is_regression() ? 1 : tc_switch("TC_ENFORCE_TIMEOUT", g_enforce); }

// ---- Locks ------------------------------------------------------------------

// Both locks are made on first use and live as long as the process.
thrMutex& tc_tag_lock() {
  // Holds of this lock nest on one thread: tc_next_line holds it while it calls tc_update_timer
  // and tc_unregister_tag, which take it again. It therefore has to stay a lock its owner can
  // re-enter.
  static auto* lock = new thrMutex(true);
  return *lock;
}

thrMutex& tc_timeout_lock() {
  static auto* lock = new thrMutex(true);
  return *lock;
}

// Holds a lock for the life of a scope, so that the many early returns below release it too.
class TcHold {
 public:
  explicit TcHold(thrMutex& m) : m_(m) { m_.Lock(); }
  ~TcHold() { m_.Unlock(); }
  TcHold(const TcHold&) = delete;
  TcHold& operator=(const TcHold&) = delete;

 private:
  thrMutex& m_;
};

// ---- Tags -------------------------------------------------------------------

constexpr int kFlagFromSync = 1;    // made by a "~ Sync" line, not seen again yet
constexpr int kFlagUnregister = 2;  // unregister after its next "~ Sync" line is written

// One record of the tag table. The record owns its name, and thread and event are either both set,
// while a timer runs, or both null. A wait counts first in pending, when its line is read ahead,
// and moves to count when tc_arm_tag_timers runs.
struct TcTag {
  char* name = nullptr;
  int state = TC_TAG_NOT_READY;
  int slot = -1;  // 1 in use, -1 free
  int flags = 0;
  int timeout = TC_DEFAULT_TIMEOUT;
  int count = 0;    // waits outstanding
  int pending = 0;  // waits announced by the read-ahead, not yet armed
  int enforce = 0;
  HANDLE thread = nullptr;
  HANDLE event = nullptr;
};

// Tags are known everywhere by their index here. Records stay in place and are reused after
// tc_unregister_tag, so an index kept beyond that point may come to mean another tag.
TcTag g_tags[TC_MAX_TAGS];
int g_tag_count = 0;             // records ever made
std::vector<int> g_output_tags;  // to go on a "~ Sync" line before the next text
int g_timed_out = -1;            // under the time-out lock

// What a timer thread needs, copied, so that it can run without the tag lock. The thread deletes
// it; tc_update_timer does so only when no thread could be created.
struct TcTimer {
  int index;
  HANDLE event;
  DWORD ms;
};

// Waits for the stop event or the time-out. On a time-out it only records the index and wakes the
// main thread; the report and the exit happen in tc_timeout_check. It must not take the tag lock,
// because tc_stop_timer may wait for this thread while its caller holds that lock.
DWORD tc_timer_thread(LPVOID argument) {
  auto* timer = static_cast<TcTimer*>(argument);
  if (WaitForSingleObject(timer->event, timer->ms) == WAIT_TIMEOUT) {
    {
      TcHold hold(tc_timeout_lock());
      g_timed_out = timer->index;
    }
    main_thread_wake();
  }
  delete timer;
  return 0;
}

void tc_stop_timer(TcTag& tag) {
  if (tag.thread == nullptr) return;
  SetEvent(tag.event);
  // The thread must have ended before its event is closed, as it may still be waiting on it.
  WaitForSingleObject(tag.thread, INFINITE);
  CloseHandle(tag.thread);
  CloseHandle(tag.event);
  tag.thread = tag.event = nullptr;
}

// Brings the timer in line with the tag's state: the first test ends a timer no longer wanted, the
// second starts one that is. With stop set and a wait still outstanding both apply, so the timer
// starts again with its full time.
void tc_update_timer(int index, bool stop) {
  TcHold hold(tc_tag_lock());
  TcTag& tag = g_tags[index];
  const bool enforced = tc_enforcing() != 0 || tag.enforce != 0;
  if (tag.thread != nullptr && (stop || !enforced || tag.state == TC_TAG_READY || tag.count == 0)) {
    tc_stop_timer(tag);
  }
  // A time-out of -1 means no timer at all. Otherwise seconds become milliseconds: 5 gives 5000.
  if (tag.thread == nullptr && enforced && tag.state != TC_TAG_READY && tag.count > 0 &&
      tag.timeout != -1) {
    thr_threading_enable();
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr) return;
    auto* timer = new TcTimer{index, event, static_cast<DWORD>(tag.timeout) * 1000u};
    HANDLE thread = CreateThread(nullptr, 0, tc_timer_thread, timer, 0, nullptr);
    // The tag is left with no timer; since thread is still null, a later update tries again.
    if (thread == nullptr) {
      delete timer;
      CloseHandle(event);
      return;
    }
    tag.thread = thread;
    tag.event = event;
  }
}

// Fills a record that is new or was freed. Thread and event are not touched: tc_unregister_tag has
// stopped the timer before a record becomes free.
void tc_set_up_tag(TcTag& tag, const char* name, int flags) {
  const size_t n = std::strlen(name);
  tag.name = static_cast<char*>(getmem(n + 1));
  std::memcpy(tag.name, name, n + 1);
  tag.state = TC_TAG_NOT_READY;
  tag.slot = 1;
  tag.flags = flags;
  tag.timeout = TC_DEFAULT_TIMEOUT;
  tag.count = tag.pending = tag.enforce = 0;
}

// The caller holds the tag lock. Free records are passed over, so an unregistered name is not
// found.
int tc_find_locked(const char* name) {
  for (int i = 0; i < g_tag_count; ++i) {
    if (g_tags[i].slot == 1 && g_tags[i].name != nullptr && std::strcmp(g_tags[i].name, name) == 0) return i;
  }
  return -1;
}

// A new record for the name: the first free one, else a new one; -1 when
// the table is full.
int tc_new_tag(const char* name, int flags) {
  int index = -1;
  // With records 0 to 2 made and 1 free, the new tag gets index 1 and g_tag_count stays 3.
  for (int i = 0; i < g_tag_count && index < 0; ++i) {
    if (g_tags[i].slot != 1) index = i;
  }
  if (index < 0) {
    if (g_tag_count >= TC_MAX_TAGS) return -1;
    index = g_tag_count++;
  }
  tc_set_up_tag(g_tags[index], name, flags);
  return index;
}

// Blanks are refused because they separate the names on a "~ Sync" line.
bool tc_valid_name(const char* name) {
  const size_t n = std::strlen(name);
  return n > 0 && n < kTagNameLimit && std::strchr(name, ' ') == nullptr;
}

// ---- Input state ------------------------------------------------------------

struct TcSlot {
  // Stays false when the input ended before another ordinary line; tc_next_line then closes the
  // input.
  bool filled = false;
  std::string line;
  int number = 0;
  // Number of the last "~ Sync" line before this line, or the line's own number when there was
  // none.
  int sync_number = 0;
  std::vector<int> tags;
  bool reported = false;  // the wait report was printed for this line
};

Zfa* g_in = nullptr;
std::string g_in_name;
int g_active = 0;
// The slot at g_current holds the line read ahead, the other one the line handed out last. Keeping
// the latter is what lets retry mode hand it out again.
TcSlot g_slots[2];
int g_current = 0;
bool g_skip_refill = false;
int g_line_counter = 0;
int g_current_line = 0;
// -1 undecided, 1 drop the carriage return before a line feed, 0 keep it. The first line that is
// not a comment decides for the whole file, and closing the input resets it.
int g_cr_rule = -1;
tc_comment_fn g_comment_handler = nullptr;
tc_out_of_sequence_fn g_oos_handler = nullptr;
tc_step_fn g_step_callback = nullptr;
int g_single_step = 0;
int g_retry = 0;
int g_trail_input = 0;
int g_notify_app = -1;

int tc_notify_app() {
  if (g_notify_app < 0) g_notify_app = zel_notification_add_application("trail_coordinator");
  return g_notify_app;
}

// One read of at most kPiece bytes up to a line feed; false at the end.
bool tc_read_piece(std::string& piece) {
  char buffer[kPiece + 1];
  int count = 0;
  const int status = zfa_fgets(g_in, kPiece, &count, buffer);
  // An end-of-file status that comes with bytes still yields a piece, so a last line without a
  // line feed is not lost.
  if (count <= 0 || (status != ZFA_OK && status != ZFA_EOF)) return false;
  piece.assign(buffer, static_cast<size_t>(count));
  return true;
}

// False means the physical line goes on in the next piece, or the file ended without a line feed.
bool tc_ends_line(const std::string& piece) { return !piece.empty() && piece.back() == '\n'; }

// Variables are substituted in wide text; bytes that are not native text
// travel after the stray-byte marker, so they come back unchanged.
std::string tc_substitute(const std::string& piece) {
  WCHAR* wide = _ui_parser_narrow_to_wide(piece.c_str(), nullptr);
  // Text that cannot be converted is passed on unchanged, with its variables left in place.
  if (wide == nullptr) return piece;
  trl_substitute_variables(wide, g_current_line);
  char* narrow = _ui_parser_wide_to_narrow(wide);
  freemem(wide);
  std::string out = narrow != nullptr ? std::string(narrow) : piece;
  freemem(narrow);
  return out;
}

// Reads one logical line; false at the end of the file with nothing read.
bool tc_read_logical(std::string& line, int& number) {
  line.clear();
  number = 0;
  bool gathered = false;
  bool line_start = true;     // the next piece begins a physical line
  bool comment_line = false;  // the current physical line begins with "!"
  std::string piece;
  // Pieces are joined until a line feed ends the logical line, so a line longer than one read
  // comes back whole. Line_start tells a piece that begins a physical line from one that goes on
  // with it; the comment, numbering and carriage return tests apply only to the former.
  while (tc_read_piece(piece)) {
    if (line_start) {
      ++g_line_counter;
      comment_line = piece[0] == '!';
      // Such lines are dropped but still counted. The rest of a long one is read away first, so
      // that the next piece really begins a line and line_start may stay true.
      if (piece.size() > 8 && piece.compare(0, 8, "!mem_use") == 0) {
        while (!tc_ends_line(piece) && tc_read_piece(piece)) {
        }
        continue;
      }
      // With a handler set, comments go to it and are not returned as lines; it receives the first
      // piece of the line. Without one they are returned like other text.
      if (comment_line && g_comment_handler != nullptr) {
        g_comment_handler(piece.c_str());
        std::string rest = piece;
        while (!tc_ends_line(rest) && tc_read_piece(rest)) {
        }
        continue;
      }
      // A continued line carries the number of its first physical line.
      if (!gathered) number = g_line_counter;
      if (g_cr_rule < 0 && !comment_line) g_cr_rule = piece.find('\r') != std::string::npos;
    }
    gathered = true;
    const bool ends = tc_ends_line(piece);
    // "ab\r\n" has size 4, so the character at index 2 goes and "ab\n" remains.
    if (ends && g_cr_rule == 1 && piece.size() >= 2 && piece[piece.size() - 2] == '\r') {
      piece.erase(piece.size() - 2, 1);
    }
    piece = tc_substitute(piece);
    line += piece;
    line_start = ends;
    if (!ends) continue;
    // A backslash as the last character that is not white space continues
    // the line (never a comment line).
    // What a piece held up to a NUL byte may substitute to nothing.
    size_t last = line.empty() ? 0 : line.size() - 1;
    // Last starts at the line feed and moves back over white space. For "ab\" and a line feed it
    // stays 3, line[2] is the backslash, and the erase leaves "ab" for the next physical line to
    // be added to.
    while (last > 0 && (line[last - 1] == ' ' || line[last - 1] == '\t' || line[last - 1] == '\r' ||
                        line[last - 1] == '\n')) {
      --last;
    }
    if (!comment_line && last > 0 && line[last - 1] == '\\') {
      line.erase(last - 1);
      continue;
    }
    return true;
  }
  // Reached at the end of the file; text gathered without a closing line feed still counts as a
  // line.
  return gathered;
}

// Reads up to the next ordinary line. The tags of all "~ Sync" lines met on the way are gathered
// in the slot, since they are what that line has to wait for.
void tc_fill_slot(TcSlot& slot) {
  slot = TcSlot();
  if (g_in == nullptr) return;
  std::string line;
  int number = 0;
  while (tc_read_logical(line, number)) {
    if (line.compare(0, 6, "~ Sync") == 0) {
      slot.sync_number = number;
      int* tags = nullptr;
      int count = 0;
      // Only the text after "~ Sync" is passed. The array that comes back belongs to this
      // function, which copies it into the slot and frees it.
      tc_register_tag(line.c_str() + 6, &tags, &count);
      slot.tags.insert(slot.tags.end(), tags, tags + count);
      freemem(tags);
      continue;
    }
    slot.filled = true;
    slot.line = line;
    slot.number = number;
    if (slot.sync_number == 0) slot.sync_number = number;
    return;
  }
  // Tags with no line after them hold nothing back.
  slot.tags.clear();
}

// The wait report of the line ahead.
void tc_wait_report(TcSlot& slot, bool ready) {
  // The callers hold the tag lock. In a non-zero run mode a report reads, for example, "12::
  // Waiting for trail tags: a (READY), b (NOT_READY)"; in mode 0 only the names and states are
  // printed.
  if (get_run_mode() != 0) {
    stdio_redirect_printf("%d:: %s for trail %s: ", slot.sync_number, ready ? "Finished waiting" : "Waiting",
                          slot.tags.size() == 1 ? "tag" : "tags");
  }
  for (size_t i = 0; i < slot.tags.size(); ++i) {
    const TcTag& tag = g_tags[slot.tags[i]];
    stdio_redirect_printf("%s (%s)%s", tag.name != nullptr ? tag.name : "",
                          tag.state == TC_TAG_READY ? "READY" : "NOT_READY",
                          i + 1 < slot.tags.size() ? ", " : "\n");
  }
}

// Acts on a time-out left by a timer thread: reports the waiting line and the tag, then ends the
// process with status 1. It is called from tc_tags_ready, not from the timer thread.
void tc_timeout_check() {
  int index = -1;
  {
    // This lock is released before the tag lock is taken. A holder of the tag lock may be in
    // tc_stop_timer, waiting for a thread that needs the time-out lock, so holding both here could
    // block the two for good.
    TcHold hold(tc_timeout_lock());
    index = g_timed_out;
    if (index >= 0 && tc_enforcing() != 0) g_timed_out = -1;
  }
  if (index < 0 || tc_enforcing() == 0) return;
  TcHold hold(tc_tag_lock());
  TcSlot& slot = g_slots[g_current];
  tc_wait_report(slot, false);
  const TcTag& tag = g_tags[index];
  stdio_redirect_printf("Trail tag %s timed out after %d seconds.%s\n", tag.name != nullptr ? tag.name : "",
                        tag.timeout,
                        (tag.flags & kFlagFromSync) != 0 ? " (The trail tag was never registered)\n" : "");
  stdio_redirect_printf("This test is killed due to time out\n");
  zel_exit(1);
}

// ---- Output state -----------------------------------------------------------

Zfa* g_out = nullptr;
std::string g_out_name;
int g_out_lines = 0;
// Whether the next tc_write_line begins a logical line; a timing comment may only go there.
int g_at_line_start = 1;
int64_t g_last_timing = 0;

int tc_write_raw(const std::string& text) {
  if (g_out == nullptr) return 0;
  if (zfa_write_file(g_out, static_cast<int>(text.size()), text.data()) != ZFA_OK) return 0;
  ++g_out_lines;
  return 1;
}

int tc_write_wide(const std::u16string& text) {
  char* narrow = _ui_parser_wide_to_native(text.c_str());
  if (narrow == nullptr) return 0;
  const int result = tc_write_raw(narrow);
  freemem(narrow);
  return result;
}

std::string tc_full_name(const std::string& name) {
  char buffer[4096];
  return btk_fullpath(buffer, name.c_str(), sizeof buffer) != nullptr ? std::string(buffer) : name;
}

// The caller's buffer must have room for TC_NAME_SIZE bytes, NUL included. When the result is 0
// the buffer is left untouched.
int tc_copy_name(char* buffer, const std::string& name, bool open) {
  if (!open || buffer == nullptr || name.size() >= static_cast<size_t>(TC_NAME_SIZE)) return 0;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return 1;
}

}  // namespace

// ---- Input ------------------------------------------------------------------

int tc_open_input(const char* name) {
  // An input already open counts as success, and the name is not looked at.
  if (g_in != nullptr) return 1;
  if (name == nullptr || std::strlen(name) >= kInputNameLimit) return 0;
  const std::string text(name);
  const size_t slash = text.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "" : text.substr(0, slash + 1);
  const std::string base_ext = slash == std::string::npos ? text : text.substr(slash + 1);
  // The search starts at 1, so a leading dot belongs to the base name. "run" becomes "run.txt",
  // while "run.txt.3" gives the extension ".txt.3", whose second dot is refused below.
  const size_t dot = base_ext.find('.', 1);
  std::string base = base_ext.substr(0, dot);
  std::string extension = dot == std::string::npos ? ".txt" : base_ext.substr(dot);
  if (extension.find('.', 1) != std::string::npos) return 0;
  std::string full;
  // Names in the Windows device namespace, which start with \\.\, are not resolved against a
  // directory; only a missing extension is added.
  if (text.size() > 4 && text.compare(0, 4, "\\\\.\\") == 0) {
    full = dot == std::string::npos ? text + ".txt" : text;
  } else if (!directory.empty()) {
    std::string dir = tc_full_name(directory);
    if (dir.empty() || dir.back() != '/') dir += '/';
    full = dir + base + extension;
  } else {
    full = base + extension;
  }
  // The versioned-name resolver must take the name; its answer is not used.
  WCHAR* wide = nullptr;
  int used = 0;
  const bool converted = btk_native_to_wide_alloc(&wide, &used, full.c_str(), static_cast<int>(full.size())) == 0;
  const int version = converted && wide != nullptr ? version_of_file_name(wide, nullptr, 1) : -1;
  freemem(wide);
  if (version == -1) return 0;
  g_in = zfa_open_by_name(full.c_str(), "r", 0);
  if (g_in == nullptr) return 0;
  g_in_name = tc_full_name(full);
  g_active = 1;
  g_current = 0;
  // The first line is read now, because tc_next_line and the peek functions expect the current
  // slot to be filled already.
  tc_fill_slot(g_slots[0]);
  // The first line's waits are announced like those of every later line,
  // so that its tags time out as theirs do.
  TcHold hold(tc_tag_lock());
  for (int index : g_slots[0].tags) ++g_tags[index].pending;
  return 1;
}

// Forgets all reading state, so that another file can be opened. The tag table is not touched.
void tc_close_input() {
  if (g_in != nullptr) zfa_dispose(&g_in);
  g_in = nullptr;
  g_in_name.clear();
  g_cr_rule = -1;
  g_line_counter = 0;
  g_current_line = 0;
  g_active = 0;
  g_single_step = 0;
  g_slots[0] = TcSlot();
  g_slots[1] = TcSlot();
  g_current = 0;
  g_skip_refill = false;
}

// Hands out the line read ahead and reads the next one into the other slot. It does not itself
// wait for tags: those not ready are carried over to the following line.
int tc_next_line(WCHAR** line) {
  const int ready = tc_tags_ready();
  TcSlot& slot = g_slots[g_current];
  // End of the input: it is closed here, and *line is not set.
  if (!slot.filled) {
    tc_close_input();
    return 0;
  }
  *line = _ui_parser_narrow_to_wide(slot.line.c_str(), nullptr);
  g_current_line = slot.number;
  std::vector<int> taken;
  taken.swap(slot.tags);
  if (ready) {
    TcHold hold(tc_tag_lock());
    // The waits are over, so each tag gives back one count, from pending if it was not armed yet,
    // and is unregistered. A tag named twice is met again after its record was freed, which is why
    // slot is tested first.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
      TcTag& tag = g_tags[*it];
      if (tag.pending > 0) {
        --tag.pending;
      } else if (tag.count > 0) {
        --tag.count;
      }
      tc_update_timer(*it, false);
      if (tag.slot == 1) tc_unregister_tag(*it);
    }
    taken.clear();
  }
  g_current = 1 - g_current;
  // After a retry the other slot already holds the line that follows. With A in slot 0 and B in
  // slot 1, tc_out_of_sequence goes back to 0, A is handed out again, and B must not be
  // overwritten.
  if (g_skip_refill) {
    g_skip_refill = false;
  } else {
    tc_fill_slot(g_slots[g_current]);
  }
  TcSlot& next = g_slots[g_current];
  {
    TcHold hold(tc_tag_lock());
    // Only the tags of the line ahead are counted. The ones carried over are added afterwards,
    // since their waits were counted when their own line was read.
    for (int index : next.tags) ++g_tags[index].pending;
  }
  next.tags.insert(next.tags.end(), taken.begin(), taken.end());
  return 1;
}

// Leaves all state as it is. At the end of the input the text is empty and the result 0.
int tc_peek_line(WCHAR** line) {
  const TcSlot& slot = g_slots[g_current];
  if (line != nullptr) *line = _ui_parser_narrow_to_wide(slot.filled ? slot.line.c_str() : "", nullptr);
  return slot.filled ? 1 : 0;
}

// The pointer leads into the slot's own vector, so it is good only until tc_next_line or
// tc_close_input changes the slot.
int tc_peek_tags(const int** tags) {
  const TcSlot& slot = g_slots[g_current];
  *tags = slot.tags.data();
  return static_cast<int>(slot.tags.size());
}

int tc_peek_sync_line_number() { return g_slots[g_current].sync_number; }

int tc_tags_ready() {
  tc_timeout_check();
  TcHold hold(tc_tag_lock());
  if (!g_active) return 0;
  TcSlot& slot = g_slots[g_current];
  // With no tags to wait for the line is ready at once, and nothing is reported.
  if (slot.tags.empty()) return 1;
  bool ready = true;
  for (int index : slot.tags) {
    if (g_tags[index].slot != 1 || g_tags[index].state != TC_TAG_READY) ready = false;
  }
  // One report per line read: repeated polling would otherwise print it each time. A line found
  // ready is reported only in verbose mode.
  if (!slot.reported && (!ready || tc_verbose() != 0)) {
    slot.reported = true;
    tc_wait_report(slot, ready);
  }
  return ready ? 1 : 0;
}

// Starts the clock for the waits of the line ahead, which reading ahead alone does not do. A tag
// with pending 1 and count 0 ends with pending 0 and count 1, so a second call finds nothing to
// move.
void tc_arm_tag_timers() {
  TcHold hold(tc_tag_lock());
  if (!g_active) return;
  for (int index : g_slots[g_current].tags) {
    TcTag& tag = g_tags[index];
    if (tag.pending <= 0) continue;
    tag.count += tag.pending;
    tag.pending = 0;
    tc_update_timer(index, false);
  }
}

int tc_line_number() { return g_current_line; }
int tc_input_active() { return g_active; }
int tc_input_name(char* buffer) { return tc_copy_name(buffer, g_in_name, g_in != nullptr); }
int tc_output_name(char* buffer) { return tc_copy_name(buffer, g_out_name, g_out != nullptr); }
void tc_set_comment_handler(tc_comment_fn handler) { g_comment_handler = handler; }
void tc_set_out_of_sequence_handler(tc_out_of_sequence_fn handler) { g_oos_handler = handler; }

// The notifications run first, in any mode. Retry mode then takes precedence over the handler;
// with neither, the result tells whether a notification was called.
int tc_out_of_sequence() {
  const int app = tc_notify_app();
  int called = 0;
  Zel_notify_pos position;
  zel_notifications_init_loop(app, 0, &position);
  zel_notify_fn function = nullptr;
  int id = -1;
  void* data = nullptr;
  while (zel_notifications_get_next(app, 0, &position, &function, &id, &data) == 1) {
    function(id, data);
    called = 1;
  }
  if (g_retry) {
    // Steps back to the line handed out last, so that the next tc_next_line returns it again.
    g_current = 1 - g_current;
    g_skip_refill = true;
    return 1;
  }
  if (g_oos_handler != nullptr) {
    g_oos_handler();
    return 1;
  }
  return called;
}

int tc_set_single_step(int flag) { return g_single_step = flag; }
int tc_single_step() { return g_single_step; }
void tc_set_step_callback(tc_step_fn callback) { g_step_callback = callback; }
int tc_call_step_callback() { return g_step_callback != nullptr ? g_step_callback() : -1; }
void tc_set_retry_mode(int flag) { g_retry = flag; }
int tc_retry_mode() { return g_retry; }

int tc_set_trail_input(int flag) {
  g_trail_input = flag;
  zel_set_input_mode(flag);
  return flag;
}

int tc_trail_input() { return g_trail_input; }

int tc_add_notification(zel_notify_fn function, void* data, zel_notify_release_fn release) {
  return zel_notification_add(tc_notify_app(), 0, function, data, release);
}

int tc_remove_notification(zel_notify_fn function, void* data) {
  return zel_notification_remove(tc_notify_app(), 0, function, data);
}

// ---- Tags -------------------------------------------------------------------

int tc_register_tag(const char* text, int** tags, int* count) {
  // Appends to the caller's array, which starts as null with a count of 0 and must be freed with
  // freemem. Unusable names are skipped and the result is still 1.
  TcHold hold(tc_tag_lock());
  std::string scan(text, strnlen(text, kSyncScan));
  scan = scan.substr(0, scan.find('\n'));
  size_t at = 0;
  while (at < scan.size()) {
    // Words are cut at blanks: " a b" gives an empty word, which is skipped, then "a" and "b".
    // Without a further blank the word runs to the end of the text.
    const size_t end = std::min(scan.find(' ', at), scan.size());
    const std::string word = scan.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (!tc_valid_name(word.c_str())) {
      dbg_order_debug_msg("tc_register_tag", "Invalid tag name '%s'", word.c_str());
      continue;
    }
    int index = tc_find_locked(word.c_str());
    // A name seen for the first time gets a record marked as coming from a "~ Sync" line. Met
    // again with that mark, it counts as registered: the mark goes, the time-out returns to its
    // default and the timer is renewed. Any other known tag is just added to the list.
    if (index < 0) {
      index = tc_new_tag(word.c_str(), kFlagFromSync);
      // A name the full table cannot take waits on nothing.
      if (index < 0) continue;
    } else if ((g_tags[index].flags & kFlagFromSync) != 0) {
      TcTag& tag = g_tags[index];
      tag.slot = 1;
      tag.flags &= ~(kFlagFromSync | kFlagUnregister);
      tag.timeout = TC_DEFAULT_TIMEOUT;
      tc_update_timer(index, true);
      if (tc_verbose() != 0) stdio_redirect_printf("!TrailTag %s registered\n", tag.name);
    }
    auto* grown = static_cast<int*>(relocmem(*tags, static_cast<size_t>(*count + 1) * sizeof(int)));
    if (grown == nullptr) break;
    *tags = grown;
    (*tags)[(*count)++] = index;
  }
  return 1;
}

int tc_unregister_tag(int index) {
  if (index < 0 || index >= TC_MAX_TAGS) return 0;
  TcHold hold(tc_tag_lock());
  TcTag& tag = g_tags[index];
  // A tag queued for output still needs its name, so it is only marked here; _tc_write_sync_tag
  // unregisters it once the name is in its line.
  for (int pending : g_output_tags) {
    if (pending == index) {
      tag.flags |= kFlagUnregister;
      return 1;
    }
  }
  if (tc_verbose() != 0 && tag.name != nullptr) stdio_redirect_printf("!TrailTag %s unregistered\n", tag.name);
  // The timer has to go before the record is freed, as the thread reports by index and the record
  // may soon hold another tag.
  tc_stop_timer(tag);
  freemem(tag.name);
  tag.name = nullptr;
  tag.slot = -1;
  tag.state = TC_TAG_NOT_READY;
  return 1;
}

// The tag need not be known yet: one set ready before its "~ Sync" line is read gets a record now,
// and the line then finds it ready. Setting it ready also ends a running timer.
int tc_set_tag_ready(const char* name, int ready) {
  if (name == nullptr || !tc_valid_name(name)) return 0;
  TcHold hold(tc_tag_lock());
  int index = tc_find_locked(name);
  if (index < 0) index = tc_new_tag(name, 0);
  if (index < 0) return 0;
  g_tags[index].state = ready != 0 ? TC_TAG_READY : TC_TAG_NOT_READY;
  tc_update_timer(index, false);
  return 1;
}

int tc_set_tag_timeout(const char* name, int seconds) {
  if (name == nullptr || !tc_valid_name(name)) return 0;
  TcHold hold(tc_tag_lock());
  int index = tc_find_locked(name);
  if (index < 0) index = tc_new_tag(name, 0);
  if (index < 0) return 0;
  // Used when a timer is next started; one already running keeps the time it began with.
  g_tags[index].timeout = seconds;
  return 1;
}

// The pointer is the record's own name, valid until the tag is unregistered; a free record gives
// null.
const char* tc_tag_name(int index) {
  return index >= 0 && index < TC_MAX_TAGS ? g_tags[index].name : nullptr;
}

int tc_tag_state(int index) { return index >= 0 && index < TC_MAX_TAGS ? g_tags[index].state : 0; }

int tc_find_tag(const char* name) {
  if (name == nullptr) return -1;
  TcHold hold(tc_tag_lock());
  return tc_find_locked(name);
}

// ---- Output -----------------------------------------------------------------

int tc_open_output(const char* name) {
  // Taken before the file is opened, so the first logged interval includes the opening.
  const int64_t now = msec_since_start();
  if (g_out != nullptr || name == nullptr) return 0;
  g_out = zfa_open_by_name(name, "w+", 0);
  if (g_out == nullptr) return 0;
  // Lines are native text already: no byte-order mark, no transcoding.
  zfa_put_encode(g_out, ZFA_ENC_RAW);
  g_out_name = tc_full_name(name);
  g_last_timing = now;
  g_at_line_start = 1;
  return 1;
}

void tc_close_output() {
  if (g_out != nullptr) zfa_dispose(&g_out);
  g_out = nullptr;
  g_out_name.clear();
  g_out_lines = 0;
  g_at_line_start = 1;
}

int tc_flush_output() { return g_out != nullptr && zfa_flush_file(g_out) == ZFA_OK ? 1 : 0; }

int tc_write_line(const WCHAR* text) {
  if (text == nullptr) return 0;
  std::vector<int> tags;
  {
    TcHold hold(tc_tag_lock());
    // The queue is emptied before the tags are written. Otherwise tc_unregister_tag, called from
    // _tc_write_sync_tag, would still find them queued and only mark them again.
    tags.swap(g_output_tags);
  }
  if (tc_log_interval() != 0 && g_out != nullptr) {
    if (g_at_line_start) {
      const int64_t now = msec_since_start();
      char timing[128];
      std::snprintf(timing, sizeof timing, "TRAIL_TIMING: session time %d (ms), interval = %d (ms)",
                    static_cast<int>(now), static_cast<int>(now - g_last_timing));
      g_last_timing = now;
      tc_write_raw(std::string("!") + timing + "\n");
    }
    const size_t n = std::char_traits<WCHAR>::length(text);
    // Text ending in a backslash and a line feed goes on in the next call, so no timing comment
    // may come between the two.
    g_at_line_start = n > 0 && text[n - 1] == u'\n' && (n < 2 || text[n - 2] != u'\\');
  }
  if (!tags.empty() && _tc_write_sync_tag(tags.data(), static_cast<int>(tags.size())) == 0) return 0;
  return tc_write_wide(text);
}

// Each line of the text becomes one or more "!" lines: 600 characters give pieces of 258, 258 and
// 84. The loops test at their end, so empty text still writes a bare "!", while a final line feed
// adds no empty line.
int tc_write_comment(const WCHAR* text) {
  if (g_out == nullptr) return 0;
  if (text == nullptr) {
    dbg_order_debug_msg("tc_write_comment", "NULL Comment!");
    return tc_write_raw("!\n");
  }
  const std::u16string all(text);
  size_t at = 0;
  do {
    const size_t end = std::min(all.find(u'\n', at), all.size());
    const std::u16string line = all.substr(at, end - at);
    size_t piece = 0;
    do {
      if (tc_write_wide(u"!" + line.substr(piece, kCommentPiece) + u"\n") == 0) return 0;
      piece += kCommentPiece;
    } while (piece < line.size());
    at = end + 1;
  } while (at < all.size());
  return 1;
}

int tc_write_header(const WCHAR* application) {
  WCHAR* quoted = _ui_parser_write_wstr(application);
  if (quoted == nullptr) return 0;
  std::u16string header = u"UI trail file version 1\nApplication name " + std::u16string(quoted) + u"\n";
  freemem(quoted);
  return tc_write_comment(header.c_str());
}

// Only queues the tags; the next tc_write_line puts them on a "~ Sync" line ahead of its text.
int tc_add_output_tags(const int* tags, int count) {
  TcHold hold(tc_tag_lock());
  for (int i = 0; i < count; ++i) {
    g_output_tags.push_back(tags[i]);
    const char* name = tc_tag_name(tags[i]);
    if (tc_verbose() != 0 && name != nullptr) stdio_redirect_printf("!TrailTag %s will be written to output\n", name);
  }
  return 1;
}

int _tc_write_sync_tag(const int* tags, int count) {
  if (g_out == nullptr) return 0;
  TcHold hold(tc_tag_lock());
  const std::string head = "~ Sync ";
  std::string line = head;
  for (int i = 0; i < count; ++i) {
    if (tags[i] < 0 || tags[i] >= TC_MAX_TAGS || g_tags[tags[i]].name == nullptr) continue;
    const std::string name = g_tags[tags[i]].name;
    if (head.size() + name.size() + 1 > kSyncLineLimit) {
      dbg_err_crash("_tc_write_sync_tag", "tag name '%s' too long to be output", name.c_str());
      continue;
    }
    // Names are packed until the next would pass the limit. Two names of 150 characters need 7 +
    // 151 + 151 = 309, so the second starts a new line. The trailing blank is replaced by the line
    // feed; the test above ensures a name is there, as any single name that gets here fits behind
    // the head.
    if (line.size() + name.size() + 1 > kSyncLineLimit) {
      line.back() = '\n';
      tc_write_raw(line);
      line = head;
    }
    line += name + " ";
    if ((g_tags[tags[i]].flags & kFlagUnregister) != 0) tc_unregister_tag(tags[i]);
  }
  // A line still holding just the head, because no tag had a name, is not written.
  if (line.size() > head.size()) {
    line.back() = '\n';
    tc_write_raw(line);
  }
  return 1;
}
