// One call of a stub through the connection runtime, kept apart so that the
// engine and the hand-written stubs carry their calls the same way.
#pragma once

/// Sends function's argument record and decodes its reply into result,
/// asynchronously when the current server is asynchronous. True when the
/// call was carried.
bool zel_stub_carry(int function, void* arguments, void* result);
