// Private to the tools: the action ids they deliver, and small
// helpers over the public component interface.
#pragma once

#include <string>
#include <vector>

#include "uikernel/attr_ids.h"
#include "uikernel/tools_upcalls.h"

namespace uit_action {
constexpr int Select = 3;
constexpr int Activate = 4;
constexpr int Close = 5;
constexpr int Resize = 6;
constexpr int Update = 7;
constexpr int LButtonDisarm = 14;
constexpr int LButtonActivate = 15;
constexpr int MButtonDisarm = 18;
constexpr int RButtonDisarm = 22;
constexpr int Expand = 29;
constexpr int Collapse = 30;
constexpr int Popup = 41;
constexpr int GrabRemoved = 52;
}  // namespace uit_action

/// One creation attribute of add_component; _Action takes the action, the
/// function (value) and two data words.
struct uit_pair {
  int attribute;
  uit_value value;
  int action = 0;
  uit_value data = uit_ptr(nullptr);
  uit_value data2 = uit_ptr(nullptr);
};
inline uit_pair uit_on(int action, uit_action_fn function, uit_value data = uit_ptr(nullptr),
                       uit_value data2 = uit_ptr(nullptr)) {
  return {UI_action_Attr, uit_ptr(reinterpret_cast<const void*>(function)), action, data, data2};
}

/// Adds a component of class to parent of device with its creation
/// attributes (operation add_component); the operation's result.
int uit_add_component(const char* device, const char* parent, const char* class_name, const char* name,
                      const std::vector<uit_pair>& pairs);
/// 1 when global operation component_exist finds the device, else 0.
int uit_device_exists(const char* device);
/// A wide-text attribute copied; status receives the retrieval's result.
std::u16string uit_retrieve_wide(const char* device, const char* component, int attribute, int* status);
