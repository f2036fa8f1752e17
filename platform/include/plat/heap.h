// Private heaps: HeapCreate and friends over a block source (plat/blocks.h).
//
// A heap is a small record that names itself and its source; its blocks are
// the source's blocks, so HeapSize answers the source's usable size (which
// may exceed the size asked for) and every heap is thread-safe whatever its
// flags say.
#pragma once

#include "plat/blocks.h"
#include "plat/types.h"

constexpr DWORD HEAP_NO_SERIALIZE = 0x00000001;
constexpr DWORD HEAP_GENERATE_EXCEPTIONS = 0x00000004;
constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;
constexpr DWORD HEAP_REALLOC_IN_PLACE_ONLY = 0x00000010;

enum HEAP_INFORMATION_CLASS {
  HeapCompatibilityInformation = 0,
  HeapEnableTerminationOnCorruption = 1,
};

/// A new growable heap; null with the last error set on failure. Only
/// HEAP_NO_SERIALIZE is accepted among the options (and changes nothing); a
/// non-zero maximum size (a fixed-size heap) is refused with
/// ERROR_NOT_SUPPORTED. The initial size is a hint and ignored.
HANDLE HeapCreate(DWORD options, SIZE_T initial_size, SIZE_T maximum_size);
namespace plat {
/// HeapCreate's work with the block source named: HeapCreate takes the
/// default one (mimalloc; the C library's malloc in sanitizer builds).
HANDLE heap_create_on(BlockSource source, DWORD options, SIZE_T maximum_size);
}  // namespace plat

/// Releases the heap record. Does not release blocks still allocated from it:
/// free them first. FALSE with ERROR_INVALID_HANDLE for a handle that is not
/// a heap; using a destroyed handle afterwards is undefined, as on Windows.
BOOL HeapDestroy(HANDLE heap);
/// A block of at least bytes; with HEAP_ZERO_MEMORY all usable bytes are zero.
/// Null on failure or for a handle that is not a live heap (no last error, as
/// on Windows). Never raises: HEAP_GENERATE_EXCEPTIONS is not honoured.
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
/// Resizes a block; with HEAP_ZERO_MEMORY the bytes beyond the old usable size
/// are zero; with HEAP_REALLOC_IN_PLACE_ONLY it succeeds only when the new size
/// fits the block's usable size. Null on failure (the block stays valid) or
/// for a null block.
LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes);
/// Frees a block (null is accepted). FALSE with ERROR_INVALID_HANDLE for a
/// handle that is not a live heap. Cannot tell a block of another heap.
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);
/// Usable size of a block, which may exceed the size asked for; (SIZE_T)-1
/// for a null block or a handle that is not a live heap.
SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID block);
/// HeapCompatibilityInformation with the ULONG 2 (low-fragmentation heap) or
/// 0 succeeds and changes nothing: both sources keep per-thread caches.
/// Every other class or value gives FALSE with ERROR_INVALID_PARAMETER.
BOOL HeapSetInformation(HANDLE heap, HEAP_INFORMATION_CLASS info_class, PVOID info,
                        SIZE_T info_length);
