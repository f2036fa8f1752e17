// Command registrations of components, and commands pushed into them.
#include "uiresources/cmd_components.h"

#include <cstdint>
#include <cstring>

#include "rtlcore/memmgr.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/uimsg.h"
#include "uiresources/actions.h"
#include "uiresources/cmd_execute.h"
#include "uiresources/relations.h"

namespace {

constexpr int kCompVisible = 3;
constexpr int kCompSensitive = 5;
constexpr int kCompValue = 15;
constexpr int kCompUserInput = 30;
constexpr int kCompSet = 31;
constexpr int kCompInteger = 115;
constexpr int kCompString = 250;
constexpr int kCompWideString = 251;
constexpr int kCompPaletteId = 266;
constexpr int kCompShown = 286;
constexpr int kCompChildMenu = 432;
constexpr int kCompCascadeSensitive = 547;
constexpr int kCompCascadeButton = 2;

bool comp_has(DBHandle key, int id) { return key != DB_HANDLE_ERROR && db_value_by_name(key, id) != DB_HANDLE_ERROR; }
const void* comp_word(intptr_t value) { return reinterpret_cast<const void*>(value); }
const char* comp_path(DBHandle key) { return _ui_msg_component_path(key); }

int comp_palette_of(DBHandle component) {
  if (!comp_has(component, kCompPaletteId)) return 0;
  return static_cast<int>(reinterpret_cast<intptr_t>(_ui_attr_retrieve_ptr(component, kCompPaletteId)));
}

bool comp_same_item(const char* a, const char* b) {
  return (a == nullptr && b == nullptr) || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

int comp_register(uiCmdCommand* command, DBHandle component, const char* item, int action) {
  if (_uicmd_command_find_registration(command, component, item, action) != nullptr) return 0;
  uiCmdComponent* registration = _uicmd_component_alloc(component, item, action);
  if (registration == nullptr || _uicmd_list_add(&command->components, registration) != 0) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: _uiCmdComponent allocation failed", "_uicmd_cmd_register_action");
    _uicmd_component_free(registration);
    return -1;
  }
  registration->command = command;
  ++command->component_count;
  return 0;
}

int comp_unregister(uiCmdCommand* command, DBHandle component, const char* item, int action, bool counted) {
  static const char* const fn = "_uicmd_cmd_unregister_action";
  int found = 0;
  uiCmdListItem* head = command->components;
  for (uiCmdListItem* i = head != nullptr ? head->next : nullptr; i != nullptr && i != head;) {
    uiCmdListItem* next = i->next;
    auto* r = static_cast<uiCmdComponent*>(i->item);
    if (r->component == component && r->action == action && comp_same_item(r->item, item)) {
      i->prev->next = i->next;
      i->next->prev = i->prev;
      freemem(i);
      _uicmd_component_free(r);
      --command->component_count;
      ++found;
    }
    i = next;
  }
  if (counted && found == 0) {
    _ui_msg_info(UI_MSG_COMMAND, "%s: Could not find component \"%s\" on command \"%s\"", fn, comp_path(component),
                 _uicmd_command_name(command));
  } else if (counted && found > 1) {
    _ui_msg_info(UI_MSG_COMMAND, "%s: Multiple registrations of component \"%s\" on command \"%s\"", fn,
                 comp_path(component), _uicmd_command_name(command));
  }
  return 0;
}

// Sets an attribute the component holds when its value differs; 0 or -1.
int comp_modify_int(DBHandle component, int id, int value) {
  if (!comp_has(component, id) || _ui_attr_retrieve_int(component, id) == value) return 0;
  return _ui_attr_modify_int(component, id, comp_word(value)) == 0 ? 0 : -1;
}

// The palette whose access functions are open for the component updates.
int g_comp_open_palette = 0;

}  // namespace

uiCmdComponent* _uicmd_component_alloc(DBHandle component, const char* item, int action) {
  static const char* const fn = "_uicmd_component_alloc";
  if (component == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: Null component id", fn);
    return nullptr;
  }
  auto* r = static_cast<uiCmdComponent*>(getmem(sizeof(uiCmdComponent)));
  char* own = nullptr;
  if (r != nullptr && item != nullptr) {
    own = static_cast<char*>(getmem(std::strlen(item) + 1));
    if (own != nullptr) std::strcpy(own, item);
  }
  if (r == nullptr || (item != nullptr && own == nullptr)) {
    freemem(r);
    _ui_msg_error(UI_MSG_COMMAND, "%s: Failed to allocate memory", fn);
    return nullptr;
  }
  *r = {component, action, own, nullptr, 0};
  return r;
}

int _uicmd_component_free(uiCmdComponent* registration) {
  if (registration == nullptr) return -1;
  freemem(registration->item);
  freemem(registration);
  return 0;
}

int _uicmd_cmd_register_action(uiCmdCommand* command, DBHandle component, int action) {
  return comp_register(command, component, nullptr, action);
}

int _uicmd_cmd_register_item_action(uiCmdCommand* command, DBHandle component, const char* item, int action) {
  return comp_register(command, component, item, action);
}

int _uicmd_cmd_unregister_action(uiCmdCommand* command, DBHandle component, int action) {
  return comp_unregister(command, component, nullptr, action, true);
}

int _uicmd_cmd_unregister_item_action(uiCmdCommand* command, DBHandle component, const char* item, int action) {
  return comp_unregister(command, component, item, action, false);
}

uiCmdComponent* _uicmd_command_find_registration(uiCmdCommand* command, DBHandle component, const char* item,
                                                 int action) {
  uiCmdListItem* head = command != nullptr ? command->components : nullptr;
  for (uiCmdListItem* i = head != nullptr ? head->next : nullptr; i != nullptr && i != head; i = i->next) {
    auto* r = static_cast<uiCmdComponent*>(i->item);
    if (r->component == component && r->action == action && comp_same_item(r->item, item)) return r;
  }
  return nullptr;
}

int _uicmd_command_for_each_registration(uiCmdCommand* command, int palette, uicmd_registration_visit function,
                                         void* data) {
  uiCmdPalette* given = palette != 0 ? uicmd_lookup_palatte(palette) : nullptr;
  uiCmdListItem* head = command->components;
  for (uiCmdListItem* i = head != nullptr ? head->next : nullptr; i != nullptr && i != head;) {
    uiCmdListItem* next = i->next;
    auto* r = static_cast<uiCmdComponent*>(i->item);
    if (r->palette == 0) r->palette = comp_palette_of(r->component);
    bool take = palette == 0;
    if (!take && given != nullptr) {
      uiCmdPalette* own = r->palette != 0 ? uicmd_lookup_palatte(r->palette) : nullptr;
      if (given->context != nullptr) {
        take = own != nullptr && own->context == given->context;
      } else {
        take = r->palette == palette || own == nullptr || own->context == nullptr;
      }
    }
    if (take && function(command, palette, r, data) == 0) return -1;
    i = next;
  }
  return 0;
}

int _uicmd_command_get_component_value(uiCmdCommand* command, DBHandle component, uiCmdValue* value) {
  static const char* const fn = "_uicmd_command_get_component_value";
  _uicmd_value_init(value, UI_CMD_VAL_NONE);
  switch (_uicmd_command_type(command)) {
    case 1:
      if (!comp_has(component, kCompSet)) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: error inquring UI_set_Attr of component <%s>", fn, comp_path(component));
        return -1;
      }
      _uicmd_value_init(value, UI_CMD_VAL_TOGGLE);
      value->number = _ui_attr_retrieve_int(component, kCompSet);
      return 0;
    case 3:
      if (comp_has(component, kCompInteger)) {
        _uicmd_value_init(value, UI_CMD_VAL_INT);
        value->number = _ui_attr_retrieve_int(component, kCompInteger);
      }
      return 0;
    case 6:
      if (comp_has(component, kCompString)) {
        _uicmd_value_init(value, UI_CMD_VAL_STRING);
        uicmd_set_char_value(value, static_cast<const char*>(_ui_attr_retrieve_ptr(component, kCompString)));
      }
      return 0;
    case 7: {
      const int id = comp_has(component, kCompWideString) ? kCompWideString : kCompValue;
      if (comp_has(component, id)) {
        _uicmd_value_init(value, UI_CMD_VAL_WSTRING);
        uicmd_set_wchar_value(value, static_cast<const char16_t*>(_ui_attr_retrieve_ptr(component, id)));
      }
      return 0;
    }
    default:
      return 0;
  }
}

int _uicmd_command_update_component(uiCmdCommand* command, int /*palette*/, uiCmdComponent* registration,
                                    const uiCmdUpdate* update) {
  static const char* const fn = "_uicmd_command_update_component";
  const DBHandle c = registration->component;
  const int state = update->state;
  const int sensitive = state == ACCESS_DISALLOW || state == ACCESS_AVAILABLE ? 1 : 0;
  int visible = state != ACCESS_INVISIBLE && state != ACCESS_REMOVE ? 1 : 0;
  int result = 1;
  if (_ui_krn_get_class_id(c) == kCompCascadeButton) {
    if (comp_has(c, kCompCascadeSensitive)) {
      const int cascade = _ui_attr_retrieve_int(c, kCompCascadeSensitive);
      if (cascade != 0 && cascade != 1) comp_modify_int(c, kCompCascadeSensitive, _ui_attr_retrieve_int(c, kCompSensitive));
    }
    visible = 1;
    if (comp_has(c, kCompChildMenu)) {
      const auto menu = static_cast<DBHandle>(_ui_attr_retrieve_int(c, kCompChildMenu));
      visible = comp_has(menu, kCompShown) ? _ui_attr_retrieve_int(menu, kCompShown) : 1;
    }
  }
  if (comp_modify_int(c, kCompSensitive, sensitive) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: error modifying UI_sensitive_Attr of component <%s>", fn, comp_path(c));
    result = 0;
  }
  if (sensitive != 0) comp_modify_int(c, kCompUserInput, state == ACCESS_DISALLOW ? 3 : 0);
  if (comp_modify_int(c, kCompVisible, visible) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: error modifying UI_visible_Attr of component <%s>", fn, comp_path(c));
    result = 0;
  }
  if ((command->flags & UI_CMD_UPDATE_ALWAYS) == 0 && state != ACCESS_AVAILABLE) return result;
  const uiCmdValue& v = update->value;
  if (_uicmd_command_type(command) == 1 && v.type == UI_CMD_VAL_TOGGLE && comp_has(c, kCompSet) &&
      comp_modify_int(c, kCompSet, v.number != 0 ? 1 : 0) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: error modifying UI_set_Attr of component <%s>", fn, comp_path(c));
    result = 0;
  }
  if (_uicmd_command_type(command) == 3 && v.type == UI_CMD_VAL_INT && comp_has(c, kCompInteger) &&
      comp_modify_int(c, kCompInteger, v.number) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: error modifying UI_integer_Attr of component <%s>", fn, comp_path(c));
    result = 0;
  }
  return result;
}

namespace {

struct comp_update_walk {
  uiCmdUpdate update;
  int failed;
};

int comp_update_visit(uiCmdCommand* command, int palette, uiCmdComponent* registration, void* data) {
  auto* walk = static_cast<comp_update_walk*>(data);
  if (_uicmd_command_update_component(command, palette, registration, &walk->update) == 0) walk->failed = 1;
  return 1;
}

// The state and value pushed into components.
void comp_state_and_value(uiCmdCommand* command, int palette, int cache, uiCmdUpdate* update) {
  update->state = _uicmd_command_is_accessible(command, palette, 0, cache, 0, 0);
  _uicmd_value_init(&update->value, UI_CMD_VAL_NONE);
  if (update->state >= ACCESS_DISALLOW || (command->flags & UI_CMD_UPDATE_ALWAYS) != 0) {
    if (_uicmd_value_type_of(_uicmd_command_type(command)) != UI_CMD_VAL_NONE) {
      _uicmd_command_value(command, palette, &update->value);
    }
  }
}

bool comp_gui_update_off(int palette) {
  uiCmdPalette* p = uicmd_lookup_palatte(palette);
  if (p != nullptr && (p->flags & UI_CMD_PALETTE_GUI_UPDATE) != 0) return false;
  _ui_msg_info(UI_MSG_INTERNAL, "Not updating command as GUI update is disabled for palette '%s'",
               p != nullptr && p->name != nullptr ? p->name : "");
  return true;
}

}  // namespace

int _uicmd_command_update(uiCmdCommand* command, int palette) {
  comp_update_walk walk{};
  comp_state_and_value(command, palette, 1, &walk.update);
  if (comp_gui_update_off(palette)) {
    _uicmd_value_free(&walk.update.value);
    return 1;
  }
  _uicmd_command_for_each_registration(command, palette, comp_update_visit, &walk);
  _uicmd_value_free(&walk.update.value);
  if (walk.failed != 0) {
    _ui_msg_error(UI_MSG_COMMAND, "_uicmd_command_update: failed to update commands");
    return -1;
  }
  return 1;
}

int _uicmd_command_one_component_update(DBHandle component, uiCmdCommand* command, int action) {
  static const char* const fn = "_uicmd_command_one_component_update";
  int result = 0;
  if (!comp_has(component, kCompPaletteId)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error inquiring palette of component <%s>", fn, comp_path(component));
    result = -1;
  }
  const int palette = comp_palette_of(component);
  if (palette != g_comp_open_palette) {
    _uicmd_current_palette_post_access();
    _uicmd_set_current_palette(palette);
    g_comp_open_palette = palette;
    uiCmdPalette* p = uicmd_lookup_palatte(palette);
    _ui_krn_push_callback(p != nullptr ? p->device : DB_HANDLE_ERROR, DB_HANDLE_ERROR, nullptr, palette, nullptr, 0, 0);
    if (p != nullptr && _uicmd_palette_do_access_pre_func(palette) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: error doing access pre funcs for palette '%s'", fn, p->name);
    }
    if (p != nullptr && _uicmd_pal_do_access_bracket_func(palette, 1, nullptr) != nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: error doing access bracket funcs for palette '%s'", fn, p->name);
    }
  }
  uiCmdUpdate update{};
  comp_state_and_value(command, palette, 0, &update);
  if (palette != 0 && comp_gui_update_off(palette)) {
    _uicmd_value_free(&update.value);
    return result;
  }
  uiCmdComponent* registration = _uicmd_command_find_registration(command, component, nullptr, action);
  if (registration == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error finding command <%s>/component <%s> details", fn,
                  _uicmd_command_name(command), comp_path(component));
    result = -1;
  } else if (_uicmd_command_update_component(command, palette, registration, &update) == 0) {
    _ui_msg_error(UI_MSG_COMMAND, "%s - failed to update command <%s>", fn, _uicmd_command_name(command));
    result = -1;
  }
  _uicmd_value_free(&update.value);
  return result;
}

int _uicmd_current_palette_post_access() {
  if (g_comp_open_palette == 0) return 1;
  const int palette = g_comp_open_palette;
  g_comp_open_palette = 0;
  int result = 1;
  if (_uicmd_palette_valid(palette) != 0) {
    _uicmd_pal_do_access_bracket_func(palette, 0, nullptr);
    if (_uicmd_pal_do_access_post_func(palette) != 0) {
      _ui_msg_error(UI_MSG_COMMAND, "%s: error doing access post funcs for palette \"%s\"",
                    "_uicmd_command_one_component_update", _uicmd_palette_name(palette));
      result = 0;
    }
  }
  _ui_krn_pop_callback();
  return result;
}
