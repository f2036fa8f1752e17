// The operations of file-system entries that ask or change the file system:
// type and access tests, directory creation, copies and recursive removal,
// the read-only attribute, absolute paths, the current, home and temporary
// directories, and the file-system status codes.
#include <cctype>
#include <cstring>

#include "baselib/btkfsentry.h"
#include "baselib/btkfsinfo.h"
#include "baselib/sysinfo.h"
#include "baselib/win32entry.h"
#include "btkfsentry_sys.h"
#include "plat/error.h"
#include "rtlcore/wrappers.h"

namespace {

char sep_of(btkPathStyle style) { return style == btkPathStyle::windows ? '\\' : '/'; }

// The path's form for system calls, in a record of its own.
struct system_form {
  btkFSPath path;
  // Converts a copy, so that asking for the system form leaves the caller's path record as it was.
  explicit system_form(const btkFSPath& from) {
    btk_path_assign(&path, &from);
    btk_path_system_form(&path);
  }
  ~system_form() { btk_path_reset(&path); }
  system_form(const system_form&) = delete;
  system_form& operator=(const system_form&) = delete;
};

// Asks the file system on each call and converts the entry's own path in place. An empty path or a
// bare drive yields kInvalidAttributes, which makes IsFile, IsDirectory and IsLink all answer
// false.
DWORD live_attributes(btkFSEntry& entry) {
  if (entry.IsEmptyOrDrive()) return fs_sys::kInvalidAttributes;
  btk_path_system_form(&entry.Path());
  return fs_sys::attributes_w(entry.Path().text);
}

// Whether destination lies inside source (a copy would never end).
bool is_inside(const btkFSEntry& source, const btkFSEntry& destination) {
  // Compares the path texts only. With source "/a/b", the destination "/a/b/c" has '/' at index 4
  // and is inside, while "/a/bc" shares the prefix but has 'c' there and is not. A source that
  // ends in its separator, such as "/", needs only the prefix. Equal paths are not inside, as the
  // destination must be longer.
  const btkString s = source.GetPath();
  const btkString d = destination.GetPath();
  return d.Length() > s.Length() && d.StartsWith(s.Text()) &&
         (s.EndsWith(btk_path_separator(source.Style())) || d.Text()[s.Length()] == sep_of(source.Style()));
}

}  // namespace

// ---- status codes -----------------------------------------------------------

int btk_fs_status_from_error(DWORD error) {
  // Several codes share one status, for instance 5 and 0x80070005. A code not listed, 0 included,
  // becomes BTK_FS_ERROR.
  switch (error) {
    case 995: case 996: case 997: case 1016: case 1117: case 0x80028CA2u:
      return BTK_FS_IO_ERROR;
    case 1816:
      return BTK_FS_QUOTA;
    case 39: case 112: case 0x80030070u:
      return BTK_FS_DISK_FULL;
    case 32: case 206:
      return BTK_FS_SHARING;
    case 2: case 3: case 267: case 1751:
      return BTK_FS_NOT_FOUND;
    case 80: case 145: case 183:
      return BTK_FS_EXISTS;
    case 5: case 12: case 65: case 994: case 0x80030005u: case 0x80070005u:
      return BTK_FS_ACCESS_DENIED;
    case 162:
      return BTK_FS_ERROR_162;
    default:
      return BTK_FS_ERROR;
  }
}

// Call this straight after the failing operation, since a later system call may overwrite the
// thread's last error.
int btk_fs_status_from_last_error() { return btk_fs_status_from_error(GetLastError()); }

// ---- tests ------------------------------------------------------------------

bool btkFSEntry::IsFile() {
  const DWORD a = live_attributes(*this);
  return a != fs_sys::kInvalidAttributes && (a & fs_sys::kDirectory) == 0;
}

// The qualified call binds to this class's own test, even on an object whose class overrides
// IsFile.
bool btkFSEntry::IsFileUncached() { return btkFSEntry::IsFile(); }

bool btkFSEntry::IsDirectory() {
  const DWORD a = live_attributes(*this);
  return a != fs_sys::kInvalidAttributes && (a & fs_sys::kDirectory) != 0;
}

bool btkFSEntry::IsLink() {
  const DWORD a = live_attributes(*this);
  return a != fs_sys::kInvalidAttributes && (a & fs_sys::kReparsePoint) != 0;
}

// Bit 2 of mode asks for writing and bit 1 for running; with neither, it is enough that the path
// exists. Both bits together must both pass.
bool btkFSEntry::TestAccess(int mode) {
  system_form form(path_);
  const DWORD a = fs_sys::attributes_w(form.path.text);
  if (a == fs_sys::kInvalidAttributes) return false;
  if (mode & 2) {
    btkFSEntry directory;
    // Writing is tested by creating a file: in the directory itself, or for a file in its parent.
    // A file therefore passes only if it lacks the read-only bit and its directory accepts a new
    // file.
    if (a & fs_sys::kDirectory) {
      btk_path_assign(&directory.Path(), &form.path);
    } else if (a & fs_sys::kReadOnly) {
      return false;
    } else {
      btkFSEntry file;
      btk_path_assign(&file.Path(), &form.path);
      directory = file.GetParent();
      // A bare file name has no parent part, so the probe goes to the current directory.
      if (directory.IsEmpty()) directory.SetPath(".");
    }
    // The probe is created under a unique name that no file had (never one
    // that exists, which would be opened and then deleted), then opened for
    // writing, closed and deleted.
    btkString probe;
    if (!fs_sys::create_unique(directory.NativeText(), "wtest", &probe)) return false;
    // The result is held back until the probe is deleted, so a failed open leaves no file behind.
    const bool ok = fs_sys::open_and_close(probe.Text());
    fs_sys::delete_file(probe.Text());
    if (!ok) return false;
  }
  if (mode & 1) {
    if (Style() == btkPathStyle::native) {
      // Programs here have no extension: the permission decides.
      if (!fs_sys::executable(btk_wide_text_native(&form.path))) return false;
    } else {
      // Upper case first, so "exe" and "Exe" pass too; the comparison expects the extension
      // without its dot.
      const btkString extension = GetExtension().Uppered();
      if (!(extension == "BAT" || extension == "COM" || extension == "EXE")) return false;
    }
  }
  return true;
}

// Climbs one parent at a time until something exists: for "/a/b/c" where only "/a" is there, the
// result is "/a". If nothing on the way exists, the result is the empty string.
btkString btkFSEntry::FindExistingAncestor() {
  btkFSEntry current(*this);
  while (!current.IsEmpty()) {
    if (current.Exists()) return current.GetPath();
    btkFSEntry parent = current.GetParent();
    if (btk_path_compare(&parent.Path(), &current.Path()) == 0) break;  // a root that does not exist
    current = parent;
  }
  return btk_empty_string();
}

// ---- changes ----------------------------------------------------------------

bool btkFSEntry::CreateDirectory(bool recursive) {
  // An existing path counts as a failure, even if it is a directory, so btk_fs_copy tests Exists
  // before calling this.
  if (Exists()) {
    SetStatus(BTK_FS_EXISTS);
    return false;
  }
  const bool ok = recursive ? btk_fs_create_directories(NativeText(), Style())
                            : fs_sys::create_directory(NativeText());
  if (!ok) SetStatus(btk_fs_status_from_last_error());
  return ok;
}

// Works from the top down through recursion: for "/a/b/c" with only "/a" present, the inner call
// creates "/a/b" and the outer one then creates "/a/b/c". Directories already made stay if a later
// one fails.
bool btk_fs_create_directories(const char* path, btkPathStyle style) {
  btkFSEntry entry(path, style);
  btkFSEntry parent = entry.GetParent();
  if (!parent.IsEmptyOrDrive() && !parent.Exists()) {
    // A path that is its own parent cannot be split further; without this test the recursion would
    // not end.
    if (btk_path_compare(&parent.Path(), &entry.Path()) == 0) return false;
    if (!btk_fs_create_directories(parent.NativeText(), style)) return false;
  }
  return fs_sys::create_directory(entry.NativeText());
}

bool btkFSEntry::CopyTo(const btkFSEntry& destination) {
  const int status = btk_fs_copy(*this, destination);
  if (status != 0) SetStatus(status);
  return status == 0;
}

int btk_fs_copy(const btkFSEntry& source, const btkFSEntry& destination) {
  // Works on copies, because the tests rewrite the path form and Join extends the destination.
  btkFSEntry from(source), to(destination);
  if (!from.Exists()) return BTK_FS_NOT_FOUND;
  if (from.IsFile()) {
    // A file copied onto an existing directory goes into it under its own name: "/x/a.txt" to "/y"
    // becomes "/y/a.txt".
    if (to.Exists() && to.IsDirectory()) to.Join(from.GetName());
    if (!fs_sys::copy_file(from.NativeText(), to.NativeText())) return btk_fs_status_from_last_error();
    // The attributes are carried over only once the contents are written. A failure here reports
    // an error although the copied file remains.
    const DWORD a = fs_sys::attributes(from.NativeText());
    if (a == fs_sys::kInvalidAttributes) return btk_fs_status_from_last_error();
    if (!fs_sys::set_attributes(to.NativeText(), a)) return BTK_FS_ACCESS_DENIED;
    return 0;
  }
  // A directory copied into itself would grow for ever.
  if (is_inside(from, to)) return BTK_FS_ERROR;
  // The source's contents go directly into the destination, with no level added for the source's
  // name. An existing destination is merged into.
  if (!to.Exists() && !to.CreateDirectory(true)) return btk_fs_status_from_last_error();
  btkFSList list(from);
  int first = 0;
  for (int i = 0; i < list.Count(); ++i) {
    btkFSEntryInfo* element = list.GetAt(i);
    const int r = btk_fs_copy(*element, btkFSEntry::MakeChild(to, element->GetName()));
    // One failing child does not stop the others; the first non-zero status is what the caller
    // gets.
    if (first == 0) first = r;
  }
  return first;
}

bool btkFSEntry::Remove() { return btk_fs_remove_tree(NativeText(), Style()) == 0; }

int btk_fs_remove_tree(const char* path, btkPathStyle style) {
  // Only a real directory is listed: a link to one is removed itself, never
  // followed into the directory it names.
  int first = 0;
  const DWORD a = fs_sys::attributes(path);
  if (a != fs_sys::kInvalidAttributes && (a & fs_sys::kDirectory) && !(a & fs_sys::kReparsePoint)) {
    btkFSList list(btkFSEntry(path, style));
    for (int i = 0; i < list.Count(); ++i) {
      btkFSEntryInfo* element = list.GetAt(i);
      // A link that reports as a directory also goes to btk_fs_remove_tree, where the reparse test
      // keeps it from being listed.
      const int r = element->btkFSEntry::IsDirectory() ? btk_fs_remove_tree(element->NativeText(), style)
                                                       : btk_fs_remove_one(element->NativeText());
      if (first == 0) first = r;
    }
  }
  // The directory is tried even after a child failed. The child's status wins, as it names the
  // cause, whereas this call would only fail because the directory is not empty.
  const int r = btk_fs_remove_one(path);
  return first != 0 ? first : r;
}

int btk_fs_remove_one(const char* path) {
  btkFSEntry entry(path);
  if (!entry.IsDirectory()) {
    if (fs_sys::delete_file(path)) return 0;
    // A read-only file is made writable and deleted again; not through a
    // link, which would change what it names.
    const DWORD a = fs_sys::attributes(path);
    // The order matters: the second delete runs only if the attributes could be read, the path is
    // no link and the read-only bit was cleared.
    if (a != fs_sys::kInvalidAttributes && !(a & fs_sys::kReparsePoint) &&
        fs_sys::set_attributes(path, a & ~fs_sys::kReadOnly) && fs_sys::delete_file(path))
      return 0;
    return btk_fs_status_from_last_error();
  }
  return fs_sys::remove_directory(path) ? 0 : btk_fs_status_from_last_error();
}

bool btkFSEntry::SetReadOnly(bool on) {
  btk_path_system_form(&path_);
  const DWORD a = fs_sys::attributes_w(path_.text);
  if (a == fs_sys::kInvalidAttributes) return false;
  // Changes the one bit and writes the others back as they were read.
  return fs_sys::set_attributes_w(path_.text, on ? (a | fs_sys::kReadOnly) : (a & ~fs_sys::kReadOnly));
}

// ---- absolute paths and special directories ---------------------------------

namespace {

// The current directory into buffer (260 bytes); false with the last error
// set, ERROR_BUFFER_OVERFLOW when it does not fit.
bool current_directory(char (&buffer)[MAX_PATH]) {
  const DWORD n = btk_GetCurrentDirectoryA(MAX_PATH, buffer);
  // On success the call returns the length without the terminator, at most 259 here; when the
  // buffer is too small it returns the size needed and sets no error, hence the explicit one
  // below. A return of 0 has already set its own.
  if (n >= 1 && n < MAX_PATH) return true;
  if (n >= MAX_PATH) SetLastError(ERROR_BUFFER_OVERFLOW);
  return false;
}

}  // namespace

bool btkFSEntry::MakeAbsolute() {
  if (IsAbsolute()) return true;
  // The relative path must be saved before SetPath overwrites it: "src" under "/home/u" ends as
  // "/home/u/src". A failure to get the directory leaves the entry's path unchanged.
  const btkString kept = GetPath();
  char cwd[MAX_PATH];
  if (!current_directory(cwd)) {
    SetStatus(btk_fs_status_from_last_error());
    return false;
  }
  SetPath(cwd);
  Join(kept);
  return true;
}

bool btkFSEntry::SetToCurrentDirectory() {
  char cwd[MAX_PATH];
  if (!current_directory(cwd)) {
    SetStatus(btk_fs_status_from_last_error());
    return false;
  }
  SetPath(cwd);
  return true;
}

bool btk_home_dir(btkFSEntry* entry) {
  if (entry->Style() == btkPathStyle::windows) {
    char drive[4], path[256];
    const DWORD nd = btk_GetEnvironmentVariable("HOMEDRIVE", drive, sizeof drive);
    // HOMEPATH is asked for only once the drive was read, so a missing HOMEDRIVE keeps its own
    // last error.
    const DWORD np = nd >= 1 && nd < sizeof drive ? btk_GetEnvironmentVariable("HOMEPATH", path, sizeof path) : 0;
    if (nd >= 1 && nd < sizeof drive && np >= 1 && np < sizeof path) {
      entry->SetPath((btkString(drive) + path).Text());
      return true;
    }
    if (nd >= sizeof drive || np >= sizeof path) SetLastError(ERROR_BUFFER_OVERFLOW);
  } else {
    // HOME, measured then read in full.
    char small[512];
    DWORD n = btk_GetEnvironmentVariable("HOME", small, sizeof small);
    if (n >= 1 && n < sizeof small) {
      entry->SetPath(small);
      return true;
    }
    if (n >= sizeof small) {
      btkString home;
      // A value too long for the buffer returns its size with the terminator: a HOME of 600
      // characters gives n = 601, so the string is sized to 600 and the call is given 601. If HOME
      // grew between the two reads, got is no longer below n and the function fails.
      home.Resize(static_cast<int>(n) - 1);
      const DWORD got = btk_GetEnvironmentVariable("HOME", home.Buffer(), n);
      if (got >= 1 && got < n) {
        entry->SetPath(home.Text());
        return true;
      }
    }
  }
  entry->SetStatus(btk_fs_status_from_last_error());
  return false;
}

bool btkFSEntry::SetToTempFileIn(const btkFSEntry& directory, const char* prefix) {
  btkString name;
  if (!fs_sys::create_unique(directory.NativeText(), prefix, &name)) return false;
  // Only the name is wanted: the entry ends up naming a file that does not exist, and the caller
  // has to create it.
  fs_sys::delete_file(name.Text());
  path_.style = directory.Style();
  SetPath(name);
  return true;
}

bool btkFSEntry::SetToTempFile(const char* prefix) {
  btkString directory;
  // TEMP comes before TMP in both styles; TMPDIR and then "/tmp" are tried only for native paths.
  if (!btk_getenv_string("TEMP", directory) && !btk_getenv_string("TMP", directory)) {
    if (Style() != btkPathStyle::native) return false;
    // Where neither is set, as usual here, the system's own place.
    if (!btk_getenv_string("TMPDIR", directory)) directory = "/tmp";
  }
  if (!SetToTempFileIn(btkFSEntry(directory, Style()), prefix)) {
    SetStatus(btk_fs_status_from_last_error());
    return false;
  }
  return true;
}
