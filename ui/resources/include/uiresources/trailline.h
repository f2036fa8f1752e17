// Action names and the head of a trail line: the action or command it
// names and the device, component, command and context names that follow.
// Main thread only.
#pragma once

#include "plat/types.h"
#include "uikernel/action_ids.h"

/// Action numbers run from 0 to this.
constexpr int UI_MAX_ACTION = 84;
constexpr int UI_ACTION_NONE = UI_None_Action;
constexpr int UI_ACTION_TRAIL = UI_Trail_Action;

/// The action's name ("" for the actions without one), or null outside 0..84.
const char* _ui_action_name(int action);
/// The action whose name this is exactly, or -1; the empty name and "None"
/// name no action a trail may hold.
int _ui_action_by_name(const char* name);

/// An input fixer: (device name, 36-byte buffer) -> nonzero when it put a
/// replacement device name into the buffer.
using ui_trail_input_fixer = int (*)(const char* device, char* buffer);
/// Appends a fixer; 0, or -1 with "%s - NULL function ptr" for null.
int _ui_trail_add_input_fixer(ui_trail_input_fixer fixer);
/// Forgets every fixer.
void _ui_trail_clear_input_fixers();

/// Parses the head of an action or command line and leaves the cursor after
/// it. An action line gives the action number and new device and component
/// names; a "Command" line gives the command name and, after its first "@",
/// the context name (null without one), with the action 0. Outputs that are
/// not filled are null. 0, or -1 with nothing to free.
int parse_action(const WCHAR** cursor, char** device, char** component, int* action, char** context,
                 char** command);
