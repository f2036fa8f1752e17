// Model-operation info records: the per-action defaults and the accessors.
#include "coreservices/dbg.h"
#include "coreservices/dbmsop.h"

namespace {

constexpr int kBadRecord = 92;  // the core services' "bad arguments"

struct Defaults {
  DbmsOp_Info records[DBMSOP_ACTIONS];

  Defaults() : records{} {
    for (int action = 0; action < DBMSOP_ACTIONS; ++action) {
      DbmsOp_Info& r = records[action];
      r.action = action;
      r.reserved = -1;
      r.magic = DBMSOP_MAGIC;
    }
    DbmsOp_Info& retrieve = records[DBMSOP_RETRIEVE];
    retrieve.area[27] = 1;
    retrieve.area[DBMSOP_RETR_MODE] = 2;
    retrieve.area[32] = -1;
    retrieve.area[38] = -1;
    retrieve.area[41] = -1;
    DbmsOp_Info& save = records[DBMSOP_SAVE];
    save.area[16] = -1;
    save.area[18] = -1;
    save.area[19] = -1;
    records[2].area[9] = -1;
  }
};

// Built on the first request; C++ makes that first build thread-safe.
DbmsOp_Info* defaults() {
  static Defaults d;
  return d.records;
}

// The record an accessor of action reads: info when it is a valid record of
// that action, else the action's default.
const DbmsOp_Info* record_for(const DbmsOp_Info* info, int action, const char* name) {
  if (info == nullptr) return dbmsop_info_get_default(action);
  if (!dbmsop_info_is_valid(info)) {
    dbg_err_crash(name, "invalid DbmsOp_Info struct");
    return dbmsop_info_get_default(action);
  }
  if (info->action != action) {
    dbg_info_msg(name, "%d != %d", action, info->action);
    return dbmsop_info_get_default(action);
  }
  return info;
}

}  // namespace

DbmsOp_Info* dbmsop_info_get_default(int action) {
  if (action < 0 || action >= DBMSOP_ACTIONS) {
    dbg_err_crash("dbmsop_info_get_default", "invalid action %d", action);
    action = 0;
  }
  return &defaults()[action];
}

int dbmsop_info_is_valid(const DbmsOp_Info* info) {
  return info != nullptr && info->magic == DBMSOP_MAGIC ? 1 : 0;
}

int dbmsop_info_get_text(const DbmsOp_Info* info, int* flag, WCHAR** text) {
  bool valid = dbmsop_info_is_valid(info);
  int f = valid ? info->flag : 0;
  WCHAR* t = valid ? info->text : nullptr;
  if (flag != nullptr) *flag = f;
  if (text != nullptr) *text = t;
  return valid && (f != 0 || t != nullptr) ? 1 : 0;
}

void* dbmsop_info_get_data(const DbmsOp_Info* info) {
  return dbmsop_info_is_valid(info) ? info->data : nullptr;
}

int dbmsop_info_find_action(DbmsOp_Info* info, int action, DbmsOp_Info** found) {
  DbmsOp_Info* r = info;
  while (r != nullptr && r->action != action) r = r->parent;
  if (found != nullptr) *found = r;
  return r != nullptr ? 1 : 0;
}

int dbmsop_retr_can_retr_too_new(const DbmsOp_Info* info) {
  const DbmsOp_Info* r = record_for(info, DBMSOP_RETRIEVE, "dbmsop_retr_can_retr_too_new");
  return r->area[DBMSOP_RETR_TOO_NEW] == DBMSOP_TOO_NEW_ALLOWED ? 1 : 0;
}

int dbmsop_retr_get_locked_flag(const DbmsOp_Info* info) {
  return record_for(info, DBMSOP_RETRIEVE, "dbmsop_retr_get_locked_flag")->area[DBMSOP_RETR_LOCKED];
}

int dbmsop_retr_get_retrmode(const DbmsOp_Info* info) {
  return record_for(info, DBMSOP_RETRIEVE, "dbmsop_retr_get_retrmode")->area[DBMSOP_RETR_MODE];
}

int dbmsop_retr_suppress_too_new_msg(DbmsOp_Info* info) {
  if (!dbmsop_info_is_valid(info)) return kBadRecord;
  int32_t& state = info->area[DBMSOP_RETR_TOO_NEW];
  if (state == DBMSOP_TOO_NEW_NOT_ALLOWED) {
    state = DBMSOP_TOO_NEW_NOT_ALLOWED_QUIET;
  } else {
    if (state != DBMSOP_TOO_NEW_ALLOWED) dbg_info_msg("dbmsop_retr_suppress_too_new_msg", "unexpected");
    state = DBMSOP_TOO_NEW_ALLOWED_QUIET;
  }
  return 0;
}

int dbmsop_retr_set_value(DbmsOp_Info* info, int value) {
  if (!dbmsop_info_is_valid(info) || info->action != DBMSOP_RETRIEVE) return kBadRecord;
  info->area[DBMSOP_RETR_VALUE] = value;
  return 0;
}

void* dbmsop_save_get_is_temp_model(const DbmsOp_Info* info) {
  if (!dbmsop_info_is_valid(info) || info->action != DBMSOP_SAVE) return nullptr;
  for (const DbmsOp_Info* r = info; r != nullptr; r = r->parent) {
    if (r->magic != DBMSOP_MAGIC) {
      dbg_err_crash("dbmsop_save_get_is_temp_model", "invalid parent DbmsOp_Info struct");
      return nullptr;
    }
    if (r->action != DBMSOP_SAVE) continue;
    void* model = dbmsop_area_pointer(r, DBMSOP_SAVE_TEMP_MODEL);
    if (model != nullptr) return model;
  }
  return nullptr;
}

int dbmsop_save_is_for_wrapper_gen(const DbmsOp_Info* info) {
  const char* name = "dbmsop_save_is_for_wrapper_gen";
  for (const DbmsOp_Info* r = record_for(info, DBMSOP_SAVE, name); r != nullptr; r = r->parent) {
    if (r->magic != DBMSOP_MAGIC) {
      dbg_err_crash(name, "invalid parent DbmsOp_Info struct");
      return 0;
    }
    if (r->action == DBMSOP_SAVE && r->area[DBMSOP_SAVE_WRAPPER_GEN] != 0) return 1;
  }
  return 0;
}
