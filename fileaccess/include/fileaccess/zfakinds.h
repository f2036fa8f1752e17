// What a file is, told from its first bytes: the foreign part format
// (object type 872) behind part-like names, the "#UGC" header of native
// model files, and the copy of a CR LF model file with LF line ends.
#pragma once

#include <cstdio>

#include "fileaccess/zfa.h"

constexpr int ZFA_TYPE_FOREIGN_PART = 872;

/// 1 for an object of type 872; 0 once its kind was checked; -1 (to be
/// examined) for a native part (type 2) or an unknown type with the
/// extension PRT; 0 otherwise and for null.
int zfa_ug_quick_kind(Zfa* file);
/// 1 when file is of the foreign part format (by its author property or
/// its first eight bytes); its type then becomes 872, the extension kept.
/// Sets the kind-checked flag whenever it decides. Answers found by
/// looking are kept per full path for the life of the process.
int is_ug_file(Zfa* file);
/// is_ug_file on an object made from a wide path; 0 when none can be made.
int is_ug_file_path(const WCHAR* path);

/// For a file open for reading at its start: 1 when its "#UGC" first line
/// ends with CR LF (or, when it does not, the first later "#Zelvo" line
/// does). *status gets the first read's status; field (5 bytes) the ninth
/// item of the first line. Rewinds the file, except after a failed read.
int zel_ugc_has_crlf(Zfa* file, int* status, char* field);
/// Opens source "rb" and, when it is a CR LF "#UGC" file, copies it to
/// target (opened "wb") with LF line ends and closes both: 1. Otherwise 0
/// with *status the failing open's or read's status (source stays open
/// when it was opened).
int zel_copy_ugc_to_lf(Zfa* source, Zfa* target, int* status, char* field);

/// Reads the header of an open model file into header (1,024 bytes):
/// the first line (after first_count bytes the caller already read,
/// passed in first) and, for version 2, the "#-" lines up to
/// "#-END_OF_UGC_HEADER". The header's length; -1 when the release (-1 or
/// -2) says the header names the model (name, 260 bytes, gets it); 0 when
/// there is no valid header (messages go to messages when given). Each
/// out may be null: tag (16 bytes), version, release, and whether the
/// first line ends with CR LF.
int header_file(Zfa* file, const char* first, int first_count, char* header, char* tag, int* version,
                int* release, char* name, int* ends_with_cr, FILE* messages);
