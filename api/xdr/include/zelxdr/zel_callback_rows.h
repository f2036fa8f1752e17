// The callbacks' rows, generated from the callback table: each callback's
// argument and result records and the service that hands the application's
// function the values it takes. The service itself runs in api/stubs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zelmarshal/zel_xdr.h"

/// Where a missing function of the counted table leaves the reply: -11 in
/// the result field, 0 there, no call and no result record, or the field
/// as the previous reply left it.
enum zel_cb_missing : uint8_t {
  ZEL_CB_MISSING_ERROR,
  ZEL_CB_MISSING_ZERO,
  ZEL_CB_MISSING_SKIP,
  ZEL_CB_MISSING_KEEP,
};

/// What goes to the result field: nothing (no result record), the
/// function's int, or 0 whatever it answers.
enum zel_cb_store : uint8_t {
  ZEL_CB_STORE_NONE,
  ZEL_CB_STORE_RESULT,
  ZEL_CB_STORE_ZERO,
};

/// Where a value the function receives comes from (offset: of the member in
/// the argument or result record, or the data word's number).
enum zel_cb_source : uint8_t {
  ZEL_CB_ARG_WORD,     // a 32-bit field by value
  ZEL_CB_ARG_DOUBLE,   // a double field by value
  ZEL_CB_ARG_POINTER,  // a pointer field (a string, an array, a reference) by value
  ZEL_CB_ARG_AT,       // the field's address in the decoded record
  ZEL_CB_RESULT_AT,    // the result field's address, an output
  ZEL_CB_DATA,         // a data word of the registry entry (0: user data, 1 to 5 more)
  ZEL_CB_PLOT,         // the plot-driver data word
  ZEL_CB_ZERO,         // the constant 0
};

struct zel_cb_value {
  zel_cb_source source;
  size_t offset;
};

/// One value as the function receives it.
union zel_cb_arg {
  int32_t i;
  double d;
  void* p;
};

/// Calls fn with the values in the shape of its row; the function's int (0
/// for a function without a result).
using zel_cb_invoke = int (*)(void (*fn)(), const zel_cb_arg* values);

/// A callback: name, argument and result record routines with their sizes
/// (null routine: no record; zel_cb_left_out: a record not built, which
/// fails), the registry table ('P' persistent, 'C' counted, 0 for a service
/// written by hand or none), the missing-function rule, what the reply
/// holds and the offset of its field, the values and the caller.
struct zel_cb_row {
  const char* name;
  zel_xdr_proc args;
  unsigned args_size;
  zel_xdr_proc result;
  unsigned result_size;
  char table;
  zel_cb_missing missing;
  zel_cb_store store;
  size_t store_offset;
  int value_count;
  const zel_cb_value* values;
  zel_cb_invoke invoke;
};

/// Rows 0 to zel_cb_row_count - 1, by callback number.
extern const zel_cb_row zel_cb_rows[];
extern const int zel_cb_row_count;

/// The routine of a record that is not built: always fails, so that a
/// callback whose record cannot be read is refused rather than misread.
int zel_cb_left_out(XDR* xdrs, void* record);
