// The launcher program's binding of the hand-off to the API library: the
// API's public functions become the launcher's production session table.
// Defined by the program (tools/qsv_api_binding.cpp), not by the launcher
// library, whose tests, fuzz target and benchmarks need no API client.
#pragma once

/// Binds the API's public functions (qsvConnectSession, ZelMdlLoad, ...,
/// qsvDisconnectSession) as the production table; true once bound.
bool qsvBindSessionApi();
