// Entry information with its cache, and directory lists.
#include "baselib/btkfsinfo.h"
#include "baselib/procutil.h"
#include "btkfsentry_sys.h"

namespace {

// The tests run left to right and stop at the first mismatch, so a text shorter than four
// characters ends at its terminator and is not read beyond it.
bool is_long(const btkFSPath& path) {
  const char16_t* t = path.text;
  return t != nullptr && t[0] == '\\' && t[1] == '\\' && t[2] == '?' && t[3] == '\\';
}

bool is_long_unc(const btkFSPath& path) {
  const char16_t* t = path.text;
  return is_long(path) && t[4] == 'U' && t[5] == 'N' && t[6] == 'C';
}

}  // namespace

// ---- entry information ------------------------------------------------------

bool btkFSEntryInfo::IsFile() { return valid_ ? is_file_ != 0 : btkFSEntry::IsFile(); }

bool btkFSEntryInfo::IsLink() { return valid_ ? is_link_ != 0 : btkFSEntry::IsLink(); }

// With a valid cache, a link that points to a directory answers false here, because a link is
// neither file nor directory.
bool btkFSEntryInfo::IsDirectory() { return valid_ ? (!is_file_ && !is_link_) : btkFSEntry::IsDirectory(); }

bool btkFSEntryInfo::Refresh() {
  // The cache is dropped first, so that after a failure the type queries ask the base class again
  // instead of answering from old values.
  valid_ = 0;
  if (!is_long(path_) && btk_path_root_kind(NativeText(), Style()) != 3) {
    btk_stat64_t st{};
    if (!btk_stat_mtime(NativeText(), &st)) return false;
    const int type = st.mode & _S_IFMT;
    modify_time_ = btkTime(st.mtime);
    size_ = static_cast<uint64_t>(st.size);
    // The stat follows links; the attributes tell a link as such.
    const DWORD a = fs_sys::attributes_w(path_.text);
    // The invalid marker is ruled out before the bit test, otherwise a failed attribute query
    // could pass for a link.
    const bool link = type == 0xA000 || (a != fs_sys::kInvalidAttributes && (a & fs_sys::kReparsePoint));
    is_link_ = link ? 1 : 0;
    is_file_ = type != _S_IFDIR && !link ? 1 : 0;
    valid_ = 1;
    return true;
  }
  // Drive-absolute and long paths (windows style): asked by the wide text.
  fs_sys::entry_info info{};
  if (!fs_sys::attributes_ex(path_.text, &info)) return false;
  is_link_ = (info.attributes & fs_sys::kReparsePoint) ? 1 : 0;
  is_file_ = !(info.attributes & fs_sys::kDirectory) && !is_link_ ? 1 : 0;
  size_ = info.size;
  // valid_ is still 0 at this point, so the type queries keep going to the base class for such
  // paths.
  if (is_long_unc(path_)) return false;  // no time for long UNC paths
  modify_time_ = btkTime(info.mtime);
  valid_ = 1;
  return true;
}

// When the refresh fails the object still keeps the new path, only without a valid cache.
bool btkFSEntryInfo::Update(const btkFSEntry& entry) {
  AssignPath(entry);
  return Refresh();
}

// ---- directory lists --------------------------------------------------------

btkFSList::btkFSList(const btkFSEntry& directory, const char* pattern) {
  const btkString text = directory.GetPath();
  if (text.IsEmpty()) return;
  btk_dir_state dir;
  if (!btk_dir_open(&dir, text.Text())) return;
  while (btk_dir_next(&dir) == 0) {
    const char* name = btk_dir_entry_name(&dir);
    // Skips just "." and ".."; a name such as ".profile" goes on to the pattern test.
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    if (pattern != nullptr && !btkString(name).Matches(pattern)) continue;
    auto* element = new btkFSEntryInfo(text, directory.Style());
    if (element == nullptr) break;  // out of memory: the list holds what it has
    // The element starts as the directory itself and becomes the entry once the name is joined.
    element->Join(name);
    entries_.Append(element);
  }
  btk_dir_close(&dir);
}

btkFSList::~btkFSList() { Clear(); }

void btkFSList::Clear() {
  // The array holds plain pointers that the list owns, so the elements are deleted before it is
  // emptied. Pointers taken from the list are dead afterwards.
  for (int i = 0; i < entries_.Count(); ++i) delete entries_[i];
  entries_.Clear();
}
