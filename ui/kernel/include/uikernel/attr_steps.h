// What a class does for one attribute as a table, in the shape of its
// operation table (uikernel/op_table.h): its modify, inquire or validate
// writes a step per attribute as X-macro rows,
//   #define UI_TABLE_CHECKS(X) X(UI_rows_Attr, table_check_rows) ...
// one function per attribute or group of attributes, and finds the row of
// an id in place of a switch over attribute ids. An id stands in one row
// only, which the table's definition asserts.
#pragma once

#include <cstddef>

/// One attribute's step; Step is the function type the class's method
/// calls its steps with.
template <typename Step>
struct ui_attr_step_row {
  int attribute;
  Step run;
};

#define UI_ATTR_STEP_ROW(attribute, function) {attribute, function},

/// Defines name, the rows of the X-macro list ROWS, steps of type Step.
#define UI_ATTR_STEPS_DEFINE(name, Step, ROWS)                        \
  constexpr ui_attr_step_row<Step> name[] = {ROWS(UI_ATTR_STEP_ROW)};     \
  static_assert(_ui_attr_steps_unique(name), #name " lists an attribute twice")

template <typename Step, size_t N>
constexpr bool _ui_attr_steps_unique(const ui_attr_step_row<Step> (&rows)[N]) {
  for (size_t i = 0; i < N; ++i)
    for (size_t j = i + 1; j < N; ++j)
      if (rows[i].attribute == rows[j].attribute) return false;
  return true;
}

/// The step of attribute, or null when the table has no row for it.
template <typename Step, size_t N>
constexpr Step _ui_attr_step_of(const ui_attr_step_row<Step> (&rows)[N], int attribute) {
  for (const ui_attr_step_row<Step>& row : rows)
    if (row.attribute == attribute) return row.run;
  return nullptr;
}
