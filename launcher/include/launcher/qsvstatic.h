// The program's static start: what the launcher and the libraries it
// carries set up before the entry function runs, in one fixed order.
#pragma once

/// Runs the start once per process, before qsvWinMain. Every part that has
/// a stop registers it with atexit as it starts, so the stops run in the
/// reverse order when the process ends normally.
void qsvStaticStart();
