// The process's atom table: names kept once each, without case, under a
// 16-bit number (string atoms 0xC000 to 0xFFFF with a use count; "#n" and
// MAKEINTATOM(n) for n below 0xC000 are integer atoms that need no table).
#pragma once

#include "plat/window.h"

/// The atom of the name, its use count raised; 0 with
/// ERROR_INVALID_PARAMETER for an empty name, a name over 255 characters or
/// an integer atom of 0 or 0xC000 and above.
ATOM AddAtomW(LPCWSTR name);
/// The atom of a name in the table, 0 with ERROR_FILE_NOT_FOUND.
ATOM FindAtomW(LPCWSTR name);
/// Lowers the use count and removes the name at zero; answers 0 on success,
/// the atom with ERROR_INVALID_HANDLE when it is not in the table.
ATOM DeleteAtom(ATOM atom);
/// Copies the name ("#n" for an integer atom), cut to size - 1 characters
/// and ended; the number of characters copied, 0 with an error.
UINT GetAtomNameW(ATOM atom, LPWSTR buffer, int size);
