// The launcher program's binding of the hand-off to the API library. The
// API's functions, the connection runtime and ONC RPC live in a module of
// their own beside the program (zelvo_session.so), loaded only when a
// hand-off needs a running session: a start that hands nothing off pays
// nothing for them. The module shares the program's run time (one memory
// manager, one set of core services): it takes those symbols from the
// program, which exports exactly the ones the module uses. Neither the
// launcher library, nor its tests, fuzz target and benchmarks link the API.
#pragma once

#include "launcher/qsvprelaunch.h"

/// The module's file name, looked for beside the program.
inline constexpr char kQsvSessionModule[] = "zelvo_session.so";
/// The module's one export: qsvSessionModuleApi.
inline constexpr char kQsvSessionModuleEntry[] = "qsvSessionModuleApi";

/// In the module: the API's public functions (qsvConnectSession,
/// ZelMdlLoad, ..., qsvDisconnectSession) as a complete session table.
extern "C" const qsvSessionApi* qsvSessionModuleApi();

/// In the program: loads the module beside the program and binds its table
/// as the production table; true once bound. A module that cannot be
/// loaded, or has no complete table, is logged with the reason: false.
bool qsvLoadSessionModule();
