// Ghost sessions: a run that records what the application did to the
// toolkit (devices, attributes, operations, notifications, the resource
// files it read) into the output trail and numbered ghost files, and a
// later run that replays it against the user's recorded actions.
//
// The mode words come from the UI_GHOST option ("rec", "play", "trail",
// "skip", "exit", "spy"); ghost files go to the directory UI_GHOST_DIR
// names, else the current one. Each decision is taken once per run.
// Main thread only.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "plat/types.h"
#include "uikernel/arglist.h"
#include "uikernel/db.h"
#include "uikernel/global_names.h"
#include "uikernel/global_upcalls.h"

namespace ghost {

// ---- The option -------------------------------------------------------------

/// The ghost directory with a trailing '/', or "" for the current one.
const std::string& directory();
/// Forgets every decision and table of the run, so that the option is
/// read again (tests).
void forget_run();

// ---- Record kinds (uikernel/global_upcalls.h) ------------------------------

/// The kind's name as records carry it behind "Ghost" ("" for the two
/// instantiation kinds).
const char* kind_name(int kind);
/// The name of a notification kind a Begin, End or Perform carries, or
/// null for one that is not recorded.
const char* notification_name(int kind);

// ---- Files ------------------------------------------------------------------

/// A ghost copy: its file name (the whole path while playing back), the
/// name and extension it was read under and its length (0 while playing).
struct FileEntry {
  std::string ghost;
  std::string name;
  std::string ext;
  int64_t length;
};
/// The run's order of files: name, extension, length, ghost file name.
struct FileOrder {
  bool operator()(const FileEntry& a, const FileEntry& b) const;
};
using FileTable = std::multiset<FileEntry, FileOrder>;
/// Inserts into the run's files at the sorted place (after its equals).
void add_file(FileEntry entry);
/// The first of the run's files with the name and extension (any length),
/// or null.
const FileEntry* first_file(const std::string& name, const std::string& ext);
/// Whether the run has a file of the name, extension and length.
bool has_file(const std::string& name, const std::string& ext, int64_t length);
/// Whether a ghost file name is one recording makes: "ghost", six digits
/// and an extension of letters and digits, nothing else.
bool ghost_file_name_ok(const std::string& name);


// ---- Argument signatures ----------------------------------------------------

/// Argument codes: 8, 10 integer; 9 key code; 11 attribute id; 12 double;
/// 13 text; 14 wide text; 15, 16 point or size; 17 rectangle; 18 arc;
/// 19 three integers; 20 image description; 21 integer counting the arrays
/// after it; 22 to 25 arrays of integers, doubles, texts and wide texts;
/// 27 rectangles. A last code of 2 or 3 is an attribute list, 4 a nested
/// operation. kOutInt is an integer the call gives back: nothing is
/// written for it, and a replay passes a scratch integer.
constexpr int kOutInt = 29;
struct Signature {
  int id;
  const char* name;
  std::vector<int> codes;
  int klass = 0;  // the class the row is for; 0 for every class
};
/// The operation's signature for a component of the class (0 for none
/// known): the row of that class, else the operation's row for every
/// class; null for an operation that is not recorded.
const Signature* operation_signature(int id, int class_id = 0);
const Signature* global_signature(int id);
/// The global attributes recorded, and whether one of them holds a text.
bool global_attr_recorded(int id);
constexpr int kGlobalTextAttr = UI_style_Attr;

/// The largest side and the pixel count of an image description.
constexpr int kMaxImageSide = 16384;

// ---- Replay -----------------------------------------------------------------

/// A kind's replay from the cursor after the record's header word: 0, or
/// -1 when the record cannot be replayed.
int replay_file_record(const WCHAR** cursor);
int replay_create(const WCHAR** cursor);
int replay_device(int kind, const WCHAR** cursor);
int replay_modify(const WCHAR** cursor);
int replay_execute(const WCHAR** cursor);
int replay_global_modify(const WCHAR** cursor);
int replay_global_execute(const WCHAR** cursor);
int replay_begin_record(const WCHAR** cursor);
int replay_end_record(const WCHAR** cursor);
int replay_perform(const WCHAR** cursor);
/// The playback hooks of Begin and End (kinds 13, 14; 17, 18 with 93).
int replay_begin(DBHandle component, int notification);
int replay_end(DBHandle component, int notification);
/// Binds the end of the trail and applies the playback words; once.
void start_playback();
/// Forgets the deferred blocks and capture (tests).
void forget_replay();
/// The deepest nesting of Begin blocks a trail may carry.
constexpr int kMaxNesting = 64;

}  // namespace ghost

// ---- The session's entries ----------------------------------------------------

/// A row of the kind table: the name records carry behind "Ghost", what
/// records a call of the kind (its arguments follow the kind), what replays
/// its record, and what a played-back session does at that point instead
/// (null where nothing).
struct ui_ghost_kind {
  const char* name;
  int (*record)(int kind, va_list* args);
  int (*replay)(int kind, const WCHAR** cursor);
  int (*hook)(int kind, va_list* args);
};
extern const ui_ghost_kind _ui_ghost_kinds[UI_GHOST_KINDS];

/// Records a call of a kind, its arguments after the kind:
///   0, 1     name, extension, bytes, length (int64_t): a file read from disk
///            or from a resource library
///   2        device, resource file          3  device, resource name, text
///   4 to 8   device (Destroy, Manage, Unmanage, Activate, Exit)
///   9        component, attribute, value, count
///   10       component, operation, argument cursor
///   11       global attribute, value (intptr_t)
///   12       global operation, argument cursor
///   13 to 15 component, notification (Begin, End, Perform)
///   16       a piece of the output trail
///   17, 18   component (instantiation's Begin and End)
/// 0 written, -1 not; in a playback run the kind's hook answers; else -1.
int _ui_ghost_record(int kind, ...);
/// 1 while recording (never in a playback run), else 0.
int _ui_ghost_is_recording();
/// 1 in a playback run, else 0.
int _ui_ghost_is_playing();
/// Whether the option's value (lower-cased, 255 characters at most)
/// contains the word anywhere.
bool _ui_ghost_has_word(const char* word);
/// Copies a file read into the next ghost file and writes its File record,
/// once per name, extension and length: 0, or -1.
int _ui_ghost_capture_file(const char* name, const char* ext, const void* data, int64_t length);
/// The run's files, sorted by name, extension, length and ghost name.
const ghost::FileTable& _ui_ghost_files();
/// 0 when the line was dealt with (replayed, captured or skipped), -1 when
/// the trail player performs it (always outside a playback run).
int _ui_ghost_replay_file(const WCHAR* line);
/// The copy registered for a file, or null.
const char* _ui_ghost_replay_value(const char* name, const char* ext);
/// 1 when a deferred block waits for the component's notification.
int _ui_ghost_replay_notify(DBHandle component, int notification);
