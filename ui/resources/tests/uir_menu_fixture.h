// A resource database with the built-in classes whose do_operation records
// what it is asked and plays the menu classes' part against a small
// active-menu stack: menu_close closes the menu (or, sent to the component
// that opened the top menu, that menu) unless the menu is stubborn,
// menu_popup opens the named pane. The back end's menu stack, default
// button, hover help, beep and instance creation are the fixture's too.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/name_hash.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uiresources/mgr_db.h"

// All state sits in one process-wide MenuWorld, because the kernel reaches the fixture through
// plain function pointers that carry no context of their own. SetUp clears it, builds the
// database, registers mw_setup for the built-in classes and installs the mw_ functions as upcalls;
// from then on operations and back-end calls append to log while stack follows the open menus.
// Tests steer the answers through stubborn, refuse_popup, created_failure, press_result and
// popup_result, then compare log, stack and created.
struct MenuWorld {
  std::vector<std::string> log;       // "<op> <component> [args]" and back-end calls
  std::vector<DBHandle> stack;        // open menus, the top last
  std::set<DBHandle> stubborn;        // menus that ignore menu_close
  std::set<DBHandle> refuse_popup;    // components whose 2172 refuses
  // Creations are kept here and not in log, so log shows nothing of their order relative to
  // operations.
  std::vector<DBHandle> created;      // _ui_krn_create_instance
  // The component equal to this handle is recorded and then fails with -1. The default equals no
  // real component, so creation succeeds until a test sets it.
  DBHandle created_failure = DB_HANDLE_ERROR;
  int press_result = 0;
  int popup_result = 0;
};

inline MenuWorld& menu_world() {
  static MenuWorld w;
  return w;
}

// Gives the error handle and a key without a name their own texts, so a log line is never built
// from a null pointer.
inline std::string mw_name(DBHandle k) {
  if (k == DB_HANDLE_ERROR) return "none";
  const char* n = db_key_name(k);
  return n != nullptr ? n : "?";
}

// The cursor hands arguments out in sequence, so each case must take them in the caller's order
// and with the right types.
inline int mw_do_operation(DBHandle c, int op, ui_arg_cursor* args) {
  MenuWorld& w = menu_world();
  std::string line = std::to_string(op) + " " + mw_name(c);
  switch (op) {
    case 2025: {
      w.log.push_back(line);
      if (w.stack.empty()) return 0;
      const DBHandle top = w.stack.back();
      // With B on top of A and P the parent of B, a close sent to B or P pops B, while one sent to
      // an unrelated A is only logged. The log entry comes first, so an ignored close is visible
      // too.
      if ((top == c || _ui_krn_get_parent(top) == c) && w.stubborn.count(top) == 0) w.stack.pop_back();
      return 0;
    }
    case 2024: {
      const char* name = static_cast<const char*>(args->next_ptr());
      w.log.push_back(line + " " + name);
      // The pane is looked up directly under the component's device; an unknown name is logged but
      // leaves the stack as it was.
      const DBHandle pane = db_subkey_by_name(_ui_krn_get_device(c), name);
      if (pane != DB_HANDLE_ERROR) w.stack.push_back(pane);
      return 0;
    }
    case 2183: {
      const auto child = static_cast<DBHandle>(args->next_int());
      const auto item = static_cast<DBHandle>(args->next_int());
      w.log.push_back(line + " " + mw_name(child) + " " + mw_name(item));
      return 0;
    }
    case 2064: {
      // Skipped only to bring the cursor to the integer behind it.
      args->next_ptr();
      w.log.push_back(line + " " + std::to_string(args->next_int()));
      return 0;
    }
    case 2172: {
      auto* allow = static_cast<int*>(args->next_ptr());
      w.log.push_back(line);
      // The answer travels through the pointer, not the result, and is written only to refuse;
      // otherwise the caller's initial value stands.
      if (w.refuse_popup.count(c) != 0) *allow = 0;
      return 0;
    }
    case 2350:
      w.log.push_back(line);
      return w.popup_result;
    default:
      w.log.push_back(line);
      return 0;
  }
}

inline int mw_setup(DBHandle, ui_class_part_a*, ui_class_part_b*, ui_instance_methods* m) {
  m->do_operation = mw_do_operation;
  return 0;
}

inline DBHandle mw_top() {
  const MenuWorld& w = menu_world();
  return w.stack.empty() ? DB_HANDLE_ERROR : w.stack.back();
}
inline DBHandle mw_bottom() {
  const MenuWorld& w = menu_world();
  return w.stack.empty() ? DB_HANDLE_ERROR : w.stack.front();
}
// Logs before removing, so the line names the menu that goes. On an empty stack it logs "pop none"
// and removes nothing. Unlike operation 2025 it pays no heed to stubborn.
inline void mw_pop() {
  menu_world().log.push_back("pop " + mw_name(mw_top()));
  if (!menu_world().stack.empty()) menu_world().stack.pop_back();
}
inline int mw_press(DBHandle c) {
  menu_world().log.push_back("press " + mw_name(c));
  return menu_world().press_result;
}
inline void mw_help_event(DBHandle, int kind) { menu_world().log.push_back("help " + std::to_string(kind)); }
inline void mw_beep(int kind) { menu_world().log.push_back("beep " + std::to_string(kind)); }
inline int mw_create_instance(DBHandle c) {
  menu_world().created.push_back(c);
  return c == menu_world().created_failure ? -1 : 0;
}
inline void mw_redraw() { menu_world().log.push_back("redraw"); }

class MenuDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static state outlives each test, so what the previous one left is dropped here.
    menu_world() = MenuWorld{};
    ASSERT_EQ(db_initialize(29), 1);
    ui_ = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_attr_db(ui_), 0);
    ASSERT_EQ(_ui_mgr_init(ui_), 0);
    ASSERT_EQ(_ui_krn_global_device_hash_init(), 0);
    _ui_krn_set_class_parent(db_add_subkey(ui_, "UI_CLASS", DB_STORAGE_PLAIN));
    // The providers and the class parent go in before _ui_krn_init_classes, which makes the
    // classes from them. The last id, UI_BUILTIN_CLASSES - 1, gets no provider.
    for (int id = 0; id < UI_BUILTIN_CLASSES - 1; ++id) _ui_krn_set_class_provider(id, mw_setup);
    ASSERT_EQ(_ui_krn_init_classes(), 0);
    ui_tools_upcalls t{};
    t._ui_top_active_menu = mw_top;
    t._ui_bottom_active_menu = mw_bottom;
    t._ui_pop_active_menu = mw_pop;
    t._ui_krn_press_default_button = mw_press;
    t._ui_help_event = mw_help_event;
    t._ui_do_beep = mw_beep;
    t._ui_krn_create_instance = mw_create_instance;
    t._ui_redraw_all_windows = mw_redraw;
    // The table that was installed before is kept so that TearDown can put it back.
    before_ = ui_tools_upcalls_install(t);
  }
  void TearDown() override {
    ui_tools_upcalls_install(before_);
    // The manager's reset frees the devices' name hashes and the global one.
    _ui_krn_reset_classes();
    for (int id = 0; id < UI_BUILTIN_CLASSES - 1; ++id) _ui_krn_set_class_provider(id, nullptr);
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    _ui_mgr_reset();
    db_terminate();
  }
  // Adds an empty value of the attribute's type when the key has none, then modifies it either
  // way. The integer itself is passed as a pointer-sized word, not the address of one.
  static void set(DBHandle key, int id, intptr_t value) {
    int type = -1;
    ASSERT_EQ(_ui_krn_attr_type_number(id, &type), 0);
    if (db_value_by_name(key, id) == DB_HANDLE_ERROR) {
      ASSERT_NE(db_add_value(key, id, type, nullptr, 0), DB_HANDLE_ERROR);
    }
    ASSERT_NE(db_modify_value_by_name(key, id, reinterpret_cast<const void*>(value), 0), 0);
  }
  static void text(DBHandle key, int id, const char* value) { set(key, id, reinterpret_cast<intptr_t>(value)); }
  static void names(DBHandle key, int id, std::vector<const char*> values) {
    int type = -1;
    ASSERT_EQ(_ui_krn_attr_type_number(id, &type), 0);
    if (db_value_by_name(key, id) == DB_HANDLE_ERROR) {
      ASSERT_NE(db_add_value(key, id, type, nullptr, 0), DB_HANDLE_ERROR);
    }
    ASSERT_EQ(_ui_attr_modify(key, id, values.data(), static_cast<int>(values.size())), 0);
  }
  // A device must be made before its children: it creates the name hash in its value 739, and each
  // child is entered in that same hash.
  DBHandle component(DBHandle parent, const char* name, int class_id) {
    const DBHandle c = db_add_subkey(parent, name, DB_STORAGE_PLAIN);
    set(c, UI_class_id_Attr, class_id);
    const bool is_device = parent == _ui_mgr_get_instance_db();
    // A component directly under the instance root is its own device; any other takes its
    // parent's.
    const DBHandle device = is_device ? c : _ui_mgr_get_device(parent);
    set(c, 737, static_cast<intptr_t>(device));
    if (is_device) {
      ui_name_hash* h = _ui_name_hash_create(31);
      // The address of h is passed because the value stores the pointer itself, which the children
      // read back below.
      EXPECT_NE(db_add_value(c, 739, DB_TYPE_VOID, &h, 0), DB_HANDLE_ERROR);
      EXPECT_EQ(_add_dialog_to_global_hash(c), 0);
    } else {
      ui_name_hash* h = nullptr;
      db_retrieve_value(db_value_by_name(device, 739), &h);
      _ui_name_hash_put(h, name, static_cast<int>(c));
    }
    return c;
  }
  DBHandle device(const char* name, int class_id = 4) {
    return component(_ui_mgr_get_instance_db(), name, class_id);
  }
  std::vector<std::string>& log() { return menu_world().log; }

  DBHandle ui_ = 0;
  ui_tools_upcalls before_{};
};
