// Small core utilities: growable byte buffers over the extensible arrays,
// bounded copies that always terminate, hypervisor identification, the
// storage engine's worker count and a one-call print of the current stack.
#pragma once

#include <cstdint>

#include "plat/types.h"

// ---- byte buffers (extensible arrays of element size 1) ---------------------

/// A new empty buffer with growth step 256, or null without memory.
uint8_t* byte_xar_new();
/// Appends n bytes from source, then (4 − n mod 4) mod 4 zero bytes, so runs
/// of such appends keep 4-byte alignment. 1, or 0 when the buffer cannot grow
/// (unchanged then) or an argument is null.
int byte_xar_append_padded(uint8_t** buffer, int n, const void* source);
/// Appends the 8 bytes of value in host order. 1 or 0 as above.
int byte_xar_append_double(uint8_t** buffer, double value);
/// Appends the 4 bytes of value in host order. 1 or 0 as above.
int byte_xar_append_int(uint8_t** buffer, int32_t value);
/// Frees the buffer and clears the pointer.
void byte_xar_free(uint8_t** buffer);
/// Sets the element count to 0, keeping the storage; a null array is left alone.
void xar_drop_all(void* array);

// ---- bounded copies ---------------------------------------------------------

/// strncpy of n bytes, then byte n − 1 set to 0 when n > 0. Gives destination.
char* safe_strncpy(char* destination, const char* source, int n);
/// The same on wide text: at most n characters, the rest zero-padded,
/// character n − 1 set to 0 when n > 0. Gives destination.
WCHAR* safe_wcsncpy(WCHAR* destination, const WCHAR* source, int n);
/// Copies source when it fits capacity characters with its terminator: 0.
/// Otherwise (or capacity 0) destination becomes empty (when capacity > 0)
/// and the answer is 1.
int wstr_copy_checked(const WCHAR* source, int capacity, WCHAR* destination);
/// A new copy of a wide text (memory manager); null for null.
WCHAR* wstr_dup_wrap(const WCHAR* source);

// ---- processor --------------------------------------------------------------

/// Bit 31 of ECX of CPUID leaf 1: 1 under a hypervisor.
int cpu_hypervisor_present();
/// The hypervisor's 12-character vendor text (EBX, ECX, EDX of CPUID leaf
/// 0x40000000), empty without one; one process-wide buffer, rewritten on
/// every call.
const char* cpu_hypervisor_vendor();

/// 1 in the memory manager's special mode, else the processor cores, at most 8.
int storage_worker_count();

// ---- stack ------------------------------------------------------------------

/// Prints up to n (at most 256) return addresses of the calling thread, one
/// line each, without prefix, on the standard error stream.
void stack_trace_print_current(int n);
