// The class database's records, shared by the kernel's sources.
#pragma once

#include <cstdint>
#include <vector>

#include "uikernel/classes.h"

/// A row of the built-in class table.
struct ui_builtin_class {
  const char* name;
  int id;
  int category;
  int children[51];  // ended by -1
  int actions[41];   // ended by 0
};
const ui_builtin_class* ui_builtin_class_rows();

/// Array attributes whose element counts follow attribute's.
struct ui_attr_dependency {
  int attribute;
  std::vector<int> partners;  // ascending
  std::vector<int> flags;     // parallel to partners
};

struct ui_class_record {
  const char* name = nullptr;  // not owned
  std::vector<int> appl_attrs;  // ascending, no duplicates
  std::vector<int> operations;  // ascending, no duplicates
  std::vector<ui_attr_dependency> dependencies;  // ascending by attribute
  std::vector<int> children;
  ui_class_part_a part_a{};
  ui_class_part_b part_b{};
  ui_instance_methods methods{};
  std::vector<int16_t> actions;
  DBHandle class_key = DB_HANDLE_ERROR;
  int id = -1;
  int category = 0;
  uint8_t trail_map[128];
};

/// The record of a registered class (or of the one being registered, whose
/// id equals the count), or null. Records move on registration: look them
/// up again after one.
ui_class_record* ui_class_record_at(int class_id);

/// The key under which class keys live (set by _ui_krn_set_class_parent).
DBHandle ui_class_parent();
/// Gives the newest class its keyclass entries, both "none yet".
void ui_class_add_keyclass_entry();
