// Private memory by pages, and giving up the processor.
#pragma once

#include "plat/module.h"
#include "plat/types.h"

constexpr DWORD MEM_RESERVE = 0x2000;
constexpr DWORD MEM_RELEASE = 0x8000;

/// Reserves and commits fresh zeroed pages (MEM_RESERVE | MEM_COMMIT,
/// PAGE_READWRITE only) at an address of the system's choice, aligned to 64
/// KB. Null with ERROR_INVALID_PARAMETER for any other request (a given
/// address, other types or protections, a size of 0), ERROR_NOT_ENOUGH_MEMORY
/// when the system has none. No separate reserve/commit steps.
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect);
/// Releases a whole allocation of VirtualAlloc (size 0, MEM_RELEASE only).
/// FALSE with ERROR_INVALID_PARAMETER otherwise or for an address that
/// VirtualAlloc did not answer.
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type);
/// Gives the rest of the time slice to another ready thread; TRUE (the
/// system does not say whether one ran).
BOOL SwitchToThread();
