// What the file and directory choosers share with their tests, the fuzz
// target and the benchmark: pattern lists and their wildcard match, and the
// path texts the choosers take apart (drive, directory, last component) in
// either path style.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "baselib/btkfsentry.h"

namespace pub {

/// The patterns of a list: blanks, tabs, newlines and commas separate them.
std::vector<std::u16string> split_patterns(std::u16string_view list);
std::vector<std::string> split_patterns(std::string_view list);

/// One name against one pattern: '*' any run (a run of '*' and '?' after a
/// '*' counts as that one '*'), '?' exactly one character, anything else
/// itself; folded to lower case unless exact. Once the name is used up the
/// rest of the pattern matches only when it holds nothing but '*' and '?'.
bool wildcard_match(std::u16string_view name, std::u16string_view pattern, bool exact = false);
/// Whether the name matches any pattern; an empty list matches nothing.
bool matches_patterns(std::u16string_view name, const std::vector<std::u16string>& patterns);

/// The drive of a path: "c:" (lower case) for a drive letter, two
/// separators, the server, a separator and the share for a network path
/// (every '/' written as '\'), else empty; always empty in the native
/// style.
std::string path_drive(std::string_view path, btkPathStyle style);
/// The path without its drive; a lone separator when nothing is left.
std::string path_directory(std::string_view path, btkPathStyle style);
/// The path without its drive and without a trailing separator (unless it
/// is the root), then the text after its last separator.
std::string path_last_component(std::string_view path, btkPathStyle style);
/// The text up to the last separator of the path, drive included; the
/// root when there is none.
std::string path_parent(std::string_view path, btkPathStyle style);
/// A typed name as a full path: a name with a drive as it is, one that
/// begins with a separator below the root of the drive of dir, any other
/// below dir.
std::string path_resolve(std::string_view dir, std::string_view name, btkPathStyle style);

/// The image of a drive item by its drive type and, for a removable drive,
/// its media type; null for types without one.
const char* drive_image(int drive_type, int media_type);
/// The label of a drive item: its letter and ':', a blank, then the volume
/// label, or for a network drive two separators, the server, a separator
/// and the share.
std::string drive_label(char letter, bool remote, std::string_view volume, std::string_view server,
                        std::string_view share);

/// UTF-8 text as UTF-16 and back.
std::u16string widen(std::string_view text);
std::string narrow(std::u16string_view text);

}  // namespace pub
