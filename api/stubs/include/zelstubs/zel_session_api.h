// The session functions the start of a session calls, with their stubs:
// the client's version and files, the session's port, language, run mode,
// word size, display version and text encoding, and the resource path.
// Each returns the session's status, -2 for a null output (nothing sent),
// or, when the call cannot be carried, the code its description gives.
#pragma once

#include "zelapi/zel_launcher_api.h"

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
/// Stores the session's resource path (the others the session start asks
/// for are generated: zel_launcher_api.h).
int ZelUIResourcepathStore(const char16_t* path);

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
