// Client stubs whose bodies go beyond their rows: a command's icon, loaded
// here before the call, and a component's position, whose record holds room
// the stub leaves empty. Each has the parameters of its API function and
// returns the session's status, -2 for a refused argument and -11 when the
// call is not carried, unless its comment says otherwise.
#pragma once

#include <cstdint>

#include "zelmarshal/zel_xdr.h"

struct ZelAsmcomppath;

/// The icon file is loaded as a text file first (-1 when that fails, with no
/// call); the application's resource directory goes with it. A name longer
/// than 81 bytes is refused (-2) before anything is loaded.
int ZelCmdIconSet_clnt(uint32_t command, const char* icon);
/// The path pointer travels as given; item and matrix are required.
int ZelAsmcompPositionSet_clnt(const ZelAsmcomppath* path, const ZelModelitem* item, const double (*matrix)[4]);
