// Upcall tables: how a folder of the toolkit calls into a folder above it.
//
// The lower folder declares the table, one row per function it needs from
// above, each with the neutral answer it may rely on while no owner has
// installed the row. The row's owner, a folder above, installs its function
// when its layer is installed (uikernel/layers.h); tests install recording
// fakes. An install sets only the rows it is given, so that the owners of
// different rows of one table never undo each other; a withdrawal puts the
// neutral answer back into the rows it is given. ui/README.md lists the
// tables and who installs which rows.
//
// A table's rows are one list that every part expands from:
//   X(result, name, (parameters), (arguments), neutral function)
//
// In the header:
//   struct ui_x_upcalls { UI_X_UPCALL_LIST(UI_UPCALL_SLOT) };
//   UI_UPCALL_FUNCTIONS(ui_x_upcalls)
// and in the lower folder's source, after the neutral functions:
//   UI_UPCALL_DEFINE(ui_x_upcalls, UI_X_UPCALL_LIST)
#pragma once

/// One function pointer per row.
#define UI_UPCALL_SLOT(result, name, params, args, neutral) result(*name) params;

/// The functions every table has:
///   type_install (rows): puts the non-null rows in place; the table before,
///     which a caller can install again to restore it.
///   type_withdraw (rows): the neutral answer into the non-null rows.
///   type_current (): the table in place.
///   type_neutral (): every row's neutral answer.
#define UI_UPCALL_FUNCTIONS(type)                 \
  type type##_install(const type& rows);          \
  void type##_withdraw(const type& rows);         \
  const type& type##_current();                   \
  type type##_neutral();

#define UI_UPCALL_NEUTRAL_ROW(result, name, params, args, neutral) neutral,
#define UI_UPCALL_PUT_ROW(result, name, params, args, neutral) \
  if (rows.name != nullptr) ui_upcall_table_.name = rows.name;
#define UI_UPCALL_WITHDRAW_ROW(result, name, params, args, neutral) \
  if (rows.name != nullptr) ui_upcall_table_.name = neutral;

/// Defines the table in place (constant-initialized, so that a layer may
/// install its rows while the program starts) and the functions above; the
/// neutral functions must be declared before it. The table in place is
/// reached as type##_in_place within the source.
#define UI_UPCALL_DEFINE(type, LIST)                                          \
  namespace {                                                                 \
  constexpr type type##_neutral_rows = {LIST(UI_UPCALL_NEUTRAL_ROW)};         \
  type type##_in_place = type##_neutral_rows;                                 \
  }                                                                           \
  type type##_install(const type& rows) {                                     \
    type& ui_upcall_table_ = type##_in_place;                                 \
    const type before = ui_upcall_table_;                                     \
    LIST(UI_UPCALL_PUT_ROW)                                                   \
    return before;                                                            \
  }                                                                           \
  void type##_withdraw(const type& rows) {                                    \
    type& ui_upcall_table_ = type##_in_place;                                 \
    LIST(UI_UPCALL_WITHDRAW_ROW)                                              \
  }                                                                           \
  const type& type##_current() { return type##_in_place; }                    \
  type type##_neutral() { return type##_neutral_rows; }
