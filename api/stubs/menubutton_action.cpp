// The two-value menu-button action, answered by the six-value one.
#include "zelstubs/zel_menubutton_action.h"

#include "zel_stub_clnt.h"

int ZelMenubuttonActionSet_clnt(const char* menu, const char* button, void* action, void* value1,
                                void* value2) {
  return ZelMenubuttonGenactionSet_clnt(menu, button, action, value1, value2, nullptr, nullptr,
                                        nullptr, nullptr);
}

int ZelMenubuttonActionSet(const char* menu, const char* button, void* action, void* value1,
                           void* value2) {
  return ZelMenubuttonActionSet_clnt(menu, button, action, value1, value2);
}
