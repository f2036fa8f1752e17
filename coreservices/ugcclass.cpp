// Model classes, their limits, per-path answers and solid-retrieval
// information.
#include "coreservices/ugcclass.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "coreservices/dbg.h"
#include "coreservices/objtypes.h"
#include "rtlcore/memmgr.h"

namespace {

struct UgcClassRow {
  const char* name;
  int number;
  int object_type;  // -2: none
};

// Fixed order: lookups take the first row of a name, number or type.
constexpr UgcClassRow kClassRows[] = {
    {"PART", 1, 2},
    {"ASSEMBLY", 2, 1},
    {"ASSEMBLY", 2, 316},
    {"ASSEMBLY", 2, 315},
    {"SECTION", 3, 16},
    {"SECTION", 3, 11},
    {"SECTION", 3, 7},
    {"DRAWING", 4, 4},
    {"LAYOUT", 5, 19},
    {"PROJECT", 6, -2},
    {"NEUTRAL", 7, 198},
    {"GROUP", 8, -2},
    {"DWGFORM", 9, -2},
    {"MFG_ASSEM", 10, -2},
    {"USER_SYMBOL", 11, -2},
    {"TOOL", 13, -2},
    {"MACHINE", 14, -2},
    {"LINESTYLE", 15, -2},
    {"XHATCH_STYLE", 16, -2},
    {"TOKEN", 18, -2},
    {"GRAPH_REPORT", 19, -2},
    {"LIGHT", 20, -2},
    {"MARKUP", 22, -2},
    {"DIAGRAM", 23, -2},
    {"DRAFT", 24, -2},
    {"CADAM_DWG", 25, -2},
    {"INTERCH_DOMAIN", 26, -2},
    {"RAYREP", 27, -2},
    {"DRAW_TABLE", 28, -2},
    {"DRFT_TABLE", 30, -2},
    {"ECR", 31, -2},
    {"WORK_FLOW", 32, -2},
    {"SUB", 33, -2},
    {"PROJ_SCHEDULE", 34, -2},
    {"RELEASEFORM", 36, -2},
    {"FEM_POST_PROC", 37, -2},
    {"PDGS_PART", 38, -2},
    {"SAVE_WIN", 0, -2},
    {"INTEGR_PROJ", 39, 303},
    {"BACKUP_LOG", 42, -2},
    {"SAVE_SEARCH", 45, -2},
    {"SINFO", 46, -2},
    {"MVC_DEFINITION", 47, -2},
    {"CMPGRP_DEF", 49, -2},
    {"MFG_TOOL_PATH", 50, -2},
    {"INST_PART", 51, -2},
    {"INST_ASSEMBLY", 52, -2},
    {"SIMPL_REP_ACCEL", 54, -2},
    {"TBAR_CONF", 55, -2},
    {"PICTURE", 56, -2},
    {"STRENVALA_TABLE", 0, -2},
    {"FEM_NEUTRAL", 0, -2},
    {"JAR_FILE", 0, -2},
    {"DESKTOP", 0, -2},
    {"QUARZEL", 0, -2},
    {"DESKTOP_DESIGN", 0, -2},
    {"QUARZEL_APPLICATION_FILE", 0, -2},
    {"QUARZEL_APPLICATION_FILE", 0, -2},
    {"TEXT", 0, -2},
    {"WF_CONF", 57, -2},
    {"FEM_MESH_PART", 58, -2},
    {"FEM_MESH_ASSEM", 59, -2},
    {"FEM_MESH_RESULTS", 60, -2},
    {"QUARZEL_APPLICATION_FILE", 0, -2},
    {"QUARZEL_APPLICATION_FILE", 0, -2},
    {"QUARZEL_APPLICATION_FILE", 0, -2},
    {"RENDER_SCENEDATA", 61, -2},
    {"EXT_NEUTRAL_DATA", 62, -2},
    {"GRV_STORED_DATA", 63, -2},
    {"PSE_DATA", 64, -2},
    {"TRY_OUT_SESSION_DATA", 65, -2},
    {"MFGPTM_MATREM_DATA", 66, -2},
    {"RIBBON", 67, -2},
    {"PRINT3D_CONF", 69, -2},
};
static_assert(sizeof kClassRows / sizeof kClassRows[0] == 74);

constexpr int kMaxClass = 69;

const UgcClassRow* row_of_number(int number) {
  for (const UgcClassRow& row : kClassRows)
    if (row.number == number) return &row;
  return nullptr;
}

struct Limits {
  int valid, first, second;
};

// Built once; the table it reads never changes.
const Limits* limits() {
  static const auto* table = [] {
    static Limits built[kMaxClass + 1] = {};
    for (int n = 0; n <= kMaxClass; ++n) {
      if (row_of_number(n) == nullptr) continue;
      built[n] = n == 7 ? Limits{1, 440, 1000} : n == 39 ? Limits{1, 260, 260} : Limits{1, 1160, 1162};
    }
    return built;
  }();
  return table;
}

int limit_of(int number, bool second) {
  const char* fn = "get_long_term_comp_num_in";
  if (number < 0 || number > kMaxClass) {
    dbg_err_crash(fn, "no type %d", number);
    return 0;
  }
  const Limits& l = limits()[number];
  if (!l.valid) {
    dbg_err_crash(fn, "bad type %d", number);
    return 0;
  }
  return second ? l.second : l.first;
}

int g_solid_kind = -1;

void free_solid_info(void* value) {
  auto* info = static_cast<zel_solid_retr_info*>(value);
  if (info == nullptr) return;
  std::memset(info, 0, sizeof *info);
  freemem(info);
}

int solid_kind() {
  once_init_check(free_solid_info, nullptr, nullptr, &g_solid_kind);
  return g_solid_kind;
}

}  // namespace

int ugc_class_object_type(int class_number) {
  const UgcClassRow* row = row_of_number(class_number);
  return row != nullptr ? row->object_type : -1;
}

const char* ugc_class_name(int class_number) {
  const UgcClassRow* row = row_of_number(class_number);
  return row != nullptr ? row->name : nullptr;
}

int ugc_class_of_name(const char* name) {
  if (name == nullptr) return 0;
  for (const UgcClassRow& row : kClassRows)
    if (std::strcmp(row.name, name) == 0) return row.number;
  for (const UgcClassRow& row : kClassRows)
    if (std::strncmp(row.name, name, std::strlen(row.name)) == 0) return row.number;
  return 0;
}

int ugc_class_of_object_type(int object_type) {
  for (const UgcClassRow& row : kClassRows)
    if (row.object_type == object_type && object_type != -2) return row.number;
  return 0;
}

int ugc_class_max() {
  static std::once_flag checked;
  std::call_once(checked, [] { obj_type_verify_ugc_types(ugc_class_of_object_type); });
  return kMaxClass;
}

int get_long_term_comp_num_in(int class_number) { return limit_of(class_number, true); }
int get_comp_num_in(int class_number) { return limit_of(class_number, false); }

// ---- per-path answers ---------------------------------------------------------

struct path_answer_map {
  std::mutex lock;
  std::map<std::string, const char*> answers;
};

path_answer_map* path_answer_map_new() { return new path_answer_map; }
void path_answer_map_free(path_answer_map* map) { delete map; }

int path_answer_set(path_answer_map* map, const char* path, const char* answer) {
  if (map == nullptr || path == nullptr) return 0;
  std::lock_guard<std::mutex> guard(map->lock);
  return map->answers.emplace(path, answer).second ? 1 : 0;
}

const char* path_answer_get(path_answer_map* map, const char* path) {
  if (map == nullptr || path == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(map->lock);
  auto it = map->answers.find(path);
  return it != map->answers.end() ? it->second : nullptr;
}

// ---- solid-retrieval information ------------------------------------------------

int zel_put_solid_retr_info(zel_attachment** list, zel_solid_retr_info* info) {
  if (list == nullptr || info == nullptr) return 0;
  void** slot = zel_attachment_slot(list, solid_kind(), 1);
  if (slot == nullptr) return 0;
  if (*slot != nullptr && *slot != info) free_solid_info(*slot);
  *slot = info;
  return 1;
}

zel_solid_retr_info* zel_get_solid_retr_info(zel_attachment** list) {
  void** slot = list != nullptr ? zel_attachment_slot(list, solid_kind(), 0) : nullptr;
  if (slot == nullptr || *slot == nullptr) {
    dbg_err_crash("zel_get_solid_retr_info", "no solid retr info in UGC");
    return nullptr;
  }
  return static_cast<zel_solid_retr_info*>(*slot);
}

ref_color_record* solid_retr_color(zel_attachment** list) {
  zel_solid_retr_info* info = zel_get_solid_retr_info(list);
  return info != nullptr ? info->colour : nullptr;
}

int ref_color_init(ref_color_record* record, void*, zel_attachment** source) {
  if (record == nullptr) return 0;
  return ref_color_copy(record, solid_retr_color(source));
}
