// The components that offer a command: their registrations with the
// command, the command's value taken from a component, and the command's
// access state and value pushed back into every registered component.
// Messages name the function. Main thread only.
#pragma once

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
