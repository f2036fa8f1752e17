// What the loop, the message processing and the hover tracking share.
#pragma once

#include "plat/window.h"

/// The processing of one message after it was taken (fix-ups to Arm and
/// Disarm); dispatches it, or passes it to proc when one is given.
void uint_process_message(MSG* m, WNDPROC proc, LRESULT* result);
/// With a host loop attached: runs it with the queue-drain word at 1 and
/// gives 1; without one 0.
int uint_run_host_loop();
/// The held-back message's routing: the virtual child it goes to now.
void* uint_routed_child(MSG* m);
