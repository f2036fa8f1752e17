// The components that offer a command: their registrations with the
// command, the command's value taken from a component, and the command's
// access state and value pushed back into every registered component.
// Messages name the function. Main thread only.
#pragma once

#include "uikernel/action_list.h"

class ui_arg_cursor;
#include "uiresources/commands.h"

/// One registration of a component (or one of its items) with a command;
/// an item in the command's components list.
struct uiCmdComponent {
  DBHandle component;
  int action;
  char* item;  // owned, null for the whole component
  uiCmdCommand* command;
  int palette;  // the palette last seen for the component, 0 until known
};

uiCmdComponent* _uicmd_component_alloc(DBHandle component, const char* item, int action);
int _uicmd_component_free(uiCmdComponent* registration);
/// 0 (also when the pair is registered already) or -1.
int _uicmd_cmd_register_action(uiCmdCommand* command, DBHandle component, int action);
int _uicmd_cmd_register_item_action(uiCmdCommand* command, DBHandle component, const char* item, int action);
/// Removes every registration of the pair; none found is reported. 0 or -1.
int _uicmd_cmd_unregister_action(uiCmdCommand* command, DBHandle component, int action);
int _uicmd_cmd_unregister_item_action(uiCmdCommand* command, DBHandle component, const char* item, int action);
/// The registration of the pair, or null.
uiCmdComponent* _uicmd_command_find_registration(uiCmdCommand* command, DBHandle component, const char* item,
                                                 int action);

using uicmd_registration_visit = int (*)(uiCmdCommand* command, int palette, uiCmdComponent* registration,
                                         void* data);
/// Calls function for each registration whose palette shares the given
/// palette's context (every one for palette 0); -1 when it answered 0.
int _uicmd_command_for_each_registration(uiCmdCommand* command, int palette, uicmd_registration_visit function,
                                         void* data);

/// The command's value as the component holds it; 0 or -1.
int _uicmd_command_get_component_value(uiCmdCommand* command, DBHandle component, uiCmdValue* value);

struct uiCmdUpdate {
  int state;
  uiCmdValue value;
};
/// Greys, hides or shows the registered component and sets its value; 1, or
/// 0 when a modification failed.
int _uicmd_command_update_component(uiCmdCommand* command, int palette, uiCmdComponent* registration,
                                    const uiCmdUpdate* update);
/// Brings every registered component of the palette's context up to date;
/// 1 or -1.
int _uicmd_command_update(uiCmdCommand* command, int palette);
/// The command's state pushed to one component; the component's palette
/// stays current for the next one (end with _uicmd_current_palette_post_access).
int _uicmd_command_one_component_update(DBHandle component, uiCmdCommand* command, int action);
int _uicmd_current_palette_post_access();

// ---- Component sets -------------------------------------------------------------------
// Components with the same _CompSetID in the same palette mirror each
// other's attribute changes, callbacks and action side effects.

/// Joins the component's set (its _CompSetID, its palette); 0.
int _uicmd_compset_add(DBHandle component);
int _uicmd_compset_remove(DBHandle component);
/// A new _CompSetID or _PaletteID moves the component (0: the caller stores
/// the value); any other attribute is set on every member (1).
int _uicmd_compset_modify(DBHandle component, int attribute, const void* value, int count);
/// The members of the component's set, the component included.
int _uicmd_compset_members(DBHandle component, DBHandle** members);
/// The attributes the action changes on the component (the class table, or
/// the class method for other classes): their number, ids into ids.
int _uicmd_compset_action_attrs(DBHandle component, int action, int ids[3]);
/// Repeats a content-changing operation on the other members of the set.
void _uicmd_compset_operation(DBHandle component, int operation, const ui_arg_cursor* args);
int _uicmd_compset_pre_callback(DBHandle component, int action);
int _uicmd_compset_post_callback(DBHandle component, int action, int result);
int _ui_component_set_add_action(DBHandle component, int action, ui_action_fn function, void* data, void* data2);
int _ui_component_set_remove_action(DBHandle component, int action, ui_action_fn function);
int _ui_component_set_set_action(DBHandle component, int action, ui_action_fn function, void* data, void* data2);

// ---- Command attributes copied onto components ------------------------------------------
// A command keeps attributes per palette (its attribute key's subkey by
// palette name); its components take them over. Each 0 or -1.

/// Every attribute the key holds, Names and InputType first, except those
/// the component's layout owns (and the sizes of a managed component).
int _uicmd_attribute_to_comp(DBHandle attributes, DBHandle component);
int _uicmd_modify_comp_from_palette(uiCmdCommand* command, int palette, DBHandle component);
/// One stored attribute set on the component where it differs.
int command_set_component_attr(uiCmdCommand* command, int palette, DBHandle component, int attribute);
/// Every attribute stored for the component's palette.
int _uicmd_command_set_component_values(uiCmdCommand* command, DBHandle component);
/// Shows a command read back from a trail on one of its components: the
/// first shown one outside popups, else the first hidden one outside popups,
/// else the first in a popup (Labels and other contexts' registrations left
/// out); the component replays the action that gives the value. 0, or -1
/// when no component fits.
int _uicmd_command_replay(uiCmdCommand* command, uiCmdContext* context, const uiCmdValue* value);
/// The component's value of the attribute stored for its palette (added
/// first when the palette holds none); 0 or -1.
int command_get_component_Attr(uiCmdCommand* command, DBHandle component, int attribute);
/// The registrations of the component's bound commands take the new
/// palette; an inactive palette that marks on activation is marked for update.
void _uicmd_component_palette_changed(DBHandle component, int palette);

// ---- The kernel's side ----------------------------------------------------------------

/// Registers the component with the command for the action, giving a
/// component without _PaletteID its device's palette (and the command to
/// that palette); 0 or -1.
int _ui_krn_register_command(DBHandle component, uiCmdCommand* command, int action, void* data);
int _ui_krn_register_item_command(DBHandle component, const char* item, uiCmdCommand* command, int action);
int _ui_krn_unregister_command(DBHandle component, uiCmdCommand* command, int action, void* data);
/// Refreshes a bound command of a live component: its palette, the
/// command's values and attributes for it; 0 or the attribute copy's result.
int _ui_krn_attach_command(DBHandle component, uiCmdCommand* command, int action, void* data);
/// Every component of the tree under key brings its commands up to date; 0.
int _ui_krn_update_tree_commands(DBHandle key);
/// Pushes each bound command's state into the component; 0 or -1.
int _ui_krn_update_component_commands(DBHandle component);
/// A callback set on, or removed from, the component and its set; 0 or -1.
int _ui_krn_set_action(DBHandle component, int action, ui_action_fn function, void* data, void* data2);
/// A callback added for the application (to every member of the component's
/// set when it has one); -1 when the class has no such action.
int _ui_krn_add_action(DBHandle component, int action, ui_action_fn function, void* data, void* data2);
int _ui_krn_remove_action(DBHandle component, int action, ui_action_fn function);
