// Narrow-string helpers the C library lacks or names differently.
#pragma once

#include <cstddef>

/// Copies text and terminator; returns the address of the copied terminator.
char* btk_stpcpy(char* dst, const char* src);
/// Copies at most n bytes, stopping after a terminator, zero-filling the
/// rest; returns the first terminator written, or dst + n.
char* btk_stpncpy(char* dst, const char* src, std::size_t n);
/// A copy from the memory manager; null for null text or no memory.
char* btk_strdup(const char* text);
/// Splits a native path into drive (always empty here), directory, name and
/// extension, into outputs of 3, 256, 256 and 256 bytes (null outputs are
/// skipped). Returns 0, or EINVAL/ERANGE with every given output emptied.
int btk_splitpath(const char* path, char* drive, char* dir, char* name, char* ext);
