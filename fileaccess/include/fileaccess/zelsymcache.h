// The symbol name cache of the core stack traces and the search of one
// module's symbol table file.
//
// A symbol table file is text sorted by ascending address: each line
// begins with the address (relative to the module's base) in decimal, the
// symbol name begins at the line's eighth character and runs to the line
// feed; lines are shorter than 100 characters.
#pragma once

#include <cstdint>

#include "baselib/btkstring.h"
#include "fileaccess/zfa.h"

/// Buckets of the symbol cache.
constexpr uint32_t SYMBOL_CACHE_BUCKETS = 1021;

struct symbol_cache_entry {
  uintptr_t address;
  btkString name;
};

/// The bucket of an address: the stack traces' integer hash of its 32-bit
/// fold, modulo size.
uint32_t symbol_cache_hash(uintptr_t address, uint32_t size);
/// The cached entry of address, or null.
const symbol_cache_entry* symbol_cache_find(uintptr_t address);
/// Caches a copy of name under address: false when the address is there
/// already (the first name stays).
bool symbol_cache_insert(uintptr_t address, const char* name);
/// The number of cached entries.
int symbol_cache_count();

/// The buffer size symbol_file_search needs.
constexpr int SYMBOL_SEARCH_BUFFER = 201;
/// Binary search of an open symbol table file of file_size bytes for the
/// line of address, or else the last line below it: the symbol name, in
/// buffer (at least 201 bytes); null when there is none.
const char* symbol_file_search(Zfa* file, int file_size, uintptr_t address, char* buffer);
