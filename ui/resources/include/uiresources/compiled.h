// Compiled resource files: the byte image of a built resource (its key tree
// with the attributes that differ from the class defaults), written into
// memory, read back from memory, from a file or from the resource
// libraries, whose RT_RCDATA entries are named by the resource name and
// ".res". Main thread only.
#pragma once

#include <cstdint>

#include "uikernel/db.h"

/// The largest image the writer makes.
constexpr int UI_COMPILED_IMAGE_MAX = 1048576;

/// Installs the compiled images' rows of the key database (grids,
/// translations, command resolving) and of the global operations on
/// compiled files and dialog resources (the manager's start, and tests).
void _ui_compiled_install();
/// Withdraws the key database's rows again (the manager's end).
void _ui_compiled_withdraw();

/// Writes the tree at top into a new image (free with freemem): the header
/// form with the include names, the top key without values for a
/// placeholder resource. 0, or -1 after "%s: Error writing output file"
/// (no image then).
int _ui_write_compiled_image(DBHandle top, int placeholder, const char* const* includes, int include_count,
                             uint8_t** image, int* size);
/// Reads an image into a new key named name under parent (placeholder: a
/// key without values whose sections follow). The key, or DB_HANDLE_ERROR
/// with nothing left behind.
DBHandle _ui_read_compiled_image(const uint8_t* image, int size, DBHandle parent, const char* name, int placeholder);

/// Loads the compiled file at path as the resource key_name (under the
/// placeholder root when it is a placeholder resource); the file's format
/// version, or -1 after a message. *current tells whether it is this
/// toolkit's version.
int _ui_read_compiled_resource_file_version(const char* path, const char* key_name, int* current);

// ---- Resource libraries ------------------------------------------------------------

/// Adds a resource library (a shared object path) to search path index;
/// loaded on first use. 0, or -1 for a null path.
int _ui_add_resource_library(int path, const char* library);
/// Unloads and forgets every resource library.
void _ui_free_resource_libraries();
/// The bytes of resource name (".res" added when it has no extension) in
/// the libraries of path (all of them for -1), in place; null when none
/// holds it.
const uint8_t* _ui_find_in_resource_libraries(const char* name, int path, int* size);
/// 1 when compiled resources are on and the libraries of path hold name.
int _ui_compiled_resource_exists(const char* name, int path);
/// Loads name + ".res" from the libraries of search_id as a new key under
/// parent (placeholder: the existing key of that name under the placeholder
/// root). The key, or DB_HANDLE_ERROR after "%s : Error parsing file".
DBHandle _ui_read_compiled_resource_file(int search_id, DBHandle parent, const char* name, int placeholder);

struct ui_res_context;
/// The resource loader's compiled step: name + ".res" from the libraries of
/// path read under the resource root, with the resource's translations open
/// while it is read. The key, or DB_HANDLE_ERROR after "%s: Could not parse
/// resource file '%s'".
DBHandle _ui_mgr_parse_compiled_res_file(const char* name, int path, ui_res_context* ctx);

/// With the compiled check on (UI_CHECK_COMPILED), reports to the crash
/// reporter that a resource text (image 0) or image file (image 1) named
/// name was read from disk instead of a resource library.
void _ui_report_not_compiled(int image, const char* name);

// ---- Compiling ---------------------------------------------------------------------

#include <string>
#include <vector>

/// Builds the resource text file at path into the resource tree (the key
/// builder's work): its top key, the include names and whether it was a
/// placeholder resource (built under the placeholder root, kept there).
/// DB_HANDLE_ERROR after its own messages.
using ui_compiled_builder = DBHandle (*)(const char* path, const char* name, int* placeholder,
                                         std::vector<std::string>* includes);
/// Puts the builder in place; returns the one that was.
ui_compiled_builder _ui_compiled_set_builder(ui_compiled_builder builder);
/// Compiles the resource text file at path into a new image (free with
/// freemem); 0, or -1 after reporting (no image then).
int WriteCompiledResourceFile(const char* path, void** image, int* size);
/// The global operations' forms: the version of a compiled file loaded as
/// the resource named by second, and the compiler with its three pointers.
int _ui_compiled_file_version_op(const char* path, void* second);
int _ui_write_compiled_resource_op(void* path, void* image, void* size);
