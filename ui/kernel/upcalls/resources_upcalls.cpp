// The resource layer's upcall table and the kernel's answers while the
// layer is absent.
#include "uikernel/resources_upcalls.h"

namespace {

// Commands: there are none.
int uires_neutral_for_each(uiCmdCommand*, int, ui_cmd_component_visit, void*) { return 0; }
// The value is left unwritten, so a caller has to test the result for -1 before it reads the
// uiCmdValue it passed in.
int uires_neutral_component_value(uiCmdCommand*, DBHandle, uiCmdValue*) { return -1; }
int uires_neutral_compset(DBHandle, int) { return 0; }
int uires_neutral_compset_post(DBHandle, int, int) { return 0; }
// Running a command fails with -1, while questions such as uires_neutral_has_command answer 0, so
// a caller can tell a refused request from a plain no.
int uires_neutral_execute(uiCmdCommand*, int, uiCmdValue*, void*) { return -1; }
// The priority of a command whose priority was never set.
int uires_neutral_priority(uiCmdCommand*, int, int) { return 999; }
int uires_neutral_find_palette(uiCmdContext*, uiCmdCommand*) { return 0; }
int uires_neutral_has_command(DBHandle, int) { return 0; }
int uires_neutral_action_of_command(DBHandle, const uiCmdCommand*) { return 0; }
uiCmdCommand* uires_neutral_command_of_action(DBHandle, int) { return nullptr; }
int uires_neutral_is_group(const uiCmdCommand*) { return 0; }
const char* uires_neutral_command_name(const uiCmdCommand*) { return ""; }
int uires_neutral_current_palette() { return 0; }
uiCmdContext* uires_neutral_palette_context(int) { return nullptr; }
DBHandle uires_neutral_palette_device(int) { return DB_HANDLE_ERROR; }
int uires_neutral_palette_valid(int) { return 0; }
// Null stands for no name here, so a caller that prints or compares the name has to test it first.
const char* uires_neutral_context_name(const uiCmdContext*) { return nullptr; }
DBHandle uires_neutral_context_device(const uiCmdContext*) { return DB_HANDLE_ERROR; }

// Devices: none to destroy, none made, none found.
int uires_neutral_destroy_everything() { return 0; }
// The argument cursor is not advanced, so the creation arguments stay unread; the returned handle
// alone tells that no dialog was made.
DBHandle uires_neutral_create_dialog(const char*, ui_arg_cursor*) { return DB_HANDLE_ERROR; }
DBHandle uires_neutral_create_virtual_dialog(const char*, DBHandle, ui_arg_cursor*) { return DB_HANDLE_ERROR; }
DBHandle uires_neutral_find_component(const char*, const char*) { return DB_HANDLE_ERROR; }
int uires_neutral_resource_exists(const char*, int) { return 0; }
// The manager's databases, resources and placeholders: there are none.
int uires_neutral_mgr_init(DBHandle) { return 0; }
DBHandle uires_neutral_get_resource(DBHandle) { return DB_HANDLE_ERROR; }
int uires_neutral_fixup_pholders(DBHandle) { return 0; }

// Grids: a component has no grid to go into.
int uires_neutral_grid_insert(ui_grid_t**, DBHandle, int, int, int, int, int, int) { return -1; }
// The caller's grid pointer is neither read nor replaced, so after the -1 the grid is just what it
// was before the call.
int uires_neutral_grid_insert_ext(ui_grid_t**, const char*, int, int, int, int, int, int) { return -1; }
int uires_neutral_grid_delete(ui_grid_t**, DBHandle) { return -1; }
// The int output stays unwritten; only the null result tells that nothing was found.
ui_grid_t* uires_neutral_grid_find_subgrid(ui_grid_t*, const char*, int*) { return nullptr; }
int uires_neutral_grid_has_component(ui_grid_t*, DBHandle) { return 0; }

// Search paths and translations: nothing is searched or translated.
int uires_neutral_search_path_init() { return 0; }
int uires_neutral_create_search_path(int, const char* const*) { return -1; }
void uires_neutral_search_current_dir(int) {}
int uires_neutral_text(const char*) { return -1; }
int uires_neutral_fail() { return -1; }
int uires_neutral_trans_create(const char* const*, const int*, int) { return -1; }
const WCHAR* uires_neutral_trans_string(const char*, const char*) { return nullptr; }
// No buffer is allocated, so there is nothing to release. The null result comes with the invalid
// flag set, which keeps a caller that looks only at the flag from using the text.
WCHAR* uires_neutral_narrow_to_wide(const char*, int* invalid) {
  if (invalid != nullptr) *invalid = 1;
  return nullptr;
}

// Trails: none is read or written.
void uires_neutral_nothing() {}
void uires_neutral_help_id_record(const WCHAR*) {}
int uires_neutral_fail_zero() { return 0; }
// 0 is returned with all five outputs untouched, so a caller must not read them unless the result
// says that something was played.
int uires_neutral_play_next(DBHandle*, int*, uiCmdContext**, uiCmdCommand**, uiCmdValue*) { return 0; }
int uires_neutral_input_fixer(ui_trail_input_fixer) { return -1; }
int uires_neutral_component_off(DBHandle) { return 0; }
int uires_neutral_usage_info(int, DBHandle, const uiCmdCommand*) { return 0; }
int uires_neutral_write_action(DBHandle, int) { return -1; }
int uires_neutral_write_command(uiCmdContext*, int, uiCmdCommand*, uiCmdValue) { return -1; }
// The buffer is not even terminated; its content after the call is whatever the caller had put
// there.
int uires_neutral_file_name(char*) { return 0; }

}  // namespace

// This has to follow the functions above, since a table row can name only fallbacks already
// declared. The forwarders below read ui_resources_upcalls_in_place at every call, so an entry
// replaced there takes effect with the next call.
UI_UPCALL_DEFINE(ui_resources_upcalls, UI_RESOURCES_UPCALL_LIST)

#define UI_RESOURCES_UPCALL_FORWARD(result, name, params, args, fallback) \
  result uires_##name params { return ui_resources_upcalls_in_place.name args; }
UI_RESOURCES_UPCALL_LIST(UI_RESOURCES_UPCALL_FORWARD)
#undef UI_RESOURCES_UPCALL_FORWARD
