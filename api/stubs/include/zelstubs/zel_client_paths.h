// The client program's own paths, answered without a call: what the CAD
// application gave at the start of the API session (empty before one).
#pragma once

/// Copies the executable path of this client program into a buffer of 260
/// wide characters and returns 0; -2 for a null buffer.
int ZelClientExecpathGet_clnt(char16_t* path);
extern "C" int ZelClientExecpathGet(char16_t* path);
/// The same for the client program's text directory.
int ZelClientTextrootGet_clnt(char16_t* path);
extern "C" int ZelClientTextrootGet(char16_t* path);
