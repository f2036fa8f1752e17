// The environment a configuration gives the CAD application: the machine
// type, the installation's directory variables, the common-files directory
// and the configuration's ENV entries, set in the launcher's own process
// so that the commands started afterwards inherit them.
//
// ENV entries (NAME, COND and VALUE any text; only VALUE is expanded):
//
//   NAME=VALUE          set
//   NAME+=VALUE         append: old value, ':', VALUE (VALUE alone when unset)
//   NAME-=VALUE         prepend: VALUE, ':', old value
//   NAME:COND:=VALUE    set when the variable COND is defined
//   NAME:!COND:=VALUE   set when it is not; any '!' in the entry picks this
//                       form, and COND then begins one character after the
//                       first ':' ("LIC:HOME:=a!b" tests OME)
//
// The operator is read at the first '=', which must have at least two
// characters before it. References "%NAME%" and "{$NAME}" in VALUE (and in
// RUN commands) are replaced by the variable's value in one pass from left
// to right: a replacement is never scanned again, so a value holding '%'
// (a percent-encoded URL) arrives as it is, and a '%' or "{$" that closes
// no reference stays text.
#pragma once

#include <cstdint>

#include "baselib/btkfsentry.h"
#include "baselib/btkstring.h"
#include "btkxarray.h"

class ACF_File;

/// Modes of an ENV entry and of qsvSetEnv.
constexpr int QSV_ENV_SET = 1;
constexpr int QSV_ENV_APPEND = 2;
constexpr int QSV_ENV_PREPEND = 3;
constexpr int QSV_ENV_IF_DEFINED = 4;
constexpr int QSV_ENV_IF_UNDEFINED = 5;

/// The separator of list values that append and prepend join.
constexpr const char* QSV_LIST_SEPARATOR = ":";

/// One piece of an expanded text: text written as it stands, or the value
/// of the variable `name`.
struct qsvExpandPiece {
  btkString text;
  btkString name;      // empty for written text
  bool value = false;  // the text is a variable's value
};

/// An expanded text and the pieces it was made of, in order.
struct qsvExpansion {
  btkString text;
  btkClassXArray<qsvExpandPiece> pieces;
};

/// Expands the references of text. False when a referenced variable is
/// undefined: "Failed to GetEnv " and its name are logged ("{$NAME}"
/// references are looked at before "%NAME%" ones) and out is incomplete.
/// False too, without a message, as soon as the expanded text would be
/// longer than limit bytes.
bool qsvExpandReferences(const char* text, qsvExpansion& out, size_t limit = SIZE_MAX);
bool qsvExpandReferences(const btkString& text, btkString& out);

/// The expansion of a configuration (ACF_File::Expand). With no_operator
/// off the entry is an ENV entry: result is NAME, '=' and the expanded
/// VALUE, mode the entry's mode (QSV_ENV_SET for the conditional forms
/// that hold), and a VALUE longer than one variable may be
/// (plat::environment_string_limit) is refused. With no_operator on the
/// whole entry is expanded into result. False for a malformed operator, a
/// condition that does not hold, an undefined reference or a refused VALUE.
bool qsvExpand(const btkString& entry, btkString& result, int& mode, bool no_operator);

/// Sets one variable from "NAME=VALUE": mode QSV_ENV_SET (or NAME unset)
/// sets VALUE, QSV_ENV_APPEND appends it and any other mode prepends it.
/// Values keep their bytes, also those that are not UTF-8. Logs "set NAME =
/// value" once it is set. False, with nothing set, for a text without '='
/// or a NAME holding "__" (skipped), and for a variable refused (*refused
/// then true): one longer than plat::environment_string_limit, whose NAME
/// is not text, or that the setter does not take.
bool qsvSetEnv(int mode, const btkString& text, bool* refused = nullptr);

/// The machine type for an installation root: FORCE_PMT when defined (as
/// long as it is); else, on a system of the NT family, "i486_nt" for an x86
/// processor and "x86e_linux64" for x86-64; else empty.
void qsvGetMachineType(const btkFSEntry& root, btkString& out);

/// The configuration's common-files directory (ACF_File::FindCommonFiles):
/// the first "COMMON_FILES_LOCATION=" ENV entry's directory joined with the
/// common-files name, else the load point's parent joined with it; true
/// when that directory exists.
bool qsvFindCommonFiles(const ACF_File& acf, btkFSEntry& out);

/// The environment step of applying a configuration: machine type,
/// ZEL_DIRECTORY and ZORVAPP_DIRECTORY, ZORV_COMMON_FILES, then every ENV
/// entry in file order. A failed or refused entry is logged ("ERROR: Unable
/// to evaluate ") and skipped; the environment stays as it was.
void qsvApplyEnvironment(const ACF_File& acf, const btkString& load_point);
