// Where the installation lives and how a host application names its files:
// the name prefix and the installation directory variable formed from it
// ("ZEL_DIRECTORY"), the system directory (search-path component
// "SYSTEM_DIRECTORY"), the internal-name hooks a host binds by name, the
// message of the other-server test, the zip-archive slots and two
// process-wide mode values.
//
// Nothing in the system binds the internal-name hooks; unbound, each gives
// a fixed answer (names are never internal). The services that take or make
// file objects from paths are in the file-access layer.
#pragma once

#include "plat/types.h"

struct Zfa;  // file object of the file-access layer

// ---- name prefix and system directory ---------------------------------------

/// The name prefix ("ZEL" unless set otherwise).
const char* zel_name_prefix();
/// "%s_DIRECTORY" with the upper-cased prefix, in one of a few rotating
/// buffers of the calling thread.
const char* zel_directory_variable();
/// A non-null prefix replaces the name prefix (at most 31 characters are
/// kept); then, when the variable named by zel_directory_variable is set,
/// its value becomes the kind-0 search-path component "SYSTEM_DIRECTORY".
/// Returns 1.
int zel_system_directory_init(const char* prefix);
/// The path of "SYSTEM_DIRECTORY"; when missing or empty,
/// zel_system_directory_init ("ZEL") runs and the lookup is repeated; still
/// missing: "system directory not found, (check configuration)\n" on the
/// standard error stream and zel_exit (4).
const WCHAR* zel_system_directory();

// ---- internal-name hooks ----------------------------------------------------

/// Each forwarder looks its name up once in the named-function registry and
/// passes its arguments unchanged; unbound, the fixed answer in brackets.
/// [1: no real file]
int zfainame_get_real_zfa(Zfa* internal_file, Zfa** real_file);
/// [0: none]
int zfainame_get_internal_name_zfa(Zfa* real_file, Zfa* internal_file);
/// [0: none]
int get_real_name_from_iname_w_case(const WCHAR* internal_name, WCHAR* buffer, int size,
                                    int name_flags, int keep_case);
/// [1]
int iname_uses_default_namespace(const WCHAR* name);
/// [0]
int is_zorv_internal_name(const WCHAR* name);
/// [0]
int should_use_zorv_internal_name(const WCHAR* path, int flags);

/// The message shown after the other-server test's rejection: 14962764.
int zfa_other_server_message_id();

// ---- zip-archive slots ------------------------------------------------------

/// The slots start empty and nothing in the system fills them.
int zfa_zip_available();
/// The open slot's answer, or 13 when empty.
int zfa_zip_open(Zfa* archive, Zfa* file);
/// The close slot's answer, or 13 when empty.
int zfa_zip_close(Zfa* archive);

// ---- modes ------------------------------------------------------------------

/// Stores mode; when it differs from the stored one, the callbacks of the
/// "inputmode" notification for event 0 are called (they read the new mode
/// with zel_get_input_mode).
void zel_set_input_mode(int mode);
/// The "inputmode" notification key (registered on first use), for adding
/// callbacks; -1 when it could not be registered.
int zel_input_mode_notify_key();
int zel_get_input_mode();
/// Stores mode and gives the previous value.
int zel_set_data_file_mode(int mode);
int zel_get_data_file_mode();
/// The second data-file flag: 0.
int zel_get_data_file_flag();
