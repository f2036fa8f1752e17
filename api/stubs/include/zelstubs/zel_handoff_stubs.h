// Written by hand in the form the API generator emits: the client stubs of
// the session functions. Each checks its parameters, fills the argument
// record of its function, calls the session with connection type index 0 and
// copies the outputs from the result record; it returns the session's status,
// -2 for a rejected parameter (nothing sent) or -11 when the call failed
// (no output written).
#pragma once

#include <cstdint>

// The session functions' stubs (their entries: zel_session_api.h).
int zeldev_pass_zeldevdat_info_clnt(char16_t* a, char16_t* b, char16_t* c, char16_t* d, int* e, int* f);
int zeldev_pass_version_info_clnt(int release);
int get_zeld_port_info_clnt(char* host, int host_size, int* compatibility);
int zel_get_language_clnt();
/// Answers the client's own Unicode mode without a call while no connection
/// is set up or while it is asynchronous.
int ZelToolkitUnicodeencodingIsEnabled_clnt(int* enabled);
