// The class records a container or value class registers when its methods
// are asked for. Main thread only.
#pragma once

#include <initializer_list>
#include <span>

#include "uikernel/db.h"
#include "uikernel/genclass.h"
#include "uikernel/user_class.h"

namespace ctnr {

struct class_tables {
  /// The caller named in failure messages.
  const char* fn;
  int class_id;
  const ui_class_attr_name* private_names;
  const ui_attr_default* defaults;
  std::span<const int> appl_attrs;
  std::span<const int> operations;
  /// Actions whose trail lines carry the attributes of carried.
  std::initializer_list<int> carrying;
  std::span<const int> carried;
  /// Added to the class's trail actions (empty: the caller sets its own).
  std::span<const int> trail_actions;
};

/// Registers the private attribute names, the class record and application
/// attributes, the operations and the trail lines of t; 0, or -1 (after
/// reporting under fn where the class record failed).
int add_class_records(DBHandle class_key, const class_tables& t);

}  // namespace ctnr
