// Model-operation info records: a DbmsOp_Info describes one model-database
// operation in progress (retrieve, save, ...) with its options. Records nest
// through their parent pointers; each action has a process-wide default
// record that answers when a caller passes none. The operations that fill
// records belong to the data-file engine; this is the record, its defaults
// and the accessors.
#pragma once

#include <cstdint>
#include <cstring>

#include "plat/types.h"

constexpr int32_t DBMSOP_MAGIC = 9271;  // 0x2437
constexpr int DBMSOP_ACTIONS = 11;      // actions 0 to 10
constexpr int DBMSOP_RETRIEVE = 9;
constexpr int DBMSOP_SAVE = 10;
constexpr int DBMSOP_AREA_WORDS = 54;

// Words of the action area.
constexpr int DBMSOP_RETR_LOCKED = 30;
constexpr int DBMSOP_RETR_MODE = 34;
constexpr int DBMSOP_RETR_TOO_NEW = 40;
constexpr int DBMSOP_RETR_VALUE = 43;
constexpr int DBMSOP_SAVE_TEMP_MODEL = 3;  // a pointer: words 3 and 4 here
constexpr int DBMSOP_SAVE_WRAPPER_GEN = 17;

/// Too-new states of a retrieve.
constexpr int32_t DBMSOP_TOO_NEW_NOT_ALLOWED = 0;
constexpr int32_t DBMSOP_TOO_NEW_ALLOWED = 1;
constexpr int32_t DBMSOP_TOO_NEW_ALLOWED_QUIET = 2;
constexpr int32_t DBMSOP_TOO_NEW_NOT_ALLOWED_QUIET = 3;

struct DbmsOp_Info {
  WCHAR name[260];      // the object concerned
  DbmsOp_Info* parent;  // the enclosing operation, or null
  WCHAR* text;
  int32_t action;  // 0 to 10
  int32_t reserved;
  int32_t magic;  // DBMSOP_MAGIC in every valid record
  int32_t flag;
  void* data;
  int32_t area[DBMSOP_AREA_WORDS];  // by action
};

/// A pointer held in the action area: on this build it takes two words
/// (word and word + 1), unaligned.
inline void* dbmsop_area_pointer(const DbmsOp_Info* info, int word) {
  void* p;
  std::memcpy(&p, &info->area[word], sizeof p);
  return p;
}
inline void dbmsop_area_set_pointer(DbmsOp_Info* info, int word, void* p) {
  std::memcpy(&info->area[word], &p, sizeof p);
}

/// The default record of action (built with the others on the first call);
/// an action outside 0 to 10 is reported and gives the action-0 record.
DbmsOp_Info* dbmsop_info_get_default(int action);
/// 1 when info is not null and holds the magic.
int dbmsop_info_is_valid(const DbmsOp_Info* info);
/// For a valid record: *flag and *text (each when given), and 1 when either
/// is not 0; otherwise 0 / null and 0.
int dbmsop_info_get_text(const DbmsOp_Info* info, int* flag, WCHAR** text);
/// The data pointer of a valid record, else null.
void* dbmsop_info_get_data(const DbmsOp_Info* info);
/// The first record of action from info up its parents (magics unchecked):
/// 1 and *found (when given) set, else 0 and null.
int dbmsop_info_find_action(DbmsOp_Info* info, int action, DbmsOp_Info** found);

// Retrieve accessors: they read info when it is a valid retrieve record,
// else the default retrieve record (another action: an info message "%d !=
// %d"; an invalid record: a crash report).
int dbmsop_retr_can_retr_too_new(const DbmsOp_Info* info);
int dbmsop_retr_get_locked_flag(const DbmsOp_Info* info);
int dbmsop_retr_get_retrmode(const DbmsOp_Info* info);
/// On a valid record: too-new state 0 becomes 3, any other 2 (a state other
/// than 1 with the info message "unexpected"). 0, or 92 for an invalid or
/// null record.
int dbmsop_retr_suppress_too_new_msg(DbmsOp_Info* info);
/// Stores value in word 43 of a valid retrieve record: 0, else 92.
int dbmsop_retr_set_value(DbmsOp_Info* info, int value);

/// For a valid save record: the temporary-model pointer of the first save
/// record from info up its parents that has one; null otherwise (and for a
/// record without the magic in the chain, after a crash report).
void* dbmsop_save_get_is_temp_model(const DbmsOp_Info* info);
/// 1 when a save record from info (or the default save record) up its
/// parents has the wrapper-generation flag set.
int dbmsop_save_is_for_wrapper_gen(const DbmsOp_Info* info);
