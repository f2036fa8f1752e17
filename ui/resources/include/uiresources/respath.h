// Where resource, translation and image files are looked for: the named
// search components the toolkit sets up, the table of search paths an
// application extends with its own folders, the search strings made from
// them, and the reading of resource texts and image files found along them.
//
// The development switches behind the search (compiled resources, versions,
// the current directory, ...) are environment options read once per run.
// Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "plat/crtfile.h"
#include "plat/types.h"

struct ui_res_context;

/// Kinds of search string.
enum : int {
  UI_SEARCH_RESOURCE = 0,
  UI_SEARCH_TRANSLATION = 1,
  UI_SEARCH_IMAGE = 2,
  UI_SEARCH_COMPILED = 3,
  UI_SEARCH_USER = 4,
};

/// Longest full path a search answers, terminator included.
constexpr int UI_SEARCH_FULL_PATH = 1560;

/// Sets the search components, creates the table and its default path
/// (index 0, the system folders) and replays queued requests; 0, or -1
/// after a message.
int _ui_search_path_init();
/// Adds a search path of count folders (native text; empty stands for the
/// system folders) and returns its index. Before the table exists the
/// request is queued and the queue's length returned. -1 after a message.
int _ui_create_search_path(int count, const char* const* folders);
/// The comma list of component names searched for a path index (-1: no
/// path's own list) and a kind.
std::string _ui_search_path(int index, int kind);
/// Folds the current values of the components of a search string into a
/// number that changes when any of them changes.
unsigned _ui_search_path_checksum(const std::string& search);
/// The number of search paths in the table (0 before initialisation).
int _ui_search_path_count();
/// Forgets the table, the queue and the switches read (the toolkit ends).
void _ui_search_path_reset();
/// The application's choice whether the current directory is searched when
/// no run mode decides it (1 unless set).
void _ui_set_search_current_dir(int on);

/// Whether compiled resources are used (UI_COMPILED_RESOURCES, else
/// UI_USE_COMPILED_RESOURCES: on unless it begins with "f"), read once.
int _ui_compiled_resources_on();
/// Whether text resources read from disk are reported as not compiled
/// (UI_CHECK_COMPILED beginning with "t", compiled resources on).
int _ui_check_compiled_on();
/// Whether images are looked for in resource libraries (UI_IMAGE_LIBRARIES,
/// else UI_USE_IMAGE_LIBRARIES: on unless it begins with "f").
int _ui_image_libraries_on();
/// Whether resource libraries are used at all (UI_RESOURCE_LIBRARIES: on
/// unless it begins with "f").
int _ui_resource_libraries_on();
/// Whether resources are read again for every device made from them
/// (UI_RELOAD_RESOURCES set, whatever its value), read once.
int _ui_reload_resources_on();

/// For a language other than 0, points UI_ZELTK_TRANSLATION at the
/// language's folder under UI_ZELTK_RESOURCE when that is set.
void _ui_search_refresh_translation();

/// The most a text file the toolkit reads whole may hold: resource texts
/// and their includes, translations, style definitions, compiled resources.
constexpr int64_t UI_TEXT_FILE_CAP = int64_t{64} << 20;
/// The most an image file may hold: an uncompressed picture of the most
/// pixels an image may have (8192 x 8192, four bytes each) with its headers.
constexpr int64_t UI_IMAGE_FILE_CAP = (int64_t{256} << 20) + (int64_t{1} << 20);

/// Opens the file at path (native text) for reading when it is a regular
/// file of at most cap bytes: the open never waits (a FIFO), and a FIFO,
/// device, directory or socket at the name is never read. A refused or
/// unreadable file is reported ("File '%s' is not a regular file"); a
/// missing one is not, its caller says so in its own words. The stream, or
/// null. Every file the toolkit reads whole is opened here.
FILE* _ui_open_file(const char* path, int64_t cap);
/// Reports a file the toolkit refused to read ("File '%s' is not a regular
/// file", or that it holds more than cap bytes, or the system's words for
/// error).
void _ui_report_refused_file(const char* path, plat::FileRefusal why, int64_t cap, int error);
/// The whole file at path (native text), opened by _ui_open_file, into
/// bytes (emptied first). 0, or -1.
int _ui_read_file(const char* path, int64_t cap, std::string* bytes);
/// The same for a wide name, found without regard to letter case as
/// zel_fopen_wide finds a name it opens for reading.
int _ui_read_file_wide(const WCHAR* name, int64_t cap, std::string* bytes);

/// Opens name (with ext, ".res" style, when it has none) found along
/// search by _ui_open_file with cap; full_path (UI_SEARCH_FULL_PATH units)
/// receives what was opened. The stream, or null.
FILE* _ui_find_file(const std::string& search, const char* name, const char* ext, int64_t cap, WCHAR* full_path);
/// Reads the whole of name found along search (as _ui_find_file) into
/// bytes. 0, or -1.
int _ui_read_found_file(const std::string& search, const char* name, const char* ext, int64_t cap, std::string* bytes,
                        WCHAR* full_path);

/// Reads the resource text name (".res") found on path index into text and
/// records its full path as the context's file name (ctx may be null). 0,
/// or -1 after a warning when no file was found.
int _ui_mgr_read_resource_text(const char* name, int path, std::string* text, ui_res_context* ctx);
/// 1 when the resource's text file is on the path, else 0.
int _ui_mgr_resource_exists(const char* name, int path);
/// Reads an image file found along the image search of path with the
/// first, then the second extension into new memory (freemem; *owned 1).
/// 0, or -1 after a message.
int _ui_mgr_read_image_file(const char* name, const char* ext1, const char* ext2, const char* mode, char** bytes,
                            int* size, int* owned, int path);
