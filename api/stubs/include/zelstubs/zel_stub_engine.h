// The table-driven client stubs of the older API areas: one interpreter runs
// a compact descriptor per stub row (written by api/tools/stubtable.py from
// api/idl/stubs-*.idl). A stub's parameters reach it as the addresses of the
// parameter values, in parameter order.
#pragma once

#include <cstdint>

/// Row flags.
constexpr uint16_t ZEL_STUB_BLOCK = 1;  // bracketed by the blocking state
constexpr uint16_t ZEL_STUB_IF_OK = 2;  // outputs written only for status 0
constexpr uint16_t ZEL_STUB_PROC = 4;   // no result record, no status
constexpr uint16_t ZEL_STUB_HAND = 8;   // a kind the engine does not run
constexpr uint16_t ZEL_STUB_REL = 16;   // the call's registrations released after it
constexpr uint16_t ZEL_STUB_NULL0 = 32; // a null fn* travels as 0, not -1
constexpr uint16_t ZEL_STUB_CLEAR = 64; // the words sent by address set to 0 after status 0
// The result record is the stub's own from one call to the next: the next
// call releases what its reply allocated, and its outputs point into it.
constexpr uint16_t ZEL_STUB_KEPT = 128;
// Answers whether the call was carried (1) or not (0): a row without a
// result record whose caller learns only that.
constexpr uint16_t ZEL_STUB_CARRIED = 256;

/// Bytes of the engine's argument and result frames: every generated record
/// of a row it runs fits them.
constexpr unsigned ZEL_STUB_ARGUMENT_FRAME = 2384;
constexpr unsigned ZEL_STUB_RESULT_FRAME = 4096;

/// One stub row.
struct zel_stub_desc {
  int number;
  const char* name;
  const char* args;     // "<dir><kind><form><size>" per parameter, blank-separated
  const char* checks;   // N<p>:<code>, A<p>:<code> (an array by address, or none in it),
                        // E<p>:<code>, L<p>:<k>:<code>, G<p>:<k>:<code>, T<p>:<code> (the
                        // array held by address has bytes past its last element),
                        // B<p>:<q>[&<r>...]:<code> (all the parameters named null)
  const char* outputs;  // parameter positions in result field order, comma-separated
  int fail;             // returned when the call is not carried
  int status;           // byte offset of the status word in the result record
  int zero;             // byte offset of an argument word sent as 0, or -1
  uint16_t flags;
  const char* order;    // parameter positions in argument record order, or ""
  int msgfile;          // the parameter naming a message file registered first, or 0
  // 1: the array of parameter 1 freed after a carried call, the session's
  // status returned; 2: likewise, but -1 when the free fails; 0: none
  int free_array;
  // the handle parameter set as the plot-driver context before the call
  // (cleared after a carried one; a failed call leaves it set), or 0
  int plot;
};

/// The row of function number, or null.
const zel_stub_desc* zel_stub_find(int number);
/// The rows, by number.
const zel_stub_desc* zel_stub_rows(int* count);
/// Runs one row; params[i] is the address of parameter i+1's value.
int zel_stub_run(const zel_stub_desc& row, void* const* params);
/// Runs the row of function number: -9 (ZEL_TK_NOT_IMPLEMENTED) without one.
int zel_stub_call(int number, void* const* params);
