// The directory cache: open directory listings kept by location string, so
// that a later open of the same directory borrows the kept listing instead
// of asking the location again. Directories are cached when they are on
// the explicit list or while auto-caching is on; the location says whether
// a kept listing is still valid. A kept listing is lent to one reader at a
// time; a second reader of the same directory lists it on its own.
#pragma once

#include "fileaccess/zfa.h"

/// Entry states.
constexpr int ZFA_CACHE_VALID = 0;
constexpr int ZFA_CACHE_FREE = 10;
constexpr int ZFA_CACHE_INVALID = 11;
constexpr int ZFA_CACHE_EXPIRED = 12;

/// Puts a directory (made absolute) on the explicit list; 1.
int zfa_dir_cache_list_add(const char* path);
/// Switches auto-caching; the previous value. Clients of event 3 of
/// "ctzfa" (zfa_autocache_fn) hear of it.
int zfa_set_autocache(int on);
using zfa_autocache_fn = void (*)(int on, int previous, void* user_data);
/// Offers an open directory's listing to the cache (done by the directory
/// open).
void zfa_add_dir_to_cache(const char* path, Zfa* dir, int open_status);
/// 1 when the cache answered (with or without *out), 0 for a miss. With
/// give_back set, the hit is the entry a borrowed listing returns to.
int zfa_dir_from_cache(const char* path, Zfa** out, int* slot, int give_back, Zfa* requester, int mode);
/// Drops the entry of a location string.
void zfa_dir_cache_invalidate(const char* path);
/// Drops the entry of a name (a relative one is taken from the current
/// directory; an empty one or "./" is the current directory).
void zfa_dir_cache_invalidate_name(const char* name);
/// Drops the entry of the directory that a path names or holds.
void zfa_dir_cache_invalidate_path(const char* path);
/// Drops the entry of a file's directory, or of a directory's parent (and,
/// with self, of the directory itself).
void zfa_dir_cache_invalidate_obj(Zfa* z, int self);
/// The write-access word of a cached directory (-1 not probed, 0 no, 1
/// yes): 1 with it in *word, 0 when the directory is not cached.
int zfa_dir_cache_write_word(const char* path, int* word);
/// Keeps a probe's answer in the directory's entry, when it has one.
void zfa_dir_cache_set_write_word(const char* path, int word);
/// The number of entries in use (for tests and traces).
int zfa_dir_cache_count();
