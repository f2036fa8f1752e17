// The tools' small helpers over the public component interface.
#include "tools_internal.h"

#include <string>
#include <vector>

#include "uikernel/attr_ids.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"

// Packs plain C++ arguments into the value lists that the component interface takes and turns its
// answers back into simple results. Every call goes through the interface, so no state is kept
// here.
int uit_add_component(const char* device, const char* parent, const char* class_name, const char* name,
                      const std::vector<uit_pair>& pairs) {
  // The containers read the new component's name first, then its class.
  std::vector<uit_value> args{uit_text(name), uit_text(class_name)};
  for (const uit_pair& p : pairs) {
    args.push_back(uit_int(p.attribute));
    // An action takes five entries where other attributes take two: id, action, value, data and
    // data2.
    if (p.attribute == UI_action_Attr) args.push_back(uit_int(p.action));
    args.push_back(p.value);
    if (p.attribute == UI_action_Attr) {
      args.push_back(p.data);
      args.push_back(p.data2);
    }
  }
  // A zero in the place of an attribute id ends the list.
  args.push_back(uit_int(0));
  return uit().ui_do_operation(device, parent, UI_add_component_Op, args.data(),
                               static_cast<int>(args.size()));
}

// The device is named twice, as the device and as the component sought in it. A failed operation
// also counts as absent.
int uit_device_exists(const char* device) {
  int status = 0;
  if (uit_global_do_operation(UI_global_component_exist_Op,
                              {uit_text(device), uit_text(device), uit_ptr(&status)}) != 0) {
    return 0;
  }
  return status != 0 ? 1 : 0;
}

std::u16string uit_retrieve_wide(const char* device, const char* component, int attribute, int* status) {
  uit_value v{uit_value::WIDE, 0, 0.0, 0};
  *status = uit().ui_retrieve(device, component, attribute, &v);
  const auto* text = reinterpret_cast<const char16_t*>(v.word);
  // Failure and a null text both give an empty string; only *status tells them apart.
  return *status == 0 && text != nullptr ? std::u16string(text) : std::u16string();
}
