// Forked children of this test program (signals, locks) end through exit
// handlers; the leak check there would scan a copy of the parent's heap for
// nothing new (the parent's own run is checked), at a third of a second of
// CPU each.
#include "plat/process.h"

namespace {
const DWORD g_test_process = GetCurrentProcessId();
}

extern "C" int __lsan_is_turned_off() { return GetCurrentProcessId() != g_test_process ? 1 : 0; }
