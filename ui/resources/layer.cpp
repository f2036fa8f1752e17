// The resource layer's rows in the kernel's upcall tables (the commands,
// grids, dialog makers, search paths, translations and trails the kernel
// calls, and the resource layer's rows of the global operations, the
// window layer, the tools and the start), and its registration as a layer
// of the toolkit.
#include "ctwcfun/oldconv.h"
#include "rtlcore/memmgr.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/layers.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/start_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/window_upcalls.h"
#include "uiresources/cmd_components.h"
#include "uiresources/cmd_execute.h"
#include "uiresources/commands.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"
#include "uiresources/key_table.h"
#include "uiresources/mgr_db.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/placeholders.h"
#include "uiresources/respath.h"
#include "uiresources/tools.h"
#include "uiresources/trail.h"
#include "uiresources/trailcoord.h"
#include "uiresources/trailline.h"
#include "uiresources/trans.h"
#include "uiresources/valtext.h"

static_assert(TC_NAME_SIZE == UI_TRAIL_NAME_SIZE, "the kernel's trail name buffers fit the coordinator's names");

namespace {

// The registrations of a command as the kernel walks them: one component
// each.
struct registration_walk {
  ui_cmd_component_visit visit;
  void* data;
};
int visit_registration(uiCmdCommand* command, int palette, uiCmdComponent* registration, void* data) {
  const auto* walk = static_cast<const registration_walk*>(data);
  return walk->visit(command, palette, registration->component, walk->data);
}
int for_each_component(uiCmdCommand* command, int palette, ui_cmd_component_visit visit, void* data) {
  registration_walk walk{visit, data};
  return _uicmd_command_for_each_registration(command, palette, visit_registration, &walk);
}

// The loop hands the context before the command.
int play_next(DBHandle* component, int* action, uiCmdContext** context, uiCmdCommand** command,
              uiCmdValue* value) {
  return _ui_trail_play_next(component, action, command, context, value);
}

// The start's trail stage writes what was recorded before it under the
// application's name.
int start_trail_output(const char* app_name) {
  WCHAR* wide = str_to_wstr_dup(app_name);
  _ui_trail_start_output(wide);
  freemem(wide);
  return 0;
}

void resources_install() {
  ui_resources_upcalls rows{};
  rows.cmd_for_each_component = for_each_component;
  rows.cmd_component_value = _uicmd_command_get_component_value;
  rows.compset_pre_callback = _uicmd_compset_pre_callback;
  rows.compset_post_callback = _uicmd_compset_post_callback;
  rows.cmd_execute = _uicmd_cmd_execute;
  rows.cmd_group_execute = _uicmd_cmd_group_execute;
  rows.cmd_priority = _uicmd_command_get_priority;
  rows.cmd_find_palette_in_context = _uicmd_find_palette_in_context;
  rows.cmd_action_has_command = _ui_krn_action_has_command;
  rows.cmd_action_of_command = _ui_krn_action_of_command;
  rows.cmd_command_of_action = _ui_krn_command_of_action;
  rows.cmd_is_group = _uicmd_command_is_group;
  rows.cmd_name = _uicmd_command_name;
  rows.cmd_current_palette = _uicmd_get_current_palette;
  rows.cmd_palette_context = _uicmd_palette_get_context;
  rows.cmd_palette_device = _uicmd_palette_get_device;
  rows.cmd_palette_valid = _uicmd_palette_valid;
  rows.cmd_context_name = _uicmd_context_name;
  rows.cmd_context_device = _uicmd_context_device;
  rows.mgr_destroy_everything = _ui_mgr_destroy_everything;
  rows.create_dialog_component = _ui_krn_create_dialog_component;
  rows.create_virtual_dialog_component = _ui_krn_create_virtual_dialog_component;
  rows.mgr_find_component = _ui_mgr_find_component;
  rows.mgr_resource_exists = _ui_mgr_resource_exists;
  rows.mgr_init = _ui_mgr_init;
  rows.mgr_get_resource = _ui_mgr_get_resource;
  rows.mgr_fixup_pholders = _ui_mgr_fixup_pholders;
  rows.grid_insert_component = _ui_grid_insert_component;
  rows.grid_insert_component_ext = _ui_grid_insert_component_ext;
  rows.grid_delete_component = _ui_grid_delete_component;
  rows.grid_find_subgrid = _ui_grid_find_subgrid;
  rows.grid_has_component = _ui_grid_has_component;
  rows.search_path_init = _ui_search_path_init;
  rows.search_path_reset = _ui_search_path_reset;
  rows.create_search_path = _ui_create_search_path;
  rows.set_search_current_dir = _ui_set_search_current_dir;
  rows.trans_load = _ui_trans_load;
  rows.trans_close = _ui_trans_close;
  rows.trans_create_specific = _ui_trans_create_specific;
  rows.trans_string = _ui_trans_string;
  rows.parser_narrow_to_wide = _ui_parser_narrow_to_wide;
  rows.help_id_mode = _ui_trans_msgid_display;
  rows.help_id_record = _ui_trans_show_string_id;
  rows.trail_reading = _ui_is_reading_trail;
  rows.trail_tags_ready = _ui_trail_tags_ready;
  rows.trail_single_step_check = _ui_trail_single_step_check;
  rows.trail_play_next = play_next;
  rows.trail_tutorial_mode = _ui_trail_tutorial_mode;
  rows.trail_add_input_fixer = _ui_trail_add_input_fixer;
  rows.trail_output_enabled = _ui_trail_output_enabled;
  rows.trail_cmd_output_enabled = _ui_trail_cmd_output_enabled;
  rows.trail_usage_info = _ui_trail_usage_info;
  rows.trail_write_action = _ui_trail_write_action;
  rows.trail_write_command = _ui_trail_write_command;
  rows.tc_tags_ready = tc_tags_ready;
  rows.tc_arm_tag_timers = tc_arm_tag_timers;
  rows.tc_line_number = tc_line_number;
  rows.tc_input_name = tc_input_name;
  rows.tc_output_name = tc_output_name;
  ui_resources_upcalls_install(rows);

  // The trail layer's rows of the global operations and attributes, and
  // the inspector.
  _ui_trail_install_global_rows();
  ui_global_upcalls global{};
  global.open_spy = _ui_spy_open;
  ui_global_upcalls_install(global);

  // The key table's accelerators and the command layer's palette update.
  ui_window_upcalls window{};
  window.accelerator = _ui_krn_accelerator;
  window.has_accelerator = _ui_krn_has_accelerator;
  window.find_accelerator = _ui_krn_find_accelerator;
  window.palette_update = _uicmd_palette_update_interface;
  // Mnemonics for the back end's key dispatch.
  window.mnemonic = _ui_krn_mnemonic;
  window.find_mnemonic = [](DBHandle component, int key, DBHandle* out) {
    return _ui_krn_find_mnemonic(component, key, out, nullptr);
  };
  ui_window_upcalls_install(window);

  // The instance layer makes a component's platform side.
  ui_tools_upcalls tools{};
  tools._ui_krn_create_instance = _ui_krn_create_instance;
  ui_tools_upcalls_install(tools);

  ui_start_upcalls start{};
  start.trail_start_output = start_trail_output;
  ui_start_upcalls_install(start);
}

}  // namespace

// The linker keeps this object (and the registration beside it) in every
// program that links the resource layer.
extern "C" {
ui_layer ui_resources_layer = {"resources", resources_install, nullptr};
}

namespace {
[[maybe_unused]] const int g_registered = ui_layer_register(&ui_resources_layer);
}  // namespace
