// Private to the file-access layer (and its tests).
#pragma once

#include <cstdarg>
#include <string>

#include "fileaccess/zfa.h"
#include "fileaccess/zfaio.h"

/// The run mode under which the layer traces its work.
constexpr int ZFA_TRACE_RUN_MODE = 9998;

/// A live record (not null, magic in place).
inline bool zfa_valid(const Zfa* z) { return z != nullptr && z->magic == ZFA_MAGIC; }

/// A name component's length, where it starts in the name, and its text.
inline int comp_len(const Zfa* z, int i) { return z->components[i].end - z->components[i].start; }
inline const char* comp_ptr(const Zfa* z, int i) { return z->name + z->components[i].start; }
inline std::string comp_str(const Zfa* z, int i) {
  return std::string(comp_ptr(z, i), static_cast<size_t>(comp_len(z, i)));
}

/// Puts z in its freshly allocated state.
void zfa_init(Zfa* z);

/// Registers the location types the system implements, in their fixed
/// order; run once, by the first allocation.
void zfa_register_builtin_location_types();

/// The shared current-directory object, or null before it is made.
Zfa* zfa_shared_cur_dir();

/// An informational trace while run mode 9998 is set.
void zfa_trace(const char* name, const char* format, ...);

/// The "%d on %s" check of full names: on at start, off while versions are
/// being cleaned up or the check itself reports.
/// 0 only when the listing of dir (a native directory ending in '/') holds
/// no entry that begins with stem, case ignored; kept listings of settled
/// directories answer without listing again.
int zfa_dir_may_hold(const char* dir, const char* stem);

/// zfa_version_for_open that also takes the location's revision text into
/// revision (ZFA_NAME_SIZE bytes; empty when the location gives none).
int zfa_version_and_revision(Zfa* z, int kind, int* out, char* revision);
bool zfa_version_check_on();
void zfa_set_version_check(bool on);

/// 1 when the path style is windows.
bool zfa_windows_style();
/// The directory separator of the style.
char zfa_separator();

/// Appends the location of a standard file-system object to buffer at
/// *length: the parts selected by mask (host 1, device 2, path 4), native
/// or neutral. 0, or 4 when it does not fit.
int zfafs_location_string(Zfa* z, char* buffer, int* length, int size, int mask, bool neutral);
/// 1 when the object is a drive-relative standard file-system name.
int zfafs_is_drive_relative(Zfa* z);
/// While a whole-file read of this thread sets it (null ends it), the
/// file-system location opens a file for reading only when it is a regular
/// file of at most cap bytes, never waiting in the open, and keeps why it
/// did not in *refusal.
void zfafs_bound_reads(ZfaReadRefusal* refusal, int64_t cap);

/// The type decision after parsing (extension, strict test, folder test).
void zfa_decide_type(Zfa* z, int parsed_type, int dir_mode);

/// Finishes an entry just read from dir: one that names no location of its
/// own takes the directory's and has its type settled; entries keep the
/// case the directory gave them.
void zfa_settle_dir_entry(Zfa* dir, Zfa* entry);

/// Directory-cache tracing ("___DIR_CACHE_DEBUG"), and the return of a
/// borrowed listing to its entry (0 when the entry is gone).
bool zfa_dir_cache_tracing();
int zfa_dir_cache_give_back(const char* path, Zfa* reader);

/// The dump's lines of the content hints.
void zfa_dump_hints(Zfa* z);

/// Text helpers shared by the name code.
bool zfa_is_sep(char c);

/// A callback stored in the notifications registry, as its real type.
template <typename Fn, typename Stored>
Fn zfa_callback_as(Stored stored) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(stored));
}

/// Forgets the resource libraries' override directory, read from
/// RESOURCE_DLL_PATH at the first load; the next load reads it again. For
/// tests.
void resource_dll_forget_override();
