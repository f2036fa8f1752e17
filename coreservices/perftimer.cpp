// Performance timers (see coreservices/perftimer.h).
#include "coreservices/perftimer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "coreservices/zelfunc.h"
#include "intl/widecalls.h"
#include "plat/env.h"
#include "rtlcore/rtlcore.h"

namespace {

struct CatalogRow {
  int id;
  const char* name;
  int level;
  const char* description;
  const char* owner;
  int kind;
};

// Registration order; ids 125 to 129 are unused.
const CatalogRow kCatalog[] = {
    {0, "Thread", 1, "Thread", "Threads", 1},
    {1, "cleanup_retrieved_dls", 1, "cleanup_retrieved_dls", "Retrieval", 1},
    {2, "is_obj_in_memory", 1, "is_obj_in_memory", "Retrieval", 1},
    {3, "get_name_list_id", 2, "Get Name List Id", "Retrieval", 2},
    {4, "do_regen_feat_ref_list_local", 1, "do_regen_feat_ref_list_local", "Retrieval", 1},
    {5, "create_body_appl_data", 1, "create_body_appl_data", "Retrieval", 1},
    {6, "retrieve_named_assembly", 1, "Assembly Retrieval", "Retrieval", 0},
    {7, "retrieve_named_part", 1, "Part Retrieval", "Retrieval", 0},
    {8, "post_retr_assem", 1, "post_retr_assem", "Retrieval", 0},
    {9, "ugc_retrieve_solid", 1, "ugc_retrieve_solid", "Retrieval", 0},
    {10, "update_old_solid", 1, "update_old_solid", "Retrieval", 0},
    {11, "call_mem_assembly", 1, "call_mem_assembly", "Retrieval", 0},
    {12, "call_mem_mfg", 1, "call_mem_mfg", "Retrieval", 0},
    {13, "call_mem_drawing", 1, "call_mem_drawing", "Retrieval", 0},
    {14, "post_call_mem_part", 1, "post_call_mem_part", "Retrieval", 0},
    {15, "dbmsop_retrieve_named_object_low", 1, "dbmsop_retrieve_named_object_low", "Retrieval", 0},
    {16, "retrieve_pick_instance", 1, "retrieve_pick_instance", "Retrieval", 0},
    {17, "load_object", 1, "load_object", "Retrieval", 0},
    {18, "retrieve_object", 1, "retrieve_object", "Retrieval", 0},
    {19, "retrieve_instance_object_dbmsop", 1, "retrieve_instance_object_dbmsop", "Retrieval", 0},
    {20, "ktor_recursive_retrieve_notify", 1, "ktor_recursive_retrieve_notify", "Retrieval", 0},
    {21, "postread_part", 1, "postread_part", "Retrieval", 0},
    {22, "retr_ref_objs", 1, "retr_ref_objs", "Retrieval", 0},
    {23, "retrieve_one_ref_object", 1, "retrieve_one_ref_object", "Retrieval", 0},
    {24, "restore_ft_ref_prts", 1, "restore_ft_ref_prts", "Retrieval", 0},
    {25, "parse_id_tab_w_func_n_static", 2, "Parse Idtab", "Retrieval", 1},
    {26, "ZelGRVActivate", 1, "Reference Viewer: Activate", "Retrieval", 1},
    {27, "erase_nd_make_obj_list_w_input", 1, "erase_nd_make_obj_list_w_input", "Retrieval", 1},
    {28, "erase_nd_erase_obj_list", 1, "erase_nd_erase_obj_list", "Retrieval", 1},
    {30, "GRVGraphMgr::EraseDB", 1, "Reference Viewer: Erase DB", "Reference Viewer", 1},
    {29, "GRVGraphMgr::GraphMgrShow", 1, "Reference Viewer: Graph Show", "Reference Viewer", 1},
    {31, "ZelGRVModelNode::ModelContextLoad", 1, "Reference Viewer: Model Context Load", "Reference Viewer", 1},
    {32, "regen_assem_upon_retrieval", 1, "regen_assem_upon_retrieval", "Regeneration", 1},
    {33, "execute_solid", 1, "execute_solid", "Regeneration", 1},
    {34, "attach_asyvis_asyfts_low", 1, "attach_asyvis_asyfts_low", "Regeneration", 1},
    {35, "update_feat_list", 1, "update_feat_list", "Regeneration", 1},
    {36, "retrieve_solid_inst", 1, "retrieve_solid_inst", "Regeneration", 1},
    {37, "make_instance_low", 1, "make_instance_low", "Regeneration", 1},
    {38, "draw_solid_low_w_func", 1, "draw_solid_low_w_func", "Regeneration", 1},
    {39, "shade_create", 1, "shade_create", "Regeneration", 1},
    {40, "shd_create_new", 1, "shd_create_new", "Regeneration", 1},
    {41, "create_object_tree", 1, "create_object_tree", "Regeneration", 1},
    {42, "zel_dl_create_display_list_", 2, "Creating Display List", "Regeneration", 1},
    {43, "ugc_readstruct", 2, "Reading UGC Structure", "Regeneration", 2},
    {44, "check_feat_geometry", 1, "check_feat_geometry", "Regeneration", 1},
    {45, "get_child_node_at_index", 1, "get_child_node_at_index", "Regeneration", 1},
    {47, "MdlNodeGetChildren", 1, "MdlNodeGetChildren", "Regeneration", 1},
    {46, "get_solid_feat_ids_w_cfg", 1, "get_solid_feat_ids_w_cfg", "Regeneration", 1},
    {48, "da_view_get_id_tab", 1, "da_view_get_id_tab", "Regeneration", 1},
    {49, "part_x_feature", 1, "part_x_feature", "Regeneration", 1},
    {50, "gcpy_shrinkwrap_collect", 1, "gcpy_shrinkwrap_collect", "Regeneration", 1},
    {51, "mkswfeat", 1, "mkswfeat", "Regeneration", 1},
    {52, "sw_check_user_collection", 1, "sw_check_user_collection", "Regeneration", 1},
    {53, "sw_perform_sw_preview", 1, "sw_perform_sw_preview", "Regeneration", 1},
    {54, "mkderived", 1, "mkderived", "Regeneration", 1},
    {55, "cr_derived", 1, "cr_derived", "Regeneration", 1},
    {56, "drvd_backup_submodels_state", 1, "drvd_backup_submodels_state", "Regeneration", 1},
    {57, "drvd_copy_solid", 1, "drvd_copy_solid", "Regeneration", 1},
    {58, "drvd_update_varitems_gen", 1, "drvd_update_varitems_gen", "Regeneration", 1},
    {59, "drvd_regen_one_copy_model", 1, "drvd_regen_one_copy_model", "Regeneration", 1},
    {60, "drvd_update_all_ft_diffs", 1, "drvd_update_all_ft_diffs", "Regeneration", 1},
    {61, "drvd_apply_diffs", 1, "drvd_apply_diffs", "Regeneration", 1},
    {62, "drvd_restore_submodels_state", 1, "drvd_restore_submodels_state", "Regeneration", 1},
    {63, "copy_derived_geom", 1, "copy_derived_geom", "Regeneration", 1},
    {64, "flex_instantiate_all_components", 1, "flex_instantiate_all_components", "Regeneration", 1},
    {65, "flex_apply_diffs", 1, "flex_apply_diffs", "Regeneration", 1},
    {66, "flex_regen_copy_mdl", 1, "flex_regen_copy_mdl", "Regeneration", 1},
    {67, "is_obj_w_rep_type_in_memory", 1, "is_obj_w_rep_type_in_memory", "Assembly", 1},
    {68, "dma_multi_repos_create_move_assem", 1, "dma_multi_repos_create_move_assem", "Assembly", 1},
    {69, "dma_multi_repos_hide_sel_comps", 1, "dma_multi_repos_hide_sel_comps", "Assembly", 1},
    {70, "dma_multi_repos_action", 1, "dma_multi_repos_action", "Assembly", 1},
    {71, "DmaCompMoveFindSelInSelData", 1, "DmaCompMoveFindSelInSelData", "Assembly", 1},
    {72, "DmaCompMoveInit", 1, "DmaCompMoveInit", "Assembly", 1},
    {73, "DmaCompMoveSetOneCompPos", 1, "DmaCompMoveSetOneCompPos", "Assembly", 1},
    {74, "DmaCompMoveAddOneComp", 1, "DmaCompMoveAddOneComp", "Assembly", 1},
    {75, "DmaCompMoveAddComps", 1, "DmaCompMoveAddComps", "Assembly", 1},
    {76, "DmaCompMoveRmvOneComp", 1, "DmaCompMoveRmvOneComp", "Assembly", 1},
    {77, "DmaCompMoveRmvComps", 1, "DmaCompMoveRmvComps", "Assembly", 1},
    {78, "DmaCompMoveProcessSelection", 1, "DmaCompMoveProcessSelection", "Assembly", 1},
    {79, "DmaCompMoveCreate", 1, "DmaCompMoveCreate", "Assembly", 1},
    {80, "DmaCompMoveDestroy", 1, "DmaCompMoveDestroy", "Assembly", 1},
    {81, "DmaCompMoveCommit", 1, "DmaCompMoveCommit", "Assembly", 1},
    {82, "DmaCompMoveSetComps", 1, "DmaCompMoveSetComps", "Assembly", 1},
    {83, "DmaCompMoveAddDMASets", 1, "DmaCompMoveAddDMASets", "Assembly", 1},
    {84, "DmaCompMoveUpdateChildren", 1, "DmaCompMoveUpdateChildren", "Assembly", 1},
    {85, "DmaCompMoveSetPos", 1, "DmaCompMoveSetPos", "Assembly", 1},
    {86, "DmaCompMoveModReverseBack", 1, "DmaCompMoveModReverseBack", "Assembly", 1},
    {87, "DmaCompMoveAddReverseBack", 1, "DmaCompMoveAddReverseBack", "Assembly", 1},
    {88, "DmaCompMoveCollectOneDMASetBackup", 1, "DmaCompMoveCollectOneDMASetBackup", "Assembly", 1},
    {89, "DmaCompMoveReplaceItem", 1, "DmaCompMoveReplaceItem", "Assembly", 1},
    {90, "DmaCompMoveCollectCompReposBackup", 1, "DmaCompMoveCollectCompReposBackup", "Assembly", 1},
    {91, "CTransactionsDispatcher::openTransaction", 1, "CTransactionsDispatcher::openTransaction", "Storage", 1},
    {92, "CTransactionsDispatcher::commitTransaction", 1, "CTransactionsDispatcher::commitTransaction", "Storage", 1},
    {93, "CTransactionsDispatcher::rollbackTransaction", 1, "CTransactionsDispatcher::rollbackTransaction", "Storage", 1},
    {94, "zst_subscribe_to_pis", 1, "zst_subscribe_to_pis", "Storage", 1},
    {95, "zst_unsubscribe_from_pis", 1, "zst_unsubscribe_from_pis", "Storage", 1},
    {96, "zstt_get_pis", 1, "zstt_get_pis", "Storage", 1},
    {97, "zstt_find_pis", 1, "zstt_find_pis", "Storage", 1},
    {98, "zspi_list_chapters", 1, "zspi_list_chapters", "Storage", 1},
    {99, "zspi_get_named_chapters_in_group", 1, "zspi_get_named_chapters_in_group", "Storage", 1},
    {100, "zspi_write_chapters_low", 1, "zspi_write_chapters_low", "Storage", 1},
    {101, "zschapter_get_name", 1, "zschapter_get_name", "Storage", 1},
    {102, "zschapterwriter_properties_set", 1, "zschapterwriter_properties_set", "Storage", 1},
    {103, "zschapterwriter_properties_get", 1, "zschapterwriter_properties_get", "Storage", 1},
    {104, "zschapter_get_content", 1, "zschapter_get_content", "Storage", 1},
    {105, "zschapterwriter_get_content_target", 1, "zschapterwriter_get_content_target", "Storage", 1},
    {106, "CStorageServiceAccessor::getZfaInfo", 1, "CStorageServiceAccessor::getZfaInfo", "Storage", 1},
    {108, "CStorageServiceAccessor::queryZfaInfo", 1, "CStorageServiceAccessor::queryZfaInfo", "Storage", 1},
    {110, "CStorageServiceAccessor::getRoots", 1, "CStorageServiceAccessor::getRoots", "Storage", 1},
    {107, "CStorageServiceAccessor::getZfaInfo0", 1, "CStorageServiceAccessor::getZfaInfo0", "Storage", 1},
    {109, "CStorageServiceAccessor::queryZfaInfo0", 1, "CStorageServiceAccessor::queryZfaInfo0", "Storage", 1},
    {111, "disp_draw", 1, "disp_draw", "Display", 1},
    {112, "display_part_entities_low", 1, "display_part_entities_low", "Display", 1},
    {113, "create_object_tree-HLR", 1, "create_object_tree-HLR", "Display", 1},
    {114, "solid_update_colors", 1, "solid_update_colors", "Display", 1},
    {115, "single_gfx_repaint", 1, "single_gfx_repaint", "Display", 1},
    {116, "zel_dl_generate_component_callback", 1, "zel_dl_generate_component_callback", "Display", 1},
    {117, "zel_dl_validate_view_components", 1, "zel_dl_validate_view_components", "Display", 1},
    {118, "redraw_dwgview_in_3d", 1, "redraw_dwgview_in_3d", "Display", 1},
    {119, "ZglWindowRender", 1, "Render Window", "Display", 1},
    {120, "create_part_wireframe_data", 1, "create_part_wireframe_data", "Display", 1},
    {121, "record_3d_dtl_wireframe", 1, "record_3d_dtl_wireframe", "Display", 1},
    {122, "draw_part_silhs", 1, "draw_part_silhs", "Display", 1},
    {123, "draw_wireframe_part", 1, "draw_wireframe_part", "Display", 1},
    {124, "shd_part_create", 1, "shd_part_create", "Display", 1},
    {130, "save_ui_main", 1, "File Save: Save Part", "File", 0},
    {131, "dbmsop_save_objects", 1, "File Save: Save Objects", "File", 0},
    {132, "main_thread_ZelFileSel", 1, "File Open: File Selection", "File", 0},
};

constexpr int kIdLimit = 133;
constexpr int kFlagTraced = 32;

// Tracing: -1 undecided, 0 off, 1 on. Decided once; only switched off later.
int g_tracing = -1;

bool g_start_looked_up = false;
zel_function g_start_fn = nullptr;
bool g_finish_looked_up = false;
zel_function g_finish_fn = nullptr;

using start_fn = int (*)(int* handle_out, void* unused, int flag, const char* group,
                         const char* method, const char* text);
using finish_fn = int (*)(int handle, const char* text);

zel_function bound(const char* name, bool& looked_up, zel_function& fn) {
  if (!looked_up) {
    looked_up = true;
    fn = zel_is_bound(name) ? zel_call(name) : nullptr;
  }
  return fn;
}

void decide_tracing() {
  if (g_tracing != -1) return;
  char value[2];
  DWORD n = GetEnvironmentVariableA("PSM_AGENTNAME", value, sizeof value);
  g_tracing = n > 0 ? 1 : 0;  // an empty value reads as 0
}

int32_t get_handle(void* timer) {
  int32_t handle;
  std::memcpy(&handle, static_cast<char*>(timer) + PERF_TIMER_HANDLE_WORD * 4, 4);
  return handle;
}
void set_handle(void* timer, int32_t handle) {
  std::memcpy(static_cast<char*>(timer) + PERF_TIMER_HANDLE_WORD * 4, &handle, 4);
}

std::string trim(const std::string& text) {
  size_t b = 0;
  while (b < text.size() && (text[b] == ' ' || text[b] == '\t')) ++b;
  size_t e = text.size();
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\n' || text[e - 1] == '\r')) --e;
  return text.substr(b, e - b);
}

// The trace's group and method from the event's texts.
void group_and_method(const PerfTimerEvent& event, std::string& group, std::string& method) {
  std::string name = event.name.Text();
  std::string description = event.description.Text();
  std::string owner = event.owner.Text();
  size_t colon = description.find(':');
  if (colon != std::string::npos && colon >= 2) {
    group = description.substr(0, colon);
    method = trim(description.substr(colon + 1)) + "::" + name;
  } else if (!owner.empty()) {
    group = owner;
    method = description + "::" + name;
  } else {
    group = description;
    method = name;
  }
  if (group.empty()) group = name;
}

PerfTimerStat* g_stat = nullptr;

void destroy_stat() {
  delete g_stat;
  g_stat = nullptr;
}

}  // namespace

struct PerfTimerStat::Impl {
  std::map<int, PerfTimerEvent*> by_id;
  std::map<std::string, PerfTimerEvent*> by_name;
  std::vector<PerfTimerEvent*> list;
};

PerfTimerStat::PerfTimerStat() : impl_(new Impl) {
  id_limit_ = kIdLimit;
  char value[16];
  DWORD n = GetEnvironmentVariableA("PERF_GRANULARITY", value, sizeof value);
  granularity_ = 3;
  if (n > 0 && n < sizeof value) {
    if (std::strcmp(value, "FINE") == 0) granularity_ = 1;
    else if (std::strcmp(value, "ROUGH") == 0) granularity_ = 2;
  }
}

PerfTimerStat::~PerfTimerStat() {
  for (PerfTimerEvent* event : impl_->list) delete event;
  delete impl_;
}

PerfTimerStat* PerfTimerStat::Get() {
  if (g_stat != nullptr) return g_stat;
  g_stat = new PerfTimerStat;
  std::atexit(destroy_stat);
  for (const CatalogRow& row : kCatalog) {
    auto* event = new PerfTimerEvent;
    event->id = row.id;
    event->name = row.name;
    event->level = row.level;
    event->description = row.description;
    event->owner = row.owner;
    event->flag = 0;
    event->user_wanted = 0;
    event->active = 1;
    event->kind = row.kind;
    g_stat->Register(event);
  }
  g_stat->ReadUserList();
  return g_stat;
}

void PerfTimerStat::Register(PerfTimerEvent* event) {
  if (event == nullptr) {
    btk_crash("RegisterNewPerfPerfTimerEvent:  Wrong input");
    return;
  }
  if (event->level > granularity_) event->active = 0;
  if (impl_->by_id.count(event->id) != 0 || impl_->by_name.count(event->name.Text()) != 0) {
    btk_crash("PerfTimer with such Id or description already exists");
    return;
  }
  impl_->by_id[event->id] = event;
  impl_->by_name[event->name.Text()] = event;
  impl_->list.push_back(event);
}

void PerfTimerStat::ReadUserList() {
  FILE* file = btk_u_fopen("user_timers.cfg", "r");
  if (file == nullptr) return;
  no_user_list_ = 0;
  std::string word;
  for (int c = std::fgetc(file);; c = std::fgetc(file)) {
    if (c == EOF || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      if (!word.empty()) {
        if (PerfTimerEvent* event = FindByName(word.c_str())) event->user_wanted = 1;
        word.clear();
      }
      if (c == EOF) break;
    } else {
      word.push_back(static_cast<char>(c));
    }
  }
  std::fclose(file);
}

PerfTimerEvent* PerfTimerStat::FindById(int id) const {
  auto it = impl_->by_id.find(id);
  return it != impl_->by_id.end() ? it->second : nullptr;
}

PerfTimerEvent* PerfTimerStat::FindByName(const char* name) const {
  if (name == nullptr) return nullptr;
  auto it = impl_->by_name.find(name);
  return it != impl_->by_name.end() ? it->second : nullptr;
}

int PerfTimerStat::Count() const { return static_cast<int>(impl_->list.size()); }

PerfTimerEvent* PerfTimerStat::At(int index) const {
  return index >= 0 && index < Count() ? impl_->list[static_cast<size_t>(index)] : nullptr;
}

void PerfTimerStat::GetTimerEvent(void* timer, int id) {
  PerfTimerEvent* event = Get()->FindById(id);
  if (event == nullptr) {
    btk_crash("PerfTimerStat::GetTimerEvent - Wrong PerfTimerEventId");
    return;
  }
  if (event->kind == 2) return;
  std::string group, method;
  group_and_method(*event, group, method);
  auto start = reinterpret_cast<start_fn>(bound("DynaTraceStart", g_start_looked_up, g_start_fn));
  if (start == nullptr) return;
  int handle = 0;
  int answer = start(&handle, nullptr, event->kind == 1 ? kFlagTraced : 0, group.c_str(),
                     method.c_str(), "");
  if (timer != nullptr) set_handle(timer, handle);
  if (answer <= 0) g_tracing = 0;
}

void RegisterNewPerfPerfTimerEvent(PerfTimerEvent* event) { PerfTimerStat::Get()->Register(event); }

int perf_timer_start(void* timer, int id) {
  if (timer != nullptr) set_handle(timer, 0);
  decide_tracing();
  if (g_tracing == 1) PerfTimerStat::GetTimerEvent(timer, id);
  return 0;
}

int perf_timer_stop(void* timer) {
  decide_tracing();
  if (g_tracing != 1 || timer == nullptr) return 0;
  int32_t handle = get_handle(timer);
  if (handle == 0) return 0;
  auto finish = reinterpret_cast<finish_fn>(bound("DynaTraceFinish", g_finish_looked_up, g_finish_fn));
  if (finish != nullptr) finish(handle, "");
  set_handle(timer, 0);
  return 0;
}

const char* perf_format_duration(uint64_t nanoseconds) {
  static char buffer[64];
  buffer[0] = '\0';
  if (nanoseconds == 0) return buffer;
  uint64_t total = (nanoseconds + 500000000ULL) / 1000000000ULL;
  int seconds = static_cast<int>(total % 60);
  uint64_t minutes = total / 60;
  const char* zero = seconds < 10 ? "0" : "";
  const char* blank = seconds > 9 ? " " : "";
  if (minutes < 60)
    std::snprintf(buffer, sizeof buffer, "%3d:%s%-2d%s", static_cast<int>(minutes), zero, seconds, blank);
  else
    std::snprintf(buffer, sizeof buffer, "%2llu:%d:%s%-2d%s ",
                  static_cast<unsigned long long>(minutes / 60), static_cast<int>(minutes % 60), zero,
                  seconds, blank);
  return buffer;
}

int perf_percent(uint64_t part, uint64_t total) {
  if (total == 0) return 100;
  unsigned __int128 scaled = static_cast<unsigned __int128>(part) * 200 + total;
  return static_cast<int>(scaled / (static_cast<unsigned __int128>(total) * 2));
}
