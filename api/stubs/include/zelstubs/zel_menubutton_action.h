// The menu-button action with two values: no call of its own, the action
// with six values carries it.
#pragma once

/// Registers action for the button of the menu with value1 and value2 as its
/// first two values and 0 as the other four; the result of the six-value
/// call unchanged.
int ZelMenubuttonActionSet_clnt(const char* menu, const char* button, void* action, void* value1,
                                void* value2);
extern "C" int ZelMenubuttonActionSet(const char* menu, const char* button, void* action, void* value1,
                                      void* value2);
