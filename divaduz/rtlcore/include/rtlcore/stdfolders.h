// Standard folders: thirteen well-known folders, looked up once per process
// and kept as wide strings and as native narrow strings. Each getter starts
// the lookup on its first call (and repeats it until it succeeds); the
// strings belong to the run time and stay valid until the module exits.
// A folder that could not be found reads as the empty string.
//
// The folders of the Windows shell map to Linux as stdfolders.cpp says:
// settings and data folders follow the XDG base-directory variables, with
// their defaults under $HOME.
#pragma once

#include "plat/types.h"

const char* btk_dir_windows();
const char* btk_dir_system_x86();
const char* btk_dir_system();
const char* btk_dir_program_files();
const char* btk_dir_program_files_native();
const char* btk_dir_common_files();
const char* btk_dir_common_files_native();
const char* btk_dir_appdata();
const char* btk_dir_local_appdata();
const char* btk_dir_common_appdata();
/// The working directory recorded when the run time first started.
const char* btk_dir_initial();
/// HOMEDRIVE followed by HOMEPATH, else HOME; else the application-data folder.
const char* btk_dir_home();
/// TMP, else TEMP, else the working directory at the lookup; else the
/// initial directory.
const char* btk_dir_temp();

const WCHAR* btk_wdir_windows();
const WCHAR* btk_wdir_system_x86();
const WCHAR* btk_wdir_system();
const WCHAR* btk_wdir_program_files();
const WCHAR* btk_wdir_program_files_native();
const WCHAR* btk_wdir_common_files();
const WCHAR* btk_wdir_common_files_native();
const WCHAR* btk_wdir_appdata();
const WCHAR* btk_wdir_local_appdata();
const WCHAR* btk_wdir_common_appdata();
const WCHAR* btk_wdir_initial();
const WCHAR* btk_wdir_home();
const WCHAR* btk_wdir_temp();

/// The getters by folder id: 0 Windows, 1 system folder of 32-bit programs,
/// 2 system folder, 3 program files, 4 native program files, 5 common files,
/// 6 native common files, 7 application data, 8 local application data,
/// 13 common application data, 20 initial directory, 21 home, 22 temporary
/// folder; the other ids hold null.
using btk_dir_getter = const char* (*)();
using btk_wdir_getter = const WCHAR* (*)();
constexpr int BTK_DIR_IDS = 23;
extern const btk_dir_getter btk_dir_by_id[BTK_DIR_IDS];
extern const btk_wdir_getter btk_wdir_by_id[BTK_DIR_IDS];
