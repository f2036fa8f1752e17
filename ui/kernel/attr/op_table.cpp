// Operations run through a class's operation table (uikernel/op_table.h).
#include "uikernel/op_table.h"

const ui_op_row* _ui_krn_op_table_row(const ui_op_row* rows, size_t count, int operation) {
  for (size_t i = 0; i < count; ++i) {
    if (rows[i].operation == operation) return &rows[i];
  }
  return nullptr;
}

int _ui_krn_op_table_run(const ui_op_row* rows, size_t count, ui_op_function fallback, DBHandle component,
                         int operation, ui_arg_cursor* args) {
  if (const ui_op_row* row = _ui_krn_op_table_row(rows, count, operation)) return row->run(component, operation, args);
  return fallback != nullptr ? fallback(component, operation, args) : -1;
}
