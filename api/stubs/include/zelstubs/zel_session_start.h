// The session start and end that the CAD application calls back into this
// client (callbacks 2 and 3), the session state they keep, the client's text
// paths and the application's own initialisation and termination functions.
#pragma once

#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_envelopes.h"
#include "zelmarshal/zel_callback_records.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_dispatch.h"

/// Callback 2: the session start (request: a decoded client_to_server_in16
/// whose record is a user_initialize_args). Answers its own descriptor,
/// valid until the next call.
client_to_server_out16* user_initialize(client_to_server_in16* request);
/// Callback 3: shuts the comm layer down and ends the process with 0.
[[noreturn]] void user_terminate(client_to_server_in16* request);
/// The status of the last user_initialize (0 before the first).
int user_initialize_status();
/// Forgets the last status (0 again), before a new start or connection.
void clear_user_initialize_status();
/// The version text the last user_initialize received (null before); valid
/// until the next session start.
const char* user_initialize_version();

/// The application's initialisation (from user_initialize, as its last
/// step) and termination; both answer 0.
int app_user_initialize(int count, char** arguments, const char* version, const char* build,
                        char16_t* text);
int app_user_terminate();

/// Word-size relation to the peer: 1 smaller than 32 bits, 2 equal, 3
/// larger; 0 before the session start.
void set_peer_word_size_relation(int relation);
int peer_word_size_relation();
int peer_word_size_is_smaller();

/// Asks the peer whether it encodes text in Unicode; a successful "no"
/// switches this process to legacy text. The call's status.
int sync_unicode_mode();
/// Takes the peer's run mode for this process: 0, or -1 when it cannot.
int sync_run_mode();
/// 1 when the run mode taken from the peer is not 0.
int peer_run_mode_set();

/// The ready flag raised by the session start.
void set_frnpgm_ready(int flag);
int get_frnpgm_ready();

/// Keeps the executable path and text root; unless language is -2 derives
/// the text, menus and resource directories from the root
/// ("<root>/text/<language>" when it exists, else with language 6, else
/// "<root>/text") and stores the resource directory with the peer. 1, 0 when
/// the peer refused it, or -15 (no directories derived) when a path or a
/// directory would not fit in 260 characters.
int set_frnpgm_text_paths(const char16_t* exe_path, const char16_t* text_root, int language);
const char16_t* get_frnpgm_text_dir();
const char16_t* get_frnpgm_menus_dir();
const char16_t* get_frnpgm_resource_dir();
const char16_t* get_frnpgm_text_root();
const char16_t* get_frnpgm_exe_path();

/// Records the callback port of a last caller of comm version 0 (peer type
/// 5, compatibility pair (1, port)). 1, or 0 without a last caller or when a
/// step fails.
int app_set_compat_info(int port);

// ---- Callback service ----------------------------------------------------------

constexpr int ZEL_CALLBACK_SERVICE_ROWS = 303;
// Every callback record fits (callback_service.cpp checks it): the records
// holding several optional records behind their pointers need more than
// the 1832 bytes of the session's own layout.
constexpr int ZEL_CALLBACK_ARGS_SIZE = 2304;
constexpr int ZEL_CALLBACK_RESULT_SIZE = 1096;

/// The service table of the callbacks (ZEL_CALLBACK_SERVICE_ROWS rows; a
/// null routine serves nothing).
const product_service_row* callback_service_rows();
/// The plot-driver data word that the plot driver's drawing callbacks pass
/// first to the application's functions (set for the duration of a plot).
void set_plot_driver_data(void* word);
void* plot_driver_data();
/// The callbacks' record tables and names (304 rows).
const zel_api_tables& callback_marshal_tables();
/// Marshal the argument (result) record of callback n in the stream's
/// direction; an empty row succeeds without touching the stream. 1, or 0
/// when a field fails (with bit 4 of callback_debug_mask a line names the
/// failing side).
int callback_args_dispatch(XDR* xdrs, void* record, int n);
int callback_result_dispatch(XDR* xdrs, void* record, int n);
