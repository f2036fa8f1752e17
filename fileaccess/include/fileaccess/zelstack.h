// The core services' own stack traces: capture the return addresses of the
// calling thread, print them with symbol names to a file object, or name
// the caller at a given depth.
//
// Symbols come from the debug-help library, which is the platform's stack
// capture and symbol lookup (plat/stack.h); a library named by
// DEBUG_HLP_DLL_PATH must load. With STACK_TRACE_SYMBOL_FILE_ENV
// set they come from symbol table files instead (fileaccess/zelsymcache.h),
// one per registered module under TMPDIR ("/tmp").
#pragma once

#include <cstdint>

#include "fileaccess/zfa.h"

/// Loads the library named by DEBUG_HLP_DLL_PATH, when it is set; the reason
/// of a failure goes to the error output. Whether tracing can work.
bool StackTrace_Init_sysdep();
/// StackTrace_Init_sysdep on the first call, its remembered answer later.
bool stack_trace_init();
/// Stores at most max - 1 return addresses of the calling thread (this
/// function's own frame first) into list and ends it with a null entry.
bool stack_trace_capture(void** list, int max);
/// One line per address of a null-ended list, each beginning with prefix;
/// a null output prints nothing.
void stack_trace_print(void* const* list, const char* prefix, Zfa* out);
/// The symbol name of address or, when it is null, of the entry at depth
/// (negative counts as 0; 0 is the capture's own frame) of a fresh capture;
/// *name receives a copy from the memory manager (null when there is none).
bool stack_trace_caller_name(void* address, int depth, char** name);

/// Registers a module for the symbol-file mode: [start, end), and its name
/// (null or empty for the main program's "Main" table; "a.out" marks the
/// main program, whose addresses are not taken relative). Modules are kept
/// in ascending address order. False when the table cannot grow.
bool stack_trace_add_symbol_module(uintptr_t start, uintptr_t end, const char* name);
