// Attribute lists and argument cursors.
//
// Applications, class operation code and the resource manager hand the
// kernel flat lists ended by id 0:
//   modification: id, value word        | id, count, address of the elements
//   inquiry:      id, address for value | id, address of count, address for array
//   free:         id, address of value  | id, count, address of the array
// A value word is the int itself for the integer kinds, the address of a
// double for Float, the text for Ascii and Wchar and the address of the
// word for Void: the database's data convention. In a modification list
// _Operation (245) is followed by an operation and its arguments, _Action
// (246) by action, function, data and data2.
//
// A cursor walks such a list, whether it came as variable arguments or as
// an array of pointer-sized words that the toolkit built itself. Integer
// kinds are read as int, everything else as a pointer; a few operation
// arguments are structs passed by value (points, rectangles, arcs,
// fractions) and doubles, read whole.
//
// Failures are reported through _ui_msg_error naming the function. Main
// thread only.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "uikernel/db.h"

struct ui_arg_point {
  int x, y;
};
struct ui_arg_rect {
  int x, y, width, height;
};
struct ui_arg_arc {
  int x, y, width, height, x1, y1, x2, y2;
};
struct ui_arg_fraction {
  int whole, numerator, denominator;
};

/// The position in an argument list. Copies walk on independently.
class ui_arg_cursor {
 public:
  /// Over variable arguments (a copy of args is taken).
  explicit ui_arg_cursor(va_list args);
  /// Over pointer-sized words; structs by value take one word per int.
  explicit ui_arg_cursor(const intptr_t* words);
  ui_arg_cursor(const ui_arg_cursor& other);
  ui_arg_cursor& operator=(const ui_arg_cursor&) = delete;
  ~ui_arg_cursor();

  int next_int();
  void* next_ptr();
  double next_double();
  ui_arg_point next_point();
  ui_arg_rect next_rect();
  ui_arg_arc next_arc();
  ui_arg_fraction next_fraction();

 private:
  va_list args_;
  const intptr_t* words_ = nullptr;
  bool variable_ = false;
};

// ---- Lists on one component ----------------------------------------------------------

/// Each entry through the modify core with the class's modify method;
/// _Operation runs the operation, _Action binds. 0, or -1 when an entry
/// failed (the result of the last _Operation or _Action entry stands in
/// for the entries before it).
int _ui_krn_vmodify(DBHandle component, ui_arg_cursor* args);
int _ui_krn_modify(DBHandle component, ...);
/// Each entry through the inquire core; copies the caller frees with
/// _ui_krn_vfree. 0, or -1 when any entry failed.
int _ui_krn_vinquire(DBHandle component, ui_arg_cursor* args);
int _ui_krn_inquire(DBHandle component, ...);
/// As _ui_krn_vinquire, and every text or array handed out is recorded in
/// the current inquiry-value frame.
int _ui_krn_vretrieve(DBHandle component, ui_arg_cursor* args);
int _ui_krn_retrieve(DBHandle component, ...);
/// Frees what an inquiry handed out; stops at the first failure. 0 or -1.
int _ui_krn_vfree(ui_arg_cursor* args);
int _ui_krn_free(int first_id, ...);
/// Validates and stores each entry without the class; 0, or -1 when any
/// entry failed.
int _ui_krn_res_vmodify(DBHandle component, ui_arg_cursor* args);
/// Reads the four words after an _Action id and binds the callback; 0 or -1.
int _ui_krn_set_action_entry(DBHandle component, ui_arg_cursor* args);

// ---- Readers for class operation code -------------------------------------------------

/// The next attribute id: 0 at the end, the id when the id check takes it,
/// else 0 with -1 stored in status (when given).
int _ui_krn_next_arg(const char* caller, DBHandle component, ui_arg_cursor* args, int* status);
/// Looks attribute up in a modification list: the element count of an array
/// (its address into out), 0 for a scalar (its value into out: the int, the
/// double, the pointer) or when absent (out untouched), -1 for a bad id.
int _ui_krn_inquire_arg_list(const ui_arg_cursor* args, int attribute, void* out);
/// Walks an inquiry list already carried out and records every text and
/// array it handed out; 0, or -1 on an unknown type.
int _ui_krn_scan_arg(ui_arg_cursor* args);

// ---- Inquiry-value frames --------------------------------------------------------------

/// Appends {value, count, id} to the current inquiry-value list.
void _ui_krn_record_inquired_value(int attribute, void* value, int count);
void _ui_krn_push_inquire_frame();
/// Frees every value of the current list, last first, and empties it.
void _ui_krn_clear_inquire_frame();
/// Clears the current list and drops the top frame when one is pushed.
void _ui_krn_pop_inquire_frame();
/// Records in the current list (for tests and the global operations).
int _ui_krn_inquire_frame_size();

// ---- Class defaults and sub-components --------------------------------------------------

/// The class key's value copied into out (when given): its element count,
/// 1 for a scalar; 0 for the built-in defaults of computed attributes; -1
/// when there is none.
int _ui_krn_inquire_class_default(int class_id, int attribute, void* out);
/// Replaces the class key's value (a whole array); 0 or -1.
int _ui_krn_modify_class_default(int class_id, int attribute, const void* data, int count);
/// Tells the sub-components that take attribute from their owner; 0 or the
/// first non-zero result.
int _ui_krn_inquire_sub_components(DBHandle component, int attribute, void* argument);
int _ui_krn_vinquire_sub_components(DBHandle sub_component, int attribute, void* argument);
int _ui_krn_modify_sub_components(DBHandle component, int attribute, const void* data, int count);
