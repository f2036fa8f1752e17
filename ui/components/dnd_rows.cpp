// The generic methods' drag rows: the source, its cursors, the data a
// source hands to the drag by attribute and reads back, and a component
// offered as a target of shell file drops.
#include <cstring>
#include <string>

#include "rtlcore/memmgr.h"
#include "uicomponents/genclass_rows.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uikernel/relations.h"
#include "uiplatform/dragdrop.h"
#include "uiresources/genclass_upcalls.h"

namespace {

// Fills the table through which the generic class methods reach the drag layer. Handing data over
// picks a type code by attribute: 1 for text, 4 for files, 8 for a pair of device and component
// names. Reading goes the other way and returns a pointer through the output argument. As the pair
// travels as one item while each name has its own attribute, both directions go through the pair
// reader.
char* copy_of(const char* text) {
  const size_t n = std::strlen(text != nullptr ? text : "");
  auto* out = static_cast<char*>(getmem(n + 1));
  if (out != nullptr) std::memcpy(out, text != nullptr ? text : "", n + 1);
  return out;
}

// The device and component names of the dragged component.
void pair_names(std::string* device, std::string* component) {
  char* d = nullptr;
  char* c = nullptr;
  intptr_t words[] = {reinterpret_cast<intptr_t>(&d), reinterpret_cast<intptr_t>(&c), 0};
  ui_arg_cursor args(words);
  // Data of another type leaves both strings as the caller passed them, which is empty for both
  // callers here.
  if (_ui_dnd_get_data_type() == 8 && _ui_dnd_get_data(&args) == 0) {
    *device = d != nullptr ? d : "";
    *component = c != nullptr ? c : "";
  }
  // The fetched names have been copied into the strings by now, so the buffers are released here.
  freemem(d);
  freemem(c);
}

int hand_data(int attribute, const void* value, int count) {
  switch (attribute) {
    case UI_drag_text_Attr: return _ui_dnd_set_data(1, static_cast<const WCHAR*>(value));
    case UI_drag_files_Attr:
      return _ui_dnd_set_data(4, count, static_cast<const char* const*>(value), 0);
    case UI_drag_device_Attr:
    case UI_drag_component_Attr: {
      std::string device, component;
      // Setting one name must keep the other, so the current pair is read, one half replaced and
      // both handed back. With device "main" set, handing over component "ok" gives the pair
      // "main" and "ok"; the reverse order gives the same.
      pair_names(&device, &component);
      (attribute == UI_drag_device_Attr ? device : component) =
          value != nullptr ? static_cast<const char*>(value) : "";
      return _ui_dnd_set_data(8, device.c_str(), component.c_str());
    }
    default: return -1;
  }
}

int read_data(int attribute, void* out, int* count) {
  switch (attribute) {
    case UI_drag_text_Attr: {
      WCHAR* text = nullptr;
      intptr_t words[] = {reinterpret_cast<intptr_t>(&text), 0};
      ui_arg_cursor args(words);
      if (_ui_dnd_get_data(&args) != 0) return -1;
      // The pointer itself is copied out and nothing is freed here, so the text stays with the
      // caller.
      std::memcpy(out, &text, sizeof text);
      *count = 1;
      return 0;
    }
    case UI_drag_files_Attr: {
      int n = 0;
      char** names = nullptr;
      intptr_t words[] = {reinterpret_cast<intptr_t>(&n), reinterpret_cast<intptr_t>(&names), 0};
      ui_arg_cursor args(words);
      if (_ui_dnd_get_data(&args) != 0) return -1;
      std::memcpy(out, &names, sizeof names);
      *count = n;
      return 0;
    }
    case UI_drag_device_Attr:
    case UI_drag_component_Attr: {
      std::string device, component;
      pair_names(&device, &component);
      // The strings end with this block, so the caller gets a heap copy. A name that was not set
      // comes back as an empty string, not as a failure.
      char* text = copy_of(attribute == UI_drag_device_Attr ? device.c_str() : component.c_str());
      if (text == nullptr) return -1;
      std::memcpy(out, &text, sizeof text);
      *count = 1;
      return 0;
    }
    default: return -1;
  }
}

}  // namespace

ui_genclass_upcalls _ui_dnd_genclass_rows() {
  ui_genclass_upcalls rows{};
  rows.dnd_source = _ui_dnd_source;
  rows.dnd_set_cursor = [](int refuse, const char* name) {
    return refuse != 0 ? _ui_dnd_set_refuse_cursor(name) : _ui_dnd_set_copy_cursor(name);
  };
  rows.dnd_hand_data = hand_data;
  rows.dnd_read_data = read_data;
  rows.dnd_offer_target = [](DBHandle component, int type) {
    return _ui_dnd_set_data(type, static_cast<int>(component));
  };
  return rows;
}
