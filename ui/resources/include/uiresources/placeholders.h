// Placeholders: layouts of other resource files loaded as sections under
// the placeholder root, and PHolder components of a device replaced by
// copies of them. Main thread only.
#pragma once

#include <string>

#include "uikernel/db.h"
#include "uiresources/restext.h"

/// The placeholder file's key (names compared without regard to case; an
/// empty file searches every file) or, with a layout name, the first key of
/// that name under it; DB_HANDLE_ERROR when there is none.
DBHandle _ui_mgr_find_pholder_resource(const char* file, const char* layout);
/// Deletes the section (or with an empty layout the file's key); 0 or -1.
int _ui_mgr_destroy_pholder_resource(const char* file, const char* layout);
/// Makes the file's key under the placeholder root and parses text (or the
/// file found along path) into ctx without requiring a Dialog; 0 or -1.
int _ui_mgr_parse_xtra_res_filename(const char* layout, const char* file, const char* text, int path,
                                    ui_res_context* ctx);
/// The section of layout of file, loaded (parsed, linked and built) unless
/// it is already; DB_HANDLE_ERROR after a message.
DBHandle _ui_res_preload_placeholder(const char* file, const char* layout, const char* text, int path,
                                     ui_res_context* ctx);
/// Loads the layout of file for a resource along path unless file is "." or
/// the layout is loaded already, and with images set preloads the images its
/// components name; 0, or -1 when it could not be loaded.
int _ui_mgr_preload_pholder(const char* file, const char* layout, int path, int images);
/// Replaces the PHolder instance by a copy of the layout; the new
/// component, or DB_HANDLE_ERROR with the PHolder left as it was.
DBHandle _ui_fixup_pholder_refs(DBHandle pholder, const char* file, const char* layout, int auto_copy);
/// Resolves every PHolder under key; 0, or -1 after a message.
int _ui_mgr_fixup_pholders(DBHandle key);
/// The same without a message of its own; 0, or -1 when the walk failed.
int _ui_mgr_resolve_pholders(DBHandle key);
