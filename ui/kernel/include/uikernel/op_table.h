// A component class's operations as one table, in the shape of the upcall
// tables: the class writes its operations once as X-macro rows,
//   #define UI_LIST_OPERATIONS(X) X(UI_insert_item_Op, list_insert_item) ...
// one function per operation, and that list both registers the operations
// the class lists as its own (UI_get_operations_Op answers them) and
// dispatches them; a second list holds the operations the class answers
// without listing them (obsolete ids, the ids other parts of the toolkit
// call). The kernel runs an operation through the table and hands one
// without a row to the superclass's do_operation, as GTK's class
// structures fall back on their parent's. Toolkit thread only.
#pragma once

#include <cstddef>

#include "uikernel/arglist.h"
#include "uikernel/db.h"

/// What a row runs: the component, the operation (for functions that serve
/// several) and its arguments; the do_operation result.
using ui_op_function = int (*)(DBHandle component, int operation, ui_arg_cursor* args);

struct ui_op_row {
  int operation;
  ui_op_function run;
};

#define UI_OP_TABLE_ROW(operation, function) ui_op_row{operation, function},
#define UI_OP_TABLE_ID(operation, function) operation,

/// Defines name##_rows (every row, the listed ones first) and
/// name##_listed (the ids the class registers) from the two lists.
#define UI_OP_TABLE_DEFINE(name, LISTED, UNLISTED)                         \
  const ui_op_row name##_rows[] = {LISTED(UI_OP_TABLE_ROW) UNLISTED(UI_OP_TABLE_ROW)}; \
  const int name##_listed[] = {LISTED(UI_OP_TABLE_ID)};

/// Runs operation through the rows: its row's function, else the fallback
/// (the superclass's do_operation the class saved at registration), else
/// -1.
int _ui_krn_op_table_run(const ui_op_row* rows, size_t count, ui_op_function fallback, DBHandle component,
                         int operation, ui_arg_cursor* args);

/// The row of operation, or null: for a class that does more around the
/// row's function than the table's run does.
const ui_op_row* _ui_krn_op_table_row(const ui_op_row* rows, size_t count, int operation);

template <size_t N>
const ui_op_row* _ui_krn_op_table_row(const ui_op_row (&rows)[N], int operation) {
  return _ui_krn_op_table_row(rows, N, operation);
}

template <size_t N>
int _ui_krn_op_table_run(const ui_op_row (&rows)[N], ui_op_function fallback, DBHandle component, int operation,
                         ui_arg_cursor* args) {
  return _ui_krn_op_table_run(rows, N, fallback, component, operation, args);
}
