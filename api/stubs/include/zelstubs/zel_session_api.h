// The session functions the start of a session calls, with their stubs:
// the client's version and files, the session's port, language, run mode,
// word size, display version and text encoding, and the resource path.
// Each returns the session's status, -2 for a null output (nothing sent),
// or, when the call cannot be carried, the code its description gives.
#pragma once

#include <cstdint>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr_print.h"

extern "C" {

/// The session's files into four wide buffers of 260 characters (each cut
/// to fit) and two ints; the status; -1 when the call fails.
int zeldev_pass_zeldevdat_info(char16_t* first_path, char16_t* second_path, char16_t* executable,
                               char16_t* text_root, int* first, int* second);
/// Tells the session this client's release; its answer, -1 when the call fails.
int zeldev_pass_version_info(int release);
/// The session's host (cut to host_size bytes with the terminator) and its
/// compatibility value; 1, or -1 when the call fails.
int get_zeld_port_info(char* host, int host_size, int* compatibility);
/// The session's language; -11 when the call fails.
int zel_get_language();
/// Stores the session's resource path (a stub row's entry, like the others
/// the session start asks for).
int ZelUIResourcepathStore(const char16_t* path);

// ---- Session control ------------------------------------------------------

/// The function the session's exit is reported to (callback 107), with the
/// status the session sends.
using zel_svr_exit_callback = void (*)(int status);

/// Ends the session: unregisters a server-exit callback (function 994 with
/// flag 0), sends function 3 and closes the connection entry. 0 in the
/// asynchronous mode; in the synchronous mode the comm layer is shut down
/// and the process ends with 0. -11 when function 3 cannot be carried.
int zel_term();
/// The registered server-exit callback, or null.
zel_svr_exit_callback zel_svr_exit_callback_get();
/// zel_notify_on_svr_exit: 0, or -1 when it answered anything but 0.
int zel_svr_exit_notify(zel_svr_exit_callback callback);
/// 1 when type index 0 is asynchronous and the value display mode answers
/// something other than -1; else 0.
int zel_async_session_alive();
/// ZEL_TK_GENERAL_ERROR without a call when type index 0 is not
/// asynchronous, and when the value display mode answers -1; else 0.
int zel_async_session_check();

/// An object's name or type (functions 48, 49) into buffer, at most 80
/// wide characters with the terminator; the session's int, 0 when the call
/// fails.
int zeldb_get_object_name(uint32_t object, char16_t* buffer);
int zeldb_get_object_type(uint32_t object, char16_t* buffer);
/// The handle of the object of this name and type text (function 50); 0
/// when the call fails.
uint32_t zeldb_get_object_ptr(const char16_t* name, const char16_t* type);
/// The value display mode (function 249); -1 when the call fails.
int zel_get_value_disp_mode();
/// A solid's identifier (function 447); -1 when the call fails.
int zel_solid_id_from_ptr(uint32_t solid);
/// The session's start-up mode (function 806); 0 when the call fails.
int zel_get_startup_mode();

/// A simplified representation's name and number.
struct zel_simprep_ref {
  char16_t name[32];
  int32_t id;
};
/// A model's simplified representation (function 808) into rep and info
/// (either may be null); the session's int, -1 when the call fails.
int zeldb_get_simplfd_rep_info(uint32_t model, zel_simprep_ref* rep, Zel_object_info* info);
/// Retrieves a simplified representation (function 811): *status (may be
/// null) gets the session's int; the handle, 0 when the call fails.
int zeldb_retrieve_simplfd_rep(const Zel_object_info* info, const zel_simprep_ref* rep, int* status);

/// Aborts the session's current action (function 1317): 0 whatever it
/// answers; -11 when the call fails.
int ZelvoAbort();
/// The session's run mode into *mode (function 1318); the session's status,
/// -11 when the call fails.
int ZelvoRunmode(int* mode);

/// A function the session runs back on this thread, with its data.
using zel_sync_function = void (*)(void* data);
/// Runs function(data) on this thread through the session (function 993):
/// at once with *status 0 when the connection is synchronous; else it is
/// pushed (at most 12 deep: -1) and the session calls exec_sync_function
/// back while the call is outstanding; *status is the call's comm status.
/// 0; -2 when the call failed, -3 when the session refused.
int zeldev_synchronized_exec(zel_sync_function function, void* data, int* status);
/// Pops the newest pushed function and runs it; tells standard error when
/// none is pushed.
void exec_sync_function();

}  // extern "C"

/// Registers callback for the session's exit (null unregisters): 0, or -1
/// when the call fails, which keeps the previous callback. Not a public
/// entry: the session's exit is asked through zel_svr_exit_notify.
int zel_notify_on_svr_exit(zel_svr_exit_callback callback);
