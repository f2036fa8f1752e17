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

#include <cstdint>
#include <string>
#include <vector>

#include "plat/types.h"
#include "uikernel/arglist.h"
#include "uikernel/db.h"
#include "uikernel/global_names.h"

namespace ghost {

// ---- The option -------------------------------------------------------------

/// Whether the option's value (lower-cased, 255 characters at most)
/// contains the word anywhere.
bool has_word(const char* word);
/// The ghost directory with a trailing '/', or "" for the current one.
const std::string& directory();
/// 1 while recording (never in a playback run), else 0.
int recording();
/// 1 in a playback run, else 0.
int playing();
/// Forgets every decision and table of the run, so that the option is
/// read again (tests).
void forget_run();

// ---- Record kinds -----------------------------------------------------------

constexpr int kFile = 0;
constexpr int kLibraryFile = 1;
constexpr int kCreate = 2;
constexpr int kCreateFromString = 3;
constexpr int kDestroy = 4;
constexpr int kManage = 5;
constexpr int kUnmanage = 6;
constexpr int kActivate = 7;
constexpr int kExit = 8;
constexpr int kModify = 9;
constexpr int kExecute = 10;
constexpr int kGlobalModify = 11;
constexpr int kGlobalExecute = 12;
constexpr int kBegin = 13;
constexpr int kEnd = 14;
constexpr int kPerform = 15;
constexpr int kTrail = 16;
constexpr int kInstantiateBegin = 17;
constexpr int kInstantiateEnd = 18;
constexpr int kKinds = 19;

/// The kind's name as records carry it behind "Ghost" ("" for 17 and 18).
const char* kind_name(int kind);
/// The name of a notification kind a Begin, End or Perform carries, or
/// null for one that is not recorded.
const char* notification_name(int kind);
/// The notification kind of component instantiation.
constexpr int kCommandInitialize = 93;

// ---- Files ------------------------------------------------------------------

/// A ghost copy: its file name (the whole path while playing back), the
/// name and extension it was read under and its length (0 while playing).
struct FileEntry {
  std::string ghost;
  std::string name;
  std::string ext;
  int64_t length;
};
/// The run's files, sorted by name, extension, length and ghost name.
std::vector<FileEntry>& files();
/// Inserts at the sorted place.
void add_file(FileEntry entry);
/// Whether a ghost file name is one recording makes: "ghost", six digits
/// and an extension of letters and digits, nothing else.
bool ghost_file_name_ok(const std::string& name);

// ---- Recording (0 written, -1 not) ------------------------------------------

int record_device(int kind, const char* device);
int record_create(const char* device, const char* file);
int record_create_from_string(const char* device, const char* resource, const char* text);
int record_file(int kind, const char* name, const char* ext, const void* data, int64_t length);
int record_modify(DBHandle component, int id, const void* value, int count);
int record_execute(DBHandle component, int operation, const ui_arg_cursor* args);
int record_global_modify(int id, intptr_t value);
int record_global_execute(int operation, const ui_arg_cursor* args);
int record_step(int kind, DBHandle component, int notification);
int record_trail(const WCHAR* text);

// ---- Argument signatures ----------------------------------------------------

/// Argument codes: 8, 10 integer; 9 key code; 11 attribute id; 12 double;
/// 13 text; 14 wide text; 15, 16 point or size; 17 rectangle; 18 arc;
/// 19 three integers; 20 image description; 21 integer counting the arrays
/// after it; 22 to 25 arrays of integers, doubles, texts and wide texts;
/// 27 rectangles. A last code of 2 or 3 is an attribute list, 4 a nested
/// operation.
struct Signature {
  int id;
  const char* name;
  std::vector<int> codes;
};
/// The operation's signature, or null for one that is not recorded.
const Signature* operation_signature(int id);
const Signature* global_signature(int id);
/// The global attributes recorded, and whether one of them holds a text.
bool global_attr_recorded(int id);
constexpr int kGlobalTextAttr = UI_style_Attr;

/// The largest side and the pixel count of an image description.
constexpr int kMaxImageSide = 16384;

// ---- Replay -----------------------------------------------------------------

/// 0 when the line was dealt with (replayed, captured or skipped), -1 when
/// the trail player performs it (always outside a playback run).
int replay_line(const WCHAR* line);
/// The copy registered for a file, or null.
const char* replay_value(const char* name, const char* ext);
/// 1 when a deferred block waits for the component's notification.
int replay_notify(DBHandle component, int notification);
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
