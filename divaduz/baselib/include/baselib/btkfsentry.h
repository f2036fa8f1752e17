// btkFSEntry: one file or directory named by its path, and the path model
// underneath it (btkFSPath).
//
// Text in any accepted form is parsed into one canonical wide text with the
// positions of its parts; "." and ".." and repeated separators are resolved,
// and the queries (parent, name, extension, root tests, comparison) work on
// that text. Two path styles share the one algorithm:
//   native   '/' separates, '/' alone is the root, no drives; the default and
//            what every caller on this system uses;
//   windows  drive letters, UNC names, '\' (and '/' on input), the long-path
//            prefix "\\?\" from 247 units on, names ending in '.' or ' ',
//            and "file:" texts; kept so that those rules stay testable.
// A path keeps its style; joins and parents of a path use the same style.
//
// The operations that touch the file system are declared here too and live
// in the fsentry sources; entry information and directory lists are in
// baselib/btkfsinfo.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "baselib/btkobject.h"
#include "baselib/btkstring.h"

enum class btkPathStyle : uint8_t { native = 0, windows = 1 };

/// Flags of a parsed path.
constexpr uint32_t BTK_PATH_WILDCARD = 0x02;       // a component holds '*' or '?'
constexpr uint32_t BTK_PATH_KEPT_PARENT = 0x04;    // a ".." could not climb and was kept
constexpr uint32_t BTK_PATH_LONG = 0x08;           // 247 units or more: prefix added (windows)
constexpr uint32_t BTK_PATH_TRAILING_DOT = 0x10;   // a name ends with '.' or ' '

/// Positions are 16-bit: a path holds at most this many units; longer text
/// does not parse.
constexpr int BTK_PATH_MAX_UNITS = 32767;

/// The parsed path. An empty path has null texts, all positions -1, flags 0.
struct btkFSPath {
  char16_t* text = nullptr;  // canonical text, memory manager; null when empty
  char* narrow = nullptr;    // native text made on request, dropped on change
  int16_t server = -1;       // UNC: first unit of the server name
  int16_t drive = -1;        // drive letter, or UNC: first unit of the share
  int16_t root = -1;         // the root separator
  int16_t relative = -1;     // where the part below the root begins
  int16_t name = -1;         // first unit of the last component
  int16_t length = -1;       // units of text
  uint32_t flags = 0;
  btkPathStyle style = btkPathStyle::native;
};

// ---- path records (false only for text that does not parse or no memory) ----

/// Empties the path; the style stays.
bool btk_path_reset(btkFSPath* path);
/// Copies text, positions and style (not the narrow cache).
bool btk_path_assign(btkFSPath* path, const btkFSPath* other);
/// Parses text in the path's style; null or empty text gives the empty path.
bool btk_path_set_narrow(btkFSPath* path, const char* text);
bool btk_path_set_wide(btkFSPath* path, const char16_t* text);
/// Appends the other text with nothing between, and parses the result.
bool btk_path_concat(btkFSPath* path, const btkFSPath* other);
bool btk_path_concat_narrow(btkFSPath* path, const char* text);
/// Appends the other text with one separator between, and parses the result.
bool btk_path_join(btkFSPath* path, const btkFSPath* other);
bool btk_path_join_narrow(btkFSPath* path, const char* text);
/// The path as native text, cached until the path changes; "" when empty.
const char* btk_wide_text_native(btkFSPath* path);
/// Unit by unit: -1, 0 or 1; an empty path is smaller than any other.
int btk_path_compare(const btkFSPath* path, const btkFSPath* other);
/// The windows form handed to the system: a prefixed path that ends in a
/// "." or ".." component is resolved. False when that fails.
bool btk_path_system_form(btkFSPath* path);

// ---- plain-text helpers on native text --------------------------------------

/// The separator canonical paths of the style use: "/" or "\".
const char* btk_path_separator(btkPathStyle style = btkPathStyle::native);
/// windows: 2 for two leading '\', 1 for one, 3 for "X:\", else 0;
/// native: 1 for a leading '/', else 0.
int btk_path_root_kind(const char* text, btkPathStyle style = btkPathStyle::native);
/// Copies source with every separator as the style's own and runs of them
/// as one (windows keeps a leading pair); a trailing separator beyond the
/// root goes. name_position gets the index after the last separator (0 when
/// none), -1 when the result is only the root. Returns the length, or -1
/// when the result and its terminator do not fit capacity bytes.
int btk_path_collapse_separators(char* destination, size_t capacity, const char* source, int* name_position,
                                 btkPathStyle style = btkPathStyle::native);
/// Root of first, the rest of first, then a separator and second (when
/// given); "." and ".." components followed by a separator are resolved. -1
/// when a ".." would climb above the root, the text is more than 64
/// components deep, or it does not fit capacity bytes.
int btk_path_normalize(char* destination, size_t capacity, const char* first, const char* second,
                       int* name_position, btkPathStyle style = btkPathStyle::native);

// ---- file-system status codes (their own range) -----------------------------

constexpr int BTK_FS_IO_ERROR = 256;
constexpr int BTK_FS_QUOTA = 257;
constexpr int BTK_FS_DISK_FULL = 258;
constexpr int BTK_FS_SHARING = 260;
constexpr int BTK_FS_NOT_FOUND = 261;
constexpr int BTK_FS_EXISTS = 262;
constexpr int BTK_FS_ACCESS_DENIED = 264;
constexpr int BTK_FS_ERROR_162 = 265;
constexpr int BTK_FS_ERROR = 266;

class btkFSEntryInfo;

// ---- the entry --------------------------------------------------------------

class btkFSEntry : public btkObject {
 public:
  btkFSEntry() = default;
  /// Parse failures leave the entry empty.
  explicit btkFSEntry(const btkString& path, btkPathStyle style = btkPathStyle::native);
  explicit btkFSEntry(const char* path, btkPathStyle style = btkPathStyle::native);
  explicit btkFSEntry(const btkWString& path, btkPathStyle style = btkPathStyle::native);
  btkFSEntry(const btkFSEntry& other);
  /// A copy with suffix appended (Concat).
  btkFSEntry(const btkFSEntry& other, const char* suffix);
  btkFSEntry& operator=(const btkFSEntry& other) { return AssignPath(other); }
  ~btkFSEntry() override;

  // Slots after btkObject's.
  /// Null for a plain entry; the object itself for entry information.
  virtual btkFSEntryInfo* AsInfo();
  /// An existing path that is not a directory.
  virtual bool IsFile();
  /// The same test, always asking the file system.
  virtual bool IsFileUncached();
  virtual bool IsLink();

  btkFSEntry& SetPath(const btkString& path);
  btkFSEntry& SetPath(const char* path);
  btkFSEntry& AssignPath(const btkFSEntry& other);
  btkFSEntry& Concat(const char* text);
  btkFSEntry& Join(const char* name);
  btkFSEntry& Join(const btkString& name);
  static btkFSEntry MakeChild(const btkFSEntry& directory, const char* name);
  static btkFSEntry MakeChild(const btkFSEntry& directory, const btkString& name);
  static btkFSEntry MakeChild(const btkFSEntry& directory, const btkFSEntry& other);
  static btkFSEntry Join(const btkFSEntry& directory, const char* name) { return MakeChild(directory, name); }

  btkString GetPath() const;
  btkFSEntry GetParent() const;
  void Parent(btkFSEntry& out) const { out = GetParent(); }
  btkString GetName() const;
  void FileName(btkString& out) const { out = GetName(); }
  /// Without the dot.
  btkString GetExtension() const;
  btkString GetPathWithoutExtension() const;
  bool IsEmptyOrDrive() const;
  bool IsAbsolute() const;
  /// The whole path text against a btkString wildcard pattern.
  bool Matches(const char* pattern) const;

  const btkFSPath& Path() const { return path_; }
  btkFSPath& Path() { return path_; }
  const char16_t* WideText() const { return path_.text != nullptr ? path_.text : u""; }
  /// The native text (cached); "" when empty.
  const char* NativeText() const;
  btkPathStyle Style() const { return path_.style; }
  bool IsEmpty() const { return path_.text == nullptr; }

  // ---- the file system ------------------------------------------------------

  /// Not virtual here; entry information answers from its cache.
  bool IsDirectory();
  /// Mode bits: 1 executable, 2 writable; 0 and 4 ask only for existence.
  bool TestAccess(int mode);
  bool Exists() { return TestAccess(0); }
  bool IsReadable() { return TestAccess(4); }
  bool IsWritable() { return TestAccess(2); }
  /// The entry or its nearest existing ancestor; "" when none exists.
  btkString FindExistingAncestor();
  void NearestExisting(btkString& out) { out = FindExistingAncestor(); }

  /// False with status 262 when the entry exists.
  bool CreateDirectory(bool recursive);
  bool CopyTo(const btkFSEntry& destination);
  /// Removes the file, or the directory with everything in it.
  bool Remove();
  bool SetReadOnly(bool on);
  bool MakeAbsolute();
  bool SetToCurrentDirectory();
  /// A unique name in the temporary directory (TEMP, else TMP); the file is
  /// created to claim the name and deleted again at once.
  bool SetToTempFile(const char* prefix);
  bool SetToTempFileIn(const btkFSEntry& directory, const char* prefix);

 protected:
  mutable btkFSPath path_;
};

/// The user's home directory: HOMEDRIVE followed by HOMEPATH (windows
/// style), HOME (native style).
bool btk_home_dir(btkFSEntry* entry);

// Free functions on native paths: file-system status codes, 0 for success.
bool btk_fs_create_directories(const char* path, btkPathStyle style = btkPathStyle::native);
int btk_fs_copy(const btkFSEntry& source, const btkFSEntry& destination);
int btk_fs_remove_tree(const char* path, btkPathStyle style = btkPathStyle::native);
int btk_fs_remove_one(const char* path);
/// The status code of the calling thread's last Win32 error.
int btk_fs_status_from_last_error();
int btk_fs_status_from_error(DWORD error);
