// The per-function marshalling dispatch: the argument and result tables
// indexed by API function number (0 to 7617), the API name table, the two
// dispatchers the call envelope runs and the trace they print when the debug
// mask asks for it.
//
// Debug mask bits: 1 traces API calls and reports failed records, 2 adds the
// records' data, 4 and 8 do the same for callbacks (the callback side keeps
// its own copy, callback_debug_mask).
#pragma once

#include "zelmarshal/zel_xdr.h"

/// A field printer of the trace: (record, field name).
using zel_print_proc = void (*)(const void* record, const char* field);

/// One row: the record's routine, its printer and the printed field name;
/// all three null for a function without a record in that direction.
struct xdr_table_row {
  zel_xdr_proc routine;
  zel_print_proc print;
  const char* field;
};

constexpr int ZEL_API_FUNCTION_COUNT = 7618;

/// A set of tables the dispatchers run: rows and names 0 to count - 1.
struct zel_api_tables {
  const xdr_table_row* arguments;
  const xdr_table_row* results;
  const char* const* names;
  int count;
};

/// The API's own tables.
const zel_api_tables& zel_api_marshal_tables();
/// The name of API function n (null for a number without one, or outside the table).
const char* zel_api_function_name(int n);

extern int marshal_debug_mask;
extern int callback_debug_mask;

/// Reads ZELDEV_VRQ_DEBUG, or ZELTK_VRQ_DEBUG when that is unset, as a
/// number into both masks; unset, empty or not a number leaves them.
void read_debug_mask();

/// Rows for the functions the API tables leave empty: the generated records
/// hand theirs over before their first call. The lookup answers the row of
/// function n (result != 0: the result side) or null.
using zel_row_lookup = const xdr_table_row* (*)(int n, int result);
void zel_api_set_row_lookup(zel_row_lookup lookup);

/// Whether the peer of the current call is a registered server, and that
/// server's state word: the connection runtime, which keeps both, answers
/// (1 with *state, else 0). Until one is set no peer counts as a server.
using zel_server_state_lookup = int (*)(int* state);
void zel_api_set_server_state_lookup(zel_server_state_lookup lookup);

/// Called by the dispatchers: before an argument record is decoded from a
/// registered server, with its state word, and after a result record is
/// encoded. This side keeps nothing about either: 0.
int zel_args_decode_hook(int server_state);
int zel_result_encode_hook();

/// Marshals the argument (result) record of function n in the stream's
/// direction; 1, or 0 after the failure report. A number outside the table
/// fails without touching the stream.
int api_args_dispatch(XDR* xdrs, void* record, int n);
int api_result_dispatch(XDR* xdrs, void* record, int n);
/// Whether the API tables (or the rows handed over) hold a routine for
/// function n's argument record (result 0) or result record (result 1).
/// A row without one marshals nothing and still succeeds.
bool api_row_present(int n, int result);
/// The same over other tables.
int api_args_dispatch_in(const zel_api_tables& tables, XDR* xdrs, void* record, int n);
int api_result_dispatch_in(const zel_api_tables& tables, XDR* xdrs, void* record, int n);

/// "%s : [%s] (%s) Failed\n" (side, name, Sending/Receiving/Freeing) when n has a name.
void print_api_xdr_failure(int direction, int n, const char* side);
/// A trace block when direction equals phase and n has a name.
void trace_api_args(int direction, int phase, int n, const void* record, const char* side,
                    const char* action);
void trace_api_result(int direction, int phase, int n, const void* record, const char* side,
                      const char* action);
