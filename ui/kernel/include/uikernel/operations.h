// Component operations: the id check, the walk over lists of operations,
// the dispatch to the class's do_operation and the operation trace.
//
// Ids 2001 to 2387 are accepted; the catalogue describes 345 of them with
// their argument codes (the trace prints calls by it), the others are
// private operations of single classes. Main thread only.
#pragma once

#include "uikernel/arglist.h"
#include "uikernel/db.h"

/// One catalogue row: the id, the name inside "UI_%s_Op" and the argument
/// codes in order, ended by the first 0.
struct ui_op_def {
  int id;
  const char* name;
  int codes[16];
};
/// Rows of the catalogue.
constexpr int UI_OP_CATALOGUE_ROWS = 345;
/// The catalogue, ascending by id.
const ui_op_def* _ui_krn_op_catalogue();
/// The row of id (binary search), or null.
const ui_op_def* _ui_krn_op_find(int id);

/// 1 for 2000 < id < 2388, else 0 after the message and the crash report.
int _ui_krn_op_valid(const char* caller, DBHandle component, int operation);
/// The next operation id of a list: 0 at the end, the id when valid, else 0
/// with -1 stored in status (when given).
int _ui_krn_next_op(const char* caller, DBHandle component, ui_arg_cursor* args, int* status);
/// Traces one call (args is the caller's own copy); 1 when the call must be
/// traced again after it succeeded (phase 0 of an operation with out
/// arguments), else 0.
int _ui_krn_op_trace(DBHandle component, int phase, int operation, ui_arg_cursor* args);
/// The component-operation path: check, trace, the class's method; 0 or -1.
int _ui_krn_do_voperation(DBHandle component, int operation, ui_arg_cursor* args);
int _ui_krn_do_operation(DBHandle component, int operation, ...);
