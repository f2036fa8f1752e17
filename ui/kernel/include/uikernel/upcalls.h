// Upcall tables: how a folder of the toolkit calls into a folder above it.
//
// The lower folder declares the table, one row per function it needs from
// above, each with its fallback: the function the row answers with while no
// owner has installed it. A fallback is of one of two kinds, named in the
// row:
//   UI_NEUTRAL(f): a stand-in for an absent owner (nothing drawn, 0, null,
//     no such thing); f is a ..._neutral_... function, or null where the row
//     is null while its owner is absent.
//   UI_DEFAULT(f): the lower folder's own answer, which stands in
//     production unless an owner replaces it; f is a ..._default_...
//     function or the lower folder's own function.
// The row's owner, a folder above, installs its function when its layer is
// installed (uikernel/layers.h); tests install recording fakes. An install
// sets only the rows it is given, so that the owners of different rows of
// one table never undo each other; a withdrawal puts the fallback back into
// the rows it is given. ui/README.md lists the tables and who installs which
// rows.
//
// A table's rows are one list that every part expands from:
//   X(result, name, (parameters), (arguments), UI_NEUTRAL(f) or UI_DEFAULT(f))
//
// In the header:
//   struct ui_x_upcalls { UI_X_UPCALL_LIST(UI_UPCALL_SLOT) };
//   UI_UPCALL_FUNCTIONS(ui_x_upcalls)
// and in the lower folder's source, after the fallback functions:
//   UI_UPCALL_DEFINE(ui_x_upcalls, UI_X_UPCALL_LIST)
#pragma once

/// The kinds of a row's fallback; either is the function itself.
#define UI_NEUTRAL(function) function
#define UI_DEFAULT(function) function

/// One function pointer per row.
#define UI_UPCALL_SLOT(result, name, params, args, fallback) result(*name) params;

/// The functions every table has:
///   type_install (rows): puts the non-null rows in place; the table before,
///     which a caller can install again to restore it.
///   type_withdraw (rows): the fallback into the non-null rows.
///   type_current (): the table in place.
///   type_fallback (): every row's fallback.
///   type_neutral (): the neutral rows' fallbacks, null in the rows whose
///     fallback is a default. A row answers neutrally while its function in
///     type_current () is the one in type_neutral (): a default row is
///     never null in place, and a row that is null while its owner is
///     absent is null in both.
#define UI_UPCALL_FUNCTIONS(type)                 \
  type type##_install(const type& rows);          \
  void type##_withdraw(const type& rows);         \
  const type& type##_current();                   \
  type type##_fallback();                         \
  type type##_neutral();

#define UI_UPCALL_FALLBACK_ROW(result, name, params, args, fallback) fallback,
// The kind's name joined to a prefix picks the neutral function or null.
#define UI_UPCALL_NEUTRAL_ROW(result, name, params, args, fallback) UI_UPCALL_NEUTRAL_OF_##fallback,
#define UI_UPCALL_NEUTRAL_OF_UI_NEUTRAL(function) function
#define UI_UPCALL_NEUTRAL_OF_UI_DEFAULT(function) nullptr
#define UI_UPCALL_PUT_ROW(result, name, params, args, fallback) \
  if (rows.name != nullptr) ui_upcall_table_.name = rows.name;
#define UI_UPCALL_WITHDRAW_ROW(result, name, params, args, fallback) \
  if (rows.name != nullptr) ui_upcall_table_.name = fallback;

/// Defines the table in place (constant-initialized, so that a layer may
/// install its rows while the program starts) and the functions above; the
/// fallback functions must be declared before it. The table in place is
/// reached as type##_in_place within the source.
#define UI_UPCALL_DEFINE(type, LIST)                                          \
  namespace {                                                                 \
  constexpr type type##_fallback_rows = {LIST(UI_UPCALL_FALLBACK_ROW)};       \
  constexpr type type##_neutral_rows = {LIST(UI_UPCALL_NEUTRAL_ROW)};         \
  type type##_in_place = type##_fallback_rows;                                \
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
  type type##_fallback() { return type##_fallback_rows; }                     \
  type type##_neutral() { return type##_neutral_rows; }
