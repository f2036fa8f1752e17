// The attribute inquire and modify cores, the class entries and the
// attribute trace.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "coreservices/dbg.h"
#include "intl/conv.h"
#include "attr_trace.h"
#include "rtlcore/memmgr.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/validate.h"

namespace {

// Carries attribute changes, queries and operations from their callers to the instance methods of
// a component's class. A cursor yields the raw arguments, and the attribute's type code decides
// how many to take and in which form. The modify core then validates, drops unchanged values,
// traces, calls the method and records the change for a ghost session. The class entries walk
// lists of ids and values closed by a 0 and go to the methods without validation or recording.
// Message-id attributes are turned into texts and sent back through the class entry. The trace at
// the end is switched by a flag shared by both cores.
constexpr int kCoreLastCheckedId = 735;
constexpr int kCoreTraceItems = 256;
constexpr int kCoreTraceTextChars = 1024;

// Message-id attributes and the text attributes they fill.
struct msgid_pair {
  int id;
  int text;
};
constexpr msgid_pair kCoreMsgIdPairs[] = {{UI_label_msg_id_Attr, UI_label_Attr},
                                          {UI_help_text_msg_id_Attr, UI_help_text_Attr},
                                          {UI_labels_msg_ids_Attr, UI_labels_Attr},
                                          {UI_item_help_text_msg_ids_Attr, UI_item_help_text_Attr}};

// Attributes whose change is shown to the image debugger.
constexpr int kCoreImageAttrs[] = {
    UI_bitmap_Attr,           UI_comp_images_Attr,         UI_selected_image_Attr,
    UI_unselected_image_Attr, UI_dont_care_image_Attr,     UI_item_image_Attr,
    UI_group_images_Attr,     UI_cursor_Attr,              UI_symbol_images_Attr,
    UI_drag_cursor_Attr,      UI_illegal_drag_cursor_Attr, UI_gif_image_Attr,
    UI_title_bar_image_Attr,  UI_unselected_images_Attr,   UI_selected_images_Attr};

int g_attr_debug = 0;

// Integers travel inside the pointer word itself rather than behind it, and core_data_int unpacks
// them. The widening keeps the sign, so -1 comes back as -1.
const void* core_int(int v) { return reinterpret_cast<const void*>(static_cast<intptr_t>(v)); }
int core_data_int(const void* v) { return static_cast<int>(reinterpret_cast<intptr_t>(v)); }

const char* core_name(DBHandle component, int id) {
  const char* name = _ui_krn_attr_name(component, id);
  return name != nullptr ? name : "";
}

// Gives the text attribute for a message-id attribute and any other id back as it is.
// core_is_msgid relies on this: a result that differs from the input marks a message id.
int core_text_attr(int id) {
  for (const msgid_pair& p : kCoreMsgIdPairs) {
    if (p.id == id) return p.text;
  }
  return id;
}

bool core_is_msgid(int id) { return core_text_attr(id) != id; }

// The type code of id, 0 when the id or the table is missing.
int core_code(int id) {
  int code = 0;
  // The range is checked before the lookup, and callers take the resulting 0 for an unknown
  // attribute.
  if (id < 0 || id > UI_ATTR_MAX_ID || _ui_krn_attr_data_type(id, &code) != 0) return 0;
  return code;
}

bool core_is_array(int code) { return (code & DB_CODE_ARRAY) != 0; }

bool core_is_text(int code) {
  const int base = code & 0xFF;
  return base == 3 || base == 4;
}

// The format must take the function name and then the component path. The message is sent here, so
// callers only have to return on null.
ui_instance_methods* core_methods(const char* fn, DBHandle component, const char* format) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) _ui_msg_error(UI_MSG_INTERNAL, format, fn, _ui_msg_component_path(component));
  return methods;
}

constexpr const char* kCoreNoMethods = "%s - failed to get instance methods from component: %s";

char16_t* core_copy_wide(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  // The extra unit holds the terminator: a text of 2 characters takes 3 units, which are 6 bytes.
  auto* copy = static_cast<char16_t*>(getmem((n + 1) * sizeof(char16_t)));
  if (copy != nullptr) std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
  return copy;
}

// The texts of count message ids in a new array, or null when any is
// missing (each missing one reported).
char16_t** core_msg_texts(DBHandle component, const int* ids, int count) {
  auto** texts = static_cast<char16_t**>(getmem(static_cast<size_t>(count) * sizeof(char16_t*)));
  if (texts == nullptr) return nullptr;
  bool all = true;
  for (int i = 0; i < count; ++i) {
    // A null id array is read as count ids of 0.
    const char16_t* text = _ui_msg_text(ids != nullptr ? ids[i] : 0, 0);
    // The entry is cleared before the test so that the clean-up loop finds null, not leftover
    // memory, where an id had no text.
    texts[i] = nullptr;
    if (text == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Cannot find message id %08x found modifying component: %s",
                    ids != nullptr ? ids[i] : 0, _ui_msg_component_path(component));
      all = false;
      continue;
    }
    texts[i] = core_copy_wide(text);
  }
  // One missing id discards the whole array, but only after the loop has gone through all ids.
  if (!all) {
    for (int i = 0; i < count; ++i) freemem(texts[i]);
    freemem(texts);
    return nullptr;
  }
  return texts;
}

// Sets the text attribute of a message-id attribute through the class.
int core_modify_msgid(DBHandle component, int id, const void* value, int count) {
  const int text_attr = core_text_attr(id);
  if (id == UI_label_msg_id_Attr || id == UI_help_text_msg_id_Attr) {
    // For the two single attributes the value word is the message id itself, while the array
    // attributes bring the address of a list of ids.
    const char16_t* text = _ui_msg_text(core_data_int(value), 0);
    if (text == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Cannot find message id %08x found modifying component: %s",
                    static_cast<unsigned>(core_data_int(value)), _ui_msg_component_path(component));
      return -1;
    }
    // The closing 0 ends the list read by _ui_krn_class_vmodify. A single value is passed as id,
    // value, 0 and an array as id, count, block, 0.
    return _ui_krn_class_modify(component, text_attr, text, 0);
  }
  // An empty id list needs no lookup and is passed on as an empty text array.
  if (count <= 0) return _ui_krn_class_modify(component, text_attr, 0, nullptr, 0);
  char16_t** texts = core_msg_texts(component, static_cast<const int*>(value), count);
  if (texts == nullptr) return -1;
  const int result = _ui_krn_class_modify(component, text_attr, count, texts, 0);
  // The texts are freed as soon as the class returns, so a modify method has to keep copies and
  // not these pointers.
  for (int i = 0; i < count; ++i) freemem(texts[i]);
  freemem(texts);
  return result;
}

bool core_holds_on_parent(DBHandle sub, int id) { return db_value_on_parent(sub, id) == 1; }

// The sub-components of component, DB_HANDLE_ERROR entries left out.
std::vector<DBHandle> core_sub_components(DBHandle component) {
  std::vector<DBHandle> subs;
  DBHandle* list = nullptr;
  // The list is read in place, so the handles are copied into a vector that stays the same while
  // methods called during a walk change the components. A failed read gives -1 and leaves the
  // vector empty.
  const int count = _ui_attr_retrieve(component, UI_sub_components_Attr, &list);
  for (int i = 0; i < count && list != nullptr; ++i) {
    if (list[i] != DB_HANDLE_ERROR) subs.push_back(list[i]);
  }
  return subs;
}

// Value text of one scalar by its type code; value is the data word.
void core_trace_scalar(std::u16string& out, int id, int code, const void* value) {
  switch (code & 0xFF) {
    // A double does not travel inside the word, so for this type value is the address of the
    // number.
    case 2:
      if (value == nullptr) {
        krn_trace_ascii(out, "NULL");
      } else {
        krn_trace_ascii(out, "%g", *static_cast<const double*>(value));
      }
      break;
    case 3: krn_trace_quote(out, static_cast<const char*>(value)); break;
    case 4: krn_trace_quote(out, static_cast<const char16_t*>(value)); break;
    case 5: {
      const void* word = nullptr;
      // Base 5 arrives as the address of a word, in both directions, so the word is loaded before
      // it is printed.
      if (value != nullptr) std::memcpy(&word, value, sizeof word);
      if (id == UI_label_msg_id_Attr || id == UI_help_text_msg_id_Attr) {
        krn_trace_ascii(out, "0x%xL", static_cast<unsigned>(reinterpret_cast<uintptr_t>(word)));
      } else if (word == nullptr) {
        krn_trace_ascii(out, "NULL");
      } else {
        krn_trace_word(out, word);
      }
      break;
    }
    case 6: krn_trace_ascii(out, "%s", core_data_int(value) != 0 ? "TRUE" : "FALSE"); break;
    default: krn_trace_ascii(out, "%d", core_data_int(value)); break;
  }
}

void core_trace_item(std::u16string& out, int id, int code, const void* array, int i) {
  switch (code & 0xFF) {
    case 2: krn_trace_ascii(out, "%g", static_cast<const double*>(array)[i]); break;
    // The elements of a text array are pointers, so the element read here is already the address
    // of the text.
    case 3: krn_trace_quote(out, static_cast<const char* const*>(array)[i]); break;
    case 4: krn_trace_quote(out, static_cast<const char16_t* const*>(array)[i]); break;
    case 5: {
      const void* word = static_cast<const void* const*>(array)[i];
      if (id == UI_labels_msg_ids_Attr || id == UI_item_help_text_msg_ids_Attr) {
        krn_trace_ascii(out, "0x%xL", static_cast<unsigned>(reinterpret_cast<uintptr_t>(word)));
      } else if (word == nullptr) {
        krn_trace_ascii(out, "NULL");
      } else {
        krn_trace_word(out, word);
      }
      break;
    }
    case 6:
    case 7:
    case 8:
      // Int1, Int8 and Int16 arrays hold one byte or two per element.
      if ((code & 0xFF) == 8) {
        krn_trace_ascii(out, "%d", static_cast<const int16_t*>(array)[i]);
      } else {
        krn_trace_ascii(out, "%d", static_cast<const int8_t*>(array)[i]);
      }
      break;
    default: krn_trace_ascii(out, "%d", static_cast<const int*>(array)[i]); break;
  }
}

// Setting a placeholder's FileName or ResName may put another component
// in its place: a copy of the component, taken before and kept outside the
// dialogs' tree (its device stays among its values), is what the ghost
// session then records. Deleted on every way out.
class GhostStandIn {
 public:
  GhostStandIn(DBHandle component, int id, int ghost) {
    // The copy is made only for a recorded change of one of these two attributes. Otherwise key_
    // stays DB_HANDLE_ERROR and the destructor has nothing to delete.
    if (ghost == 0 || (id != UI_file_name_Attr && id != UI_res_name_Attr) || uig_ghost_recording() == 0) return;
    const char* name = db_key_name(component);
    if (name != nullptr) key_ = db_copy_node(DB_ROOT_KEY, name, DB_STORAGE_PLAIN, component);
  }
  ~GhostStandIn() {
    // The key is tested again because it may have been deleted in the meantime.
    if (key_ != DB_HANDLE_ERROR && db_key_is_valid(key_) != 0) db_del_key(key_);
  }
  // Each object owns the key it deletes, so a second object with the same key is ruled out.
  GhostStandIn(const GhostStandIn&) = delete;
  GhostStandIn& operator=(const GhostStandIn&) = delete;
  // The component itself while it lives, else the copy.
  DBHandle recorded(DBHandle component) const {
    if (db_key_is_valid(component) != 0) return component;
    return key_ != DB_HANDLE_ERROR && db_key_is_valid(key_) != 0 ? key_ : DB_HANDLE_ERROR;
  }

 private:
  DBHandle key_ = DB_HANDLE_ERROR;
};

}  // namespace

void _ui_krn_set_attr_debug(int on) { g_attr_debug = on != 0 ? 1 : 0; }
int _ui_krn_get_attr_debug() { return g_attr_debug; }

namespace {
int g_callback_trace = 0;
}  // namespace

// Returns the setting that was in force before, so that a caller can switch the trace for a while
// and then put it back.
int _ui_set_callback_trace(int on) {
  const int before = g_callback_trace;
  g_callback_trace = on != 0 ? 1 : 0;
  return before;
}
int _ui_get_callback_trace() { return g_callback_trace; }

// ---- Look-ups -----------------------------------------------------------------------

int _ui_krn_appl_attr_exists(DBHandle component, int id) {
  const int* list = nullptr;
  const int n = _ui_krn_get_appl_attrs(component, &list);
  if (n <= 0 || list == nullptr) return 0;
  // The binary search needs the list in ascending order of ids. A message id is looked up under
  // its text attribute, so UI_label_msg_id_Attr is allowed wherever UI_label_Attr is.
  return std::binary_search(list, list + n, core_text_attr(id)) ? 1 : 0;
}

int _ui_krn_operation_exists(DBHandle component, int operation) {
  const int* list = nullptr;
  const int n = _ui_krn_get_action_attr_list(component, &list);
  if (n <= 0 || list == nullptr) return 0;
  // This list must be in ascending order as well, or operations in it will be missed.
  return std::binary_search(list, list + n, operation) ? 1 : 0;
}

int _ui_krn_attr_in_class(const char* class_name, int id) {
  const DBHandle key = class_name != nullptr ? _ui_krn_class_key_by_name(class_name) : DB_HANDLE_ERROR;
  if (key == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Invalid comp class name", "_ui_krn_attr_in_class");
    return 0;
  }
  return db_value_by_name(key, id) != DB_HANDLE_ERROR ? 1 : 0;
}

DBHandle _ui_krn_attr_by_index(DBHandle key, int index, int* attribute) {
  const DBHandle value = db_value_by_index(key, index);
  if (value != DB_HANDLE_ERROR && attribute != nullptr) {
    int number = -1;
    // attribute is written only when the value exists and its number can be read, so a caller that
    // uses it regardless must set it beforehand.
    if (db_value_info_name(value, &number) != 0) *attribute = number;
  }
  return value;
}

// ---- The cores ----------------------------------------------------------------------

int _ui_krn_attr_id_check(const char* caller, DBHandle component, int id) {
  // Accepts 1 to 735. The 0 that closes argument lists is refused here, so loops have to test for
  // it first.
  if (id >= 1 && id <= kCoreLastCheckedId) return 1;
  if (component != DB_HANDLE_ERROR && db_key_is_valid(component) != 0) {
    const char* path = _ui_msg_component_path(component);
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Found unknown attribute: (%d), accessing component: %s", caller, id,
                  path);
    dbg_err_crash(caller, "Found unknown attribute: (%d), accessing component: %s", id,
                  _ui_msg_component_path(component));
  } else {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Found unknown attribute: (%d)", caller, id);
    dbg_err_crash(caller, "Found unknown attribute: (%d)", id);
  }
  return 0;
}

// Gives 1 when the change must go on and 0 when it can be dropped. For an unchanged value, the
// class's modify_unchanged method, where there is one, makes the final choice.
int _ui_krn_modify_unchanged(DBHandle component, int id, const void* value, int count) {
  (void)count;
  const int code = core_code(id);
  const int base = code & 0xFF;
  bool unchanged = false;
  // Arrays, base 5 and unknown types are not compared and count as changed.
  if (!core_is_array(code) && base != 5 && base != 0) {
    const DBHandle stored = db_value_by_name(component, id);
    if (stored != DB_HANDLE_ERROR) {
      if (base == 2) {
        // The comparison is exact. A NaN is unequal even to itself, so setting it again goes
        // through as a change.
        const double old = _ui_attr_retrieve_double(component, id);
        unchanged = value != nullptr && old == *static_cast<const double*>(value);
      } else if (base == 3 || base == 4) {
        // Only an empty text over an empty one counts as unchanged.
        const bool empty_new =
            value != nullptr && (base == 3 ? *static_cast<const char*>(value) == 0
                                           : *static_cast<const char16_t*>(value) == 0);
        if (empty_new) {
          // A null stored text counts as empty. Setting a text that is not empty goes on even when
          // the same text is already stored.
          const void* old = _ui_attr_retrieve_ptr(component, id);
          unchanged = old == nullptr || (base == 3 ? *static_cast<const char*>(old) == 0
                                                   : *static_cast<const char16_t*>(old) == 0);
        }
      } else {
        // Int8 and Int16 read back sign-extended: compare in their width.
        const int old = _ui_attr_retrieve_int(component, id);
        const int now = core_data_int(value);
        if (base == 7) {
          // Comparing in one byte makes 255 equal to a stored -1, because both become -1 as
          // int8_t. As plain ints they would differ and the same value would be set again.
          unchanged = static_cast<int8_t>(old) == static_cast<int8_t>(now);
        } else if (base == 8) {
          unchanged = static_cast<int16_t>(old) == static_cast<int16_t>(now);
        } else {
          unchanged = old == now;
        }
      }
    }
  }
  if (!unchanged) return 1;
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr || methods->modify_unchanged == nullptr) return 0;
  return methods->modify_unchanged(component, id, value, count);
}

// Returns 0 both for a change made and for one dropped as unchanged, and -1 for a refusal or a
// failure. ghost is nonzero when the change may be recorded for replay.
int _ui_krn_attr_modify(DBHandle component, int id, const void* value, int count, ui_modify_method method,
                        int ghost) {
  static const char* const fn = "_ui_krn_attr_modify";
  // The type and the master are looked up under the text attribute, so an array of message ids is
  // measured like the texts it will fill.
  const int text_attr = core_text_attr(id);
  const int code = core_code(text_attr);
  if (id < 0 || id > UI_ATTR_MAX_ID || code == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to modify unknown attribute: %d, for component: %s", id,
                  _ui_msg_component_path(component));
    return -1;
  }
  if (core_is_array(code) && count >= 1) {
    int flag = 0;
    // An array with a master must have as many elements as the master holds now: against a master
    // of 4, a count of 3 is refused. The master therefore has to be set first. A count of 0 skips
    // the test.
    const int master = _ui_krn_attr_master(component, text_attr, &flag);
    if (master != UI_ATTR_LIST_END) {
      const int have = _ui_attr_count(component, master);
      if (have != count) {
        const char* path = _ui_msg_component_path(component);
        _ui_msg_error(UI_MSG_APPLICATION, "Array count mismatch for attribute: %s, against attribute: %s, for component: %s",
                      core_name(component, id), core_name(component, master), path);
        return -1;
      }
    }
  }
  if (_ui_krn_attr_validate(id, value, count) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Invalid value found modifying attribute: %s, of component: %s",
                  core_name(component, id), _ui_msg_component_path(component));
    return -1;
  }
  // Message ids leave here as texts for the class entry, so the unchanged test, the trace and the
  // recording below do not apply to them.
  if (core_is_msgid(id)) return core_modify_msgid(component, id, value, count);
  if (_ui_krn_modify_unchanged(component, id, value, count) == 0) return 0;
  // Built after the refusals and the unchanged test, so that a change that goes no further makes
  // no copy, and before the method, which may remove the component.
  const GhostStandIn stand_in(component, id, ghost);
  // A member of a component set: the set sets every member.
  if (_ui_krn_compset_modify(component, id, value, count) == 1) return 0;
  if (g_attr_debug != 0 && _ui_krn_attr_trace(component, id, value, count, 0) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to debug: %s, for component: %s", fn, core_name(component, id),
                  _ui_msg_component_path(component));
    return -1;
  }
  // Only -1 counts as failure, and any other result lets the change go on to the recording.
  if (method != nullptr && method(component, id, value, count) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify: %s, for component: %s", fn, core_name(component, id),
                  _ui_msg_component_path(component));
    return -1;
  }
  const bool image = std::find(std::begin(kCoreImageAttrs), std::end(kCoreImageAttrs), id) != std::end(kCoreImageAttrs);
  // Switching visible or mapped on shows the component as well, while switching it off does not.
  // The value is unpacked as an integer only for these two.
  if (image || ((id == UI_visible_Attr || id == UI_mapped_Attr) && core_data_int(value) != 0))
    _ui_show_debug_image(component);
  // Only what reached the component through the public path is replayed.
  if (ghost != 0 && uig_ghost_recording() != 0) {
    // The handle is asked for after the method has run, because only then is it known whether the
    // component survived or its copy must stand for it.
    if (const DBHandle recorded = stand_in.recorded(component); recorded != DB_HANDLE_ERROR)
      uig_ghost_record_modify(recorded, id, value, count);
  }
  return 0;
}

int _ui_krn_attr_vmodify(DBHandle component, int id, ui_arg_cursor* args, ui_modify_method method) {
  const int code = core_code(id);
  if (id < 0 || id > UI_ATTR_MAX_ID || code == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to modify unknown attribute: %d, for component: %s", id,
                  _ui_msg_component_path(component));
    return -1;
  }
  int count = 0;
  const void* data = nullptr;
  // The type fixes the arguments to take: an array brings a count and then a pointer, bases 1 and
  // 6 to 8 bring an int, and bases 2 to 5 bring a pointer. A double is therefore passed by
  // address.
  const int base = code & 0xFF;
  if (base < 1 || base > 8) {
    dbg_err_crash("_ui_krn_attr_modify", "Invalid data type");
  } else if (core_is_array(code)) {
    count = args->next_int();
    data = args->next_ptr();
  } else if (base == 1 || base >= 6) {
    data = core_int(args->next_int());
  } else {
    data = args->next_ptr();
  }
  // An attribute must be on the class's application list to be changed from here, except on a
  // placeholder, which accepts the others too.
  if (_ui_krn_appl_attr_exists(component, id) == 0 &&
      _ui_krn_get_class_id(component) != UI_PHolder_Class) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attribute: %s, cannot be programmatically modified for component: %s",
                  core_name(component, id), _ui_msg_component_path(component));
    return -1;
  }
  // The closing 1 lets the change be recorded.
  return _ui_krn_attr_modify(component, id, data, count, method, 1);
}

int _ui_krn_attr_inquire(DBHandle component, int id, ui_arg_cursor* args, ui_inquire_method method, int record,
                         int skip) {
  static const char* const fn = "_ui_krn_attr_inquire";
  const int code = core_code(id);
  if (id < 0 || id > UI_ATTR_MAX_ID || code == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to modify unknown attribute: %d, for component: %s", id,
                  _ui_msg_component_path(component));
    return -1;
  }
  int* count = nullptr;
  if (core_is_array(code)) {
    // An array query brings the place for the count before the place for the block, and the count
    // place may not be null.
    count = static_cast<int*>(args->next_ptr());
    if (count == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "NULL argument found for count inquiring attribute: %s, for component: %s",
                    core_name(component, id), _ui_msg_component_path(component));
      return -1;
    }
  }
  void* out = args->next_ptr();
  // A null out is refused for a single value, which would have nowhere to go. An array still has
  // its count to give.
  if (out == nullptr && !core_is_array(code)) {
    _ui_msg_error(UI_MSG_APPLICATION, "NULL argument found inquiring attribute: %s, for component: %s",
                  core_name(component, id), _ui_msg_component_path(component));
    return -1;
  }
  if (_ui_krn_appl_attr_exists(component, id) == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot programmatically inquire attribute: %s, of component: %s",
                  core_name(component, id), _ui_msg_component_path(component));
    return -1;
  }
  // The sub-components are asked before the component's own method, so the method runs last and
  // can overwrite what they left in out.
  if (skip == 0 && _ui_krn_inquire_sub_components(component, id, out) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire: %s, for sub-components of component: %s", fn,
                  core_name(component, id), _ui_msg_component_path(component));
    return -1;
  }
  if (method != nullptr && method(component, id, out, count) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s", fn,
                  core_name(component, id), _ui_msg_component_path(component));
    return -1;
  }
  // The trace has to come after the method, because it prints what the method stored and reads
  // *count.
  if (g_attr_debug != 0 &&
      _ui_krn_attr_trace(component, id, out, core_is_array(code) ? *count : 0, 1) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to debug: %s, for component: %s", fn, core_name(component, id),
                  _ui_msg_component_path(component));
    return -1;
  }
  // Only texts and arrays are handed out as copies to record; an int's
  // place holds no pointer and may be narrower than one.
  if (record != 0 && out != nullptr && (core_is_array(code) || core_is_text(code))) {
    void* value = nullptr;
    std::memcpy(&value, out, sizeof value);
    if (value != nullptr) {
      // A negative count is not recorded, and a single text is recorded with a count of 0.
      if (core_is_array(code) && *count >= 0) {
        _ui_krn_record_inquired_value(id, value, *count);
      } else if (!core_is_array(code) && core_is_text(code)) {
        _ui_krn_record_inquired_value(id, value, 0);
      }
    }
  }
  return 0;
}

int modify_sub_components(DBHandle component, int id, const void* data, int count) {
  static const char* const fn = "modify_sub_components";
  ui_instance_methods* methods = core_methods(fn, component, "%s - failed to get instance methods from sub-component: %s");
  if (methods == nullptr) return -1;
  int result = 0;
  // modify_notify takes the place of modify where a class has it. It receives only the id, so the
  // method has to get the new value by itself.
  if (methods->modify_notify != nullptr) {
    result = methods->modify_notify(component, id);
  } else if (methods->modify != nullptr) {
    result = methods->modify(component, id, data, count);
  }
  if (result == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify: %s, for sub-component: %s", fn, core_name(component, id),
                  _ui_msg_component_path(component));
    return -1;
  }
  for (DBHandle sub : core_sub_components(component)) {
    if (result != 0) break;
    // The walk goes down only into sub-components whose value is held on the parent, and it goes
    // on only while the result is 0. Another nonzero result than -1 also stops it, but without a
    // message.
    if (core_holds_on_parent(sub, id)) result = modify_sub_components(sub, id, data, count);
  }
  return result;
}

int _ui_krn_pass_to_sub_components(DBHandle component, int id, const void* value, int count) {
  for (DBHandle sub : core_sub_components(component)) {
    // A deleted sub-component, or one without the attribute, takes nothing.
    if (db_key_is_valid(sub) == 0 || db_value_by_name(sub, id) == DB_HANDLE_ERROR) continue;
    const int result = modify_sub_components(sub, id, value, count);
    // The first nonzero result ends the walk, so the sub-components after it are not visited.
    if (result != 0) return result;
  }
  return 0;
}

// ---- The class entries ----------------------------------------------------------------

// The type code of an attribute the class entries are asked about, or 0
// (reported) for an id that fails its check or names no attribute.
static int entry_code(const char* op, const char* verb, DBHandle component, int id) {
  // The id has to pass the range check and also have a type code, and either failure gives 0 after
  // its own message.
  if (_ui_krn_attr_id_check(op, component, id) == 0) return 0;
  const int code = core_code(id);
  if (code == 0)
    _ui_msg_error(UI_MSG_INTERNAL, "Attempt to %s unknown attribute: %d, for component: %s", verb, id,
                  _ui_msg_component_path(component));
  return code;
}

int _ui_krn_class_vmodify(DBHandle component, ui_arg_cursor* args) {
  static const char* const fn = "_ui_krn_class_vmodify";
  ui_instance_methods* methods = core_methods(fn, component, kCoreNoMethods);
  if (methods == nullptr) return -1;
  int result = 0;
  // The cursor knows no types, so ids and arguments must be taken in step. A list such as array
  // id, count, block, integer id, value, 0 sets two attributes and stops at the 0.
  for (int id = args->next_int(); id != 0; id = args->next_int()) {
    const int code = entry_code("ui_modify", "modify", component, id);
    // An unknown id ends the call at once: without its type, the size of its argument is not known
    // and the next id cannot be found. Attributes set earlier in the list stay set.
    if (code == 0) return -1;
    int count = 0;
    const void* data = nullptr;
    const int base = code & 0xFF;
    if (base < 1 || base > 8) {
      dbg_err_crash("_ui_krn_class_modify", "Invalid data type");
    } else if (core_is_array(code)) {
      count = args->next_int();
      data = args->next_ptr();
    } else if (base == 1 || base >= 6) {
      data = core_int(args->next_int());
    } else {
      data = args->next_ptr();
    }
    // Tested after the arguments are taken, so that the cursor stands at the next id even when the
    // class has no modify method.
    if (methods->modify == nullptr) continue;
    if (methods->modify(component, id, data, count) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify: %s, for component: %s", fn, core_name(component, id),
                    _ui_msg_component_path(component));
      // A failed attribute does not stop the list. The others are still set, and the call returns
      // -1 at the end.
      result = -1;
    }
  }
  return result;
}

int _ui_krn_class_modify(DBHandle component, ...) {
  va_list args;
  va_start(args, component);
  // The cursor works on its own copy of the list and ends that copy in its destructor, so the
  // va_end below belongs only to the list started here.
  ui_arg_cursor cursor(args);
  const int result = _ui_krn_class_vmodify(component, &cursor);
  va_end(args);
  return result;
}

int _ui_krn_class_vinquire(DBHandle component, ui_arg_cursor* args) {
  static const char* const fn = "_ui_krn_class_vinquire";
  ui_instance_methods* methods = core_methods(fn, component, kCoreNoMethods);
  if (methods == nullptr) return -1;
  int result = 0;
  for (int id = args->next_int(); id != 0; id = args->next_int()) {
    const int code = entry_code("ui_inquire", "inquire", component, id);
    if (code == 0) return -1;
    int* count = core_is_array(code) ? static_cast<int*>(args->next_ptr()) : nullptr;
    // Both places are taken before either is tested, so a refused attribute leaves the cursor at
    // the next id and the loop can continue.
    void* out = args->next_ptr();
    if (core_is_array(code) && count == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "NULL argument found for count inquiring attribute: %s, for component: %s",
                    core_name(component, id), _ui_msg_component_path(component));
      result = -1;
      continue;
    }
    if (!core_is_array(code) && out == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "NULL argument found inquiring attribute: %s, for component: %s",
                    core_name(component, id), _ui_msg_component_path(component));
      result = -1;
      continue;
    }
    // Once an attribute in the list has failed, the sub-components are no longer asked, but the
    // component's own method below still is.
    if (result == 0 && _ui_krn_inquire_sub_components(component, id, out) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire: %s, for sub-components of component: %s", fn,
                    core_name(component, id), _ui_msg_component_path(component));
      result = -1;
      continue;
    }
    if (methods->inquire != nullptr && methods->inquire(component, id, out, count) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire: %s, for component: %s", fn, core_name(component, id),
                    _ui_msg_component_path(component));
      result = -1;
    }
  }
  return result;
}

int _ui_krn_class_inquire(DBHandle component, ...) {
  va_list args;
  va_start(args, component);
  ui_arg_cursor cursor(args);
  const int result = _ui_krn_class_vinquire(component, &cursor);
  va_end(args);
  return result;
}

int _ui_krn_class_do_voperation(DBHandle component, int operation, ui_arg_cursor* args) {
  static const char* const fn = "_ui_krn_class_do_voperation";
  ui_instance_methods* methods = core_methods(fn, component, kCoreNoMethods);
  if (methods == nullptr) return -1;
  // A class without do_operation fails here, whereas the modify loop passes over a class without
  // modify in silence.
  if (methods->do_operation == nullptr || methods->do_operation(component, operation, args) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to perform operation: %d, for component: %s", fn, operation,
                  _ui_msg_component_path(component));
    return -1;
  }
  return 0;
}

int _ui_krn_class_do_operation(DBHandle component, int operation, ...) {
  va_list args;
  va_start(args, operation);
  // The cursor starts after operation, so the method finds the operation's own arguments first and
  // has to take them by their types.
  ui_arg_cursor cursor(args);
  const int result = _ui_krn_class_do_voperation(component, operation, &cursor);
  va_end(args);
  return result;
}

// ---- The attribute trace ----------------------------------------------------------------

int _ui_krn_attr_trace(DBHandle component, int id, const void* value, int count, int inquire) {
  const int level = krn_trace_level(component);
  const int code = core_code(id);
  std::u16string text;
  const void* array = nullptr;
  if (core_is_array(code)) {
    krn_trace_ascii(text, "%d %s", count, count == 1 ? "item" : "items");
    array = value;
    // A query passes the address of the caller's block pointer, which takes one more load, while a
    // change passes the block itself.
    if (inquire != 0 && value != nullptr) std::memcpy(&array, value, sizeof array);
  } else {
    const void* word = value;
    const int base = code & 0xFF;
    // Queried values arrive as addresses, so texts and integers are brought into the word form
    // that a change uses. Bases 2 and 5 are left alone because core_trace_scalar expects an
    // address for them in both directions.
    if (inquire != 0 && value != nullptr && base != 2 && base != 5) {
      if (base == 3 || base == 4) {
        std::memcpy(&word, value, sizeof word);
      } else {
        int v = 0;
        std::memcpy(&v, value, sizeof v);
        word = core_int(v);
      }
    }
    core_trace_scalar(text, id, code, word);
  }
  const char* path = _ui_msg_component_path(component);
  krn_trace_line(level, "%s %s <%s> %s: %ws", inquire != 0 ? "Inquire" : "Modify", krn_trace_class(component), path,
                 core_name(component, id), text.c_str());
  if (core_is_array(code) && count > 0 && array != nullptr) {
    // At most 256 items are printed. With a count of 300, items 0 to 255 get a line each and one
    // last line names items 256 to 299.
    const int shown = std::min(count, kCoreTraceItems);
    for (int i = 0; i < shown; ++i) {
      std::u16string item;
      core_trace_item(item, id, code, array, i);
      krn_trace_line(level, "    Item [%d]: %ws", i, item.c_str());
    }
    if (count > kCoreTraceItems) krn_trace_line(level, "    Item [%d] ... Item [%d]", kCoreTraceItems, count - 1);
  }
  krn_trace_close(level);
  return 0;
}

// ---- Trace pieces ----------------------------------------------------------------------

int krn_trace_level(DBHandle component) {
  const DBHandle value = db_value_by_name(component, UI_class_id_Attr);
  int raw = 0;
  // A value that cannot be read, a low byte of 0xFF or a missing sub-component bit all lead to the
  // application level.
  if (value != DB_HANDLE_ERROR && db_retrieve_value(value, &raw) != nullptr && (raw & 0xFF) != 0xFF &&
      (raw & UI_SUB_COMPONENT_BIT) != 0) {
    return UI_MSG_INTERNAL;
  }
  return UI_MSG_APPLICATION;
}

void krn_trace_line(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The continued flag keeps the message open for further lines, so a run of these calls has to
  // end with krn_trace_close at the same level.
  _ui_msg_vinfo(level | UI_MSG_CONTINUED, format, args);
  va_end(args);
}

void krn_trace_close(int level) { _ui_msg_info(level, nullptr); }

void krn_trace_ascii(std::u16string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char buffer[128];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text would need, so the second limit stops at the 127
  // characters that fit. An error gives a negative n and adds nothing.
  for (int i = 0; i < n && i < static_cast<int>(sizeof buffer) - 1; ++i) {
    // The step through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes
    // 0x00E9 and not 0xFFE9.
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buffer[i])));
  }
}

void krn_trace_quote(std::u16string& out, const char16_t* text) {
  out.push_back(u'"');
  size_t n = 0;
  while (text != nullptr && text[n] != 0 && n < kCoreTraceTextChars) out.push_back(text[n++]);
  // Dots mark a text that goes on after 1024 units. A text of exactly 1024 ends at its terminator
  // and gets none.
  if (text != nullptr && text[n] != 0) out += u"...";
  out.push_back(u'"');
}

void krn_trace_quote(std::u16string& out, const char* text) {
  if (text == nullptr || *text == 0) {
    // The cast picks the wide form, which prints a null text as an empty pair of quotes.
    krn_trace_quote(out, static_cast<const char16_t*>(nullptr));
    return;
  }
  WCHAR* wide = nullptr;
  int used = 0;
  if (btk_native_to_wide_alloc(&wide, &used, text, static_cast<int>(std::strlen(text))) != 0 || wide == nullptr) {
    // The buffer is released here too, since a failed conversion may already have set it.
    freemem(wide);
    out += u"\"\"";
    return;
  }
  // The copy is made by length and adds a terminator, which the wide form needs in order to stop.
  const std::u16string copy(wide, static_cast<size_t>(used));
  freemem(wide);
  krn_trace_quote(out, copy.c_str());
}

void krn_trace_word(std::u16string& out, const void* word) {
  const auto bits = reinterpret_cast<uintptr_t>(word);
  // Small words are padded to four digits, so 0x2a prints as 0x002a, while words from 0x10000 up
  // are printed without padding.
  if (bits < 0x10000) {
    krn_trace_ascii(out, "0x%04x", static_cast<unsigned>(bits));
  } else {
    krn_trace_ascii(out, "0x%lx", static_cast<unsigned long>(bits));
  }
}

const char* krn_trace_class(DBHandle component) {
  const char* name = _ui_krn_get_type_name(component);
  // The result goes to a %s in the trace line, so a missing type name must not stay null.
  return name != nullptr ? name : "none";
}
