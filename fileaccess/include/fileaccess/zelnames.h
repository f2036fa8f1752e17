// File objects for the installation's own files, and the test that keeps
// models from other servers out while a workspace is active.
#pragma once

#include "fileaccess/zfa.h"

/// The name the host binds its path getter to in the named-function
/// registry: int getter(const char* what, WCHAR* path) fills path (260
/// units) with the directory of what ("PDM_WORKSPACE", "PDM_COMMONSPACE")
/// and answers 1, or answers 0.
constexpr const char* ZEL_PDM_PATH_GETTER = "zel_pdm_get_path";
using zel_pdm_path_fn = int (*)(const char* what, WCHAR* path);
/// The getter's answer for what; 0 when none is bound or it has none.
int zel_pdm_get_path(const char* what, WCHAR* path);
/// 1 when path begins with the workspace's or the common space's
/// directory (by the host's path getter), 0 otherwise and without a getter.
int zfa_is_pdm_workspace_path(const WCHAR* path);

/// Names file as the system directory followed by subpath (may be null
/// or empty) and a closing separator; the system directory is found as by
/// zel_system_directory (which ends the process when there is none). 0, or
/// the status of naming the file (a name too long for it).
int zel_system_path(const char* subpath, Zfa* file);

/// 1 when file (or the real file the internal-name hook gives) must be
/// rejected: a workspace is set and its full name lies neither in the
/// workspace nor in the common space (by the host's path getter; without
/// one, everything lies outside). With notify the other-server message is
/// shown first. Files of vault and try-out locations are always accepted.
int zfa_from_other_than_active_server(Zfa* file, int notify);
/// 1 when file is a foreign model (by its type, or a part-like file of the
/// foreign part format) that the other-server test accepts.
int zfa_is_accepted_model(Zfa* file);
