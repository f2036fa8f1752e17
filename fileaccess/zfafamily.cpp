// Versions, family names, temporary names and neutral data of file objects.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "coreservices/attach.h"
#include "coreservices/dbg.h"
#include "coreservices/fname.h"
#include "coreservices/objtypes.h"
#include "fileaccess/zelfname.h"
#include "fileaccess/zfaaccess.h"
#include "fileaccess/zfafamily.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "fileaccess/zfavers.h"
#include "rtlcore/wrappers.h"
#include "rtlcore/xar.h"
#include "zel_wide.h"
#include "zfa_internal.h"

namespace {

// Finds which versions of a file exist in its directory, and handles family names, temporary names
// and neutral data records of Zfa objects. Version questions go through list_versions, which
// filters a directory listing into a sorted list of numbers; directory_names supplies that listing
// and keeps settled ones in a table behind one lock. Family functions split or build names of the
// form instance<generic> and keep the ZFA_F_INSTANCE flag in step with the name. A neutral data
// record hangs on the object's attachments, and must be set before entries can be added or
// propagated to the registered host.
constexpr int kSize = ZFA_NAME_SIZE;

// Directory listings kept between look-ups. A directory whose modification
// and change times (whole seconds) lay kSettled seconds before its listing
// began cannot change unseen while both stay, so the kept names answer until
// one moves; younger directories are listed every time.
constexpr int64_t kSettled = 2;
// When the table reaches this many directories it is emptied as a whole; nothing tracks which
// listing was used last.
constexpr size_t kKeptMax = 256;
// Inode and both times identify the directory state the names belong to. The names are shared, so
// a caller still looping over them is unaffected when the table is cleared or the entry replaced.
struct KeptListing {
  uint64_t ino = 0;
  int64_t mtime = 0, ctime = 0;
  std::shared_ptr<const std::vector<std::string>> names;
};
// Guards g_kept alone. It is not held while a directory is being listed, so two threads may list
// the same one and the later store wins.
std::mutex g_kept_lock;
std::unordered_map<std::string, KeptListing> g_kept;

// The pattern is formed by appending "*" directly, so dir must already end with its separator. A
// directory that can't be listed gives an empty vector, not a null pointer.
std::shared_ptr<const std::vector<std::string>> directory_names(const std::string& dir) {
  btk_stat_t st{};
  // A directory without readable times is still listed, but the result is not kept, since nothing
  // could later prove it current.
  const bool dated = btk_stat(dir.c_str(), &st) == 0;
  if (dated) {
    std::lock_guard<std::mutex> hold(g_kept_lock);
    auto it = g_kept.find(dir);
    if (it != g_kept.end() && it->second.ino == st.ino && it->second.mtime == st.mtime &&
        it->second.ctime == st.ctime)
      return it->second.names;
  }
  // Taken before the listing starts, so that the age test counts from the earliest moment at which
  // names were read.
  const int64_t started = btk_time(nullptr);
  auto names = std::make_shared<std::vector<std::string>>();
  btk_finddata_t data{};
  intptr_t handle = btk_findfirst((dir + "*").c_str(), &data);
  if (handle != -1) {
    // The first find call has already filled data, hence the test at the end of the loop.
    do names->emplace_back(data.name);
    while (btk_findnext(handle, &data) == 0);
    btk_findclose(handle);
  }
  // Times are whole seconds, so a second change within the same second would not show. With a
  // modification time of 100, a listing begun at 101 is dropped and one begun at 102 is kept,
  // provided the change time is as old.
  if (dated && started - st.mtime >= kSettled && started - st.ctime >= kSettled) {
    std::lock_guard<std::mutex> hold(g_kept_lock);
    if (g_kept.size() >= kKeptMax) g_kept.clear();
    // The times stored are those read before the listing. If the directory changes in between, the
    // next stat differs from them and the names are read again.
    g_kept[dir] = KeptListing{st.ino, st.mtime, st.ctime, names};
  }
  return names;
}

// Every version of name.ext in the object's directory (0: the file
// without one); exact-case matches, and on a case-blind location the others.
bool list_versions(Zfa* z, std::vector<int>* out) {
  char dir[kSize], file[kSize];
  if (zfa_get_file_name(z, ZFA_NM_DEVICE | ZFA_NM_PATH, dir) != ZFA_OK ||
      zfa_get_full_name_low(z, file, 0, ZFA_NM_NAME | ZFA_NM_EXT) != ZFA_OK)
    return false;
  // An object without a directory means the current one; the trailing separator is what
  // directory_names needs.
  const std::string directory = dir[0] != '\0' ? dir : (zfa_windows_style() ? ".\\" : "./");
  const bool case_blind = zfaloc_call_F(z, ZfaCaseSensitiveLoc) == 0;
  const size_t length = std::strlen(file);
  const auto names = directory_names(directory);  // held: the loop borrows it
  for (const std::string& name : *names) {
    // Just the first length bytes are compared here; what follows them is judged below.
    bool exact = std::strncmp(name.c_str(), file, length) == 0;
    if (!exact && !(case_blind && btk_strnicmp(name.c_str(), file, length) == 0)) continue;
    const char* rest = name.c_str() + length;
    // For file "a.prt", the entry "a.prt" gives 0 and "a.prt.3" gives 3, while "a.prtx" stays at
    // -1 and is skipped, as does a suffix whose parsed number is not positive.
    int version = -1;
    if (*rest == '\0') version = 0;
    else if (*rest == '.') version = zfa_parse_version_number(rest + 1) > 0 ? zfa_parse_version_number(rest + 1) : -1;
    // On a case-blind location "a.prt.3" and "A.PRT.3" both yield 3, which must appear once:
    // zfa_resolve_version counts positions in this list.
    if (version >= 0 && std::find(out->begin(), out->end(), version) == out->end()) out->push_back(version);
  }
  // Ascending order is relied on by zfa_resolve_version, which takes back() as the highest version
  // and looks for an unversioned file at front().
  std::sort(out->begin(), out->end());
  return true;
}

}  // namespace

// A cheap prefix test that ignores case whatever the location does, so 1 means "perhaps" and not
// that the file exists. An empty stem matches the first entry there is. As with directory_names,
// dir needs its trailing separator.
int zfa_dir_may_hold(const char* dir, const char* stem) {
  const size_t length = std::strlen(stem);
  const auto names = directory_names(dir);
  for (const std::string& name : *names)
    if (btk_strnicmp(name.c_str(), stem, length) == 0) return 1;
  return 0;
}

namespace {

// One record per object, allocated with new and owned by the object's attachment slot. The bytes
// are the record's own copy.
struct NeutralData {
  int32_t identifier = 0;
  std::vector<unsigned char> data;
  std::vector<void*> entries;  // instantiator entries, owned by the host
};
// A copy of the host's structure, but the instantiators pointer inside it still refers to the
// host's array, which has to outlive its registration.
ZfaNdHost g_nd_host{};
int g_nd_kind = -1;
void free_nd(void* value) { delete static_cast<NeutralData*>(value); }
// Duplicates the bytes, while the entry pointers are copied as they are, so both records then
// refer to the same host entries.
void copy_nd(void* source, void** destination) { *destination = new NeutralData(*static_cast<NeutralData*>(source)); }
// Registers the attachment kind with its free and copy functions on first use; each access to a
// slot passes through here, so the kind is set before it is used.
int nd_kind() {
  once_init_check(free_nd, copy_nd, nullptr, &g_nd_kind);
  return g_nd_kind;
}
// With create 0 the result may be null when nothing was attached. Even an existing slot may hold a
// null record, so callers test both.
NeutralData** nd_slot(Zfa* z, int create) {
  return reinterpret_cast<NeutralData**>(zel_attachment_slot(&z->attachments, nd_kind(), create));
}

}  // namespace

// Changes the type only where this can't contradict the extension. A type without an extension is
// compatible with every other; two different extensions, compared without regard to case, are
// refused.
int zfa_put_obj_type_keep_ext(Zfa* z, int type) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  // Negative types other than ZFA_TYPE_DIR have no entry to ask for, so they count as having no
  // extension.
  const char* now = z->obj_type >= 0 || z->obj_type == ZFA_TYPE_DIR ? obj_type_extension(z->obj_type) : "";
  const char* next = type >= 0 || type == ZFA_TYPE_DIR ? obj_type_extension(type) : "";
  if (now[0] != '\0' && next[0] != '\0' && btk_stricmp(now, next) != 0) {
    dbg_err_crash("zfa_put_obj_type_keep_ext", "extension mismatch");
    return ZFA_ERR_FAIL;
  }
  // When a directory becomes a type without extension, the directory's extension has to go first,
  // or it would stay behind in the name.
  if (z->obj_type == ZFA_TYPE_DIR && next[0] == '\0' && zfa_put_component(z, ZFA_EXT, "", 0, 0) != ZFA_OK) {
    dbg_err_crash("zfa_put_obj_type_keep_ext", "can't clear");
    return ZFA_ERR_FAIL;
  }
  // Assigned after the last check, so a refused change leaves the old type in place.
  z->obj_type = type;
  return ZFA_OK;
}

// Stores the version that zfa_version_and_revision determines in the object itself, not just in
// out. Kind 5 is handled as kind 2.
int zfa_find_version(Zfa* z, int kind, int* out) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  int version = 0;
  char revision[ZFA_NAME_SIZE];
  int status = zfa_version_and_revision(z, kind == 5 ? 2 : kind, &version, revision);
  if (status != ZFA_OK) return status;
  // The revision goes in before the version; if it can't be stored, the version and out remain as
  // they were.
  if (revision[0] != '\0' && (status = zfa_put_component(z, ZFA_ITER, revision, -1, 0)) != ZFA_OK) return status;
  zfa_set_version(z, version);
  if (out != nullptr) *out = version;
  return ZFA_OK;
}
int zfa_find_highest_version(Zfa* z, int* out) { return zfa_find_version(z, 1, out); }
int zfa_find_next_version(Zfa* z, int* out) { return zfa_find_version(z, 2, out); }

// Returns the number of versions, or -1 on failure. On success *out is a new array which the
// caller releases with xar_free, also when the count is 0.
int zfa_get_versions(Zfa* z, int** out) {
  if (!zfa_valid(z) || out == nullptr) return -1;
  zfa_trace("zfa_get_versions", "Find all versions of this file.");
  std::vector<int> versions;
  if (!list_versions(z, &versions)) return -1;
  *out = static_cast<int*>(xar_alloc(0, sizeof(int), 8));
  if (*out == nullptr) return -1;
  if (!versions.empty() && xar_append(out, static_cast<int>(versions.size()), versions.data()) == nullptr) {
    xar_free(out);
    return -1;
  }
  return xar_count(out);
}

// Turns the version in the object into one that exists on disk: 0 asks for the highest, a negative
// number counts back from it, and a positive one must be present. The object is left unchanged
// when the answer is ZFA_ERR_ABSENT.
int zfa_resolve_version(Zfa* z) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  std::vector<int> versions;
  if (!list_versions(z, &versions) || versions.empty()) return ZFA_ERR_ABSENT;
  const int version = z->version;
  // With a revision set, version 0 is not a request for the highest; it falls through and is
  // looked up as the file without a version.
  if (version == 0 && comp_len(z, ZFA_ITER) == 0) {
    zfa_set_version(z, versions.back());
    return ZFA_OK;
  }
  if (version < 0) {
    // For versions 1, 2 and 5, -1 gives 5, -2 gives 2 and -3 gives 1; -4 reaches past the oldest
    // and is absent. Gaps in the numbering are not counted.
    size_t back = static_cast<size_t>(-version);
    if (back > versions.size()) return ZFA_ERR_ABSENT;
    zfa_set_version(z, versions[versions.size() - back]);
    return ZFA_OK;
  }
  if (std::find(versions.begin(), versions.end(), version) != versions.end()) return ZFA_OK;
  // "a.prt.1" also names the first file when it was kept without a version.
  if (version == 1 && versions.front() == 0) {
    zfa_set_version(z, 0);
    return ZFA_OK;
  }
  return ZFA_ERR_ABSENT;
}

// Orders two objects as strcmp would: by location type, then name, then version if wanted. Invalid
// objects sort before valid ones and equal each other.
int zfa_compare(Zfa* a, Zfa* b, int with_versions) {
  if (!zfa_valid(a) || !zfa_valid(b)) return zfa_valid(a) ? 1 : zfa_valid(b) ? -1 : 0;
  if (a->location_type != b->location_type) return a->location_type - b->location_type;
  char ta[kSize], tb[kSize];
  // Version and revision are left out of the text so that they can't decide the order here. A name
  // that can't be built compares as empty.
  if (zfa_get_full_name_low(a, ta, 0, ZFA_NM_ALL & ~(ZFA_NM_VERSION | ZFA_NM_REVISION)) != ZFA_OK) ta[0] = '\0';
  if (zfa_get_full_name_low(b, tb, 0, ZFA_NM_ALL & ~(ZFA_NM_VERSION | ZFA_NM_REVISION)) != ZFA_OK) tb[0] = '\0';
  // The first object's location decides the case rule for both; the location types are already
  // known to be equal.
  int sensitive = zfaloc_call_F(a, ZfaCaseSensitiveLoc);
  int order = sensitive != 0 ? std::strcmp(ta, tb) : btk_stricmp(ta, tb);
  // Where the location keeps no versions the numbers are ignored, even if with_versions is set.
  if (order != 0 || !with_versions || !zfa_loc_keeps_versions(a)) return order;
  return a->version - b->version;
}

int zfa_get_family_parts(Zfa* z, char* name_or_generic, char* instance) {
  if (!zfa_valid(z) || name_or_generic == nullptr || instance == nullptr) return ZFA_ERR_BAD_NAME;
  char name[kSize];
  if (zfa_get_name_field(z, name) != ZFA_OK) return ZFA_ERR_FAIL;
  // Split into local buffers first, so the caller's buffers are written only on success. Each of
  // them should hold ZFA_NAME_SIZE bytes.
  char generic[kSize], inst[kSize];
  if (split_instance_notation(name, generic, inst) != 0) return ZFA_ERR_FAIL;
  std::memcpy(name_or_generic, generic, std::strlen(generic) + 1);
  std::memcpy(instance, inst, std::strlen(inst) + 1);
  return ZFA_OK;
}

int zfa_get_family_parts_wide(Zfa* z, WCHAR* name_or_generic, WCHAR* instance) {
  if (name_or_generic == nullptr || instance == nullptr) return ZFA_ERR_BAD_NAME;
  char generic[kSize], inst[kSize];
  const int status = zfa_get_family_parts(z, generic, inst);
  if (status != ZFA_OK) return status;
  // If either half fails to convert, both outputs are emptied, so a caller never sees one half
  // without the other.
  if (!zel_wide::to_wide(generic, name_or_generic, kSize) || !zel_wide::to_wide(inst, instance, kSize)) {
    name_or_generic[0] = 0;
    instance[0] = 0;
    return ZFA_ERR_FAIL;
  }
  return ZFA_OK;
}

// Makes a plain name an instance of itself as generic: "bolt" with instance "m6" becomes
// "m6<bolt>". An existing instance is not replaced.
int zfa_set_family_instance(Zfa* z, const char* instance) {
  if (!zfa_valid(z) || instance == nullptr) return ZFA_ERR_BAD_NAME;
  char name[kSize];
  if (zfa_get_name_field(z, name) != ZFA_OK) return ZFA_ERR_BAD_NAME;
  // The name already carries an instance: the same one, compared exactly, succeeds without a
  // change, and another reports ZFA_ERR_INSTANCE_DIFFERS.
  if (z->flags & ZFA_F_INSTANCE) {
    char generic[kSize], inst[kSize];
    if (split_instance_notation(name, generic, inst) != 0) return ZFA_ERR_BAD_NAME;
    return std::strcmp(inst, instance) == 0 ? ZFA_OK : ZFA_ERR_INSTANCE_DIFFERS;
  }
  const std::string whole = std::string(instance) + "<" + name + ">";
  // The size leaves out the terminator, so at most kSize - 1 characters pass.
  if (whole.size() >= static_cast<size_t>(kSize)) return ZFA_ERR_BAD_NAME;
  int status = zfa_put_component(z, ZFA_NAME, whole.c_str(), -1, 0);
  if (status == ZFA_OK) z->flags |= ZFA_F_INSTANCE;
  return status;
}

// Recognises an instance name in an object whose components are already filled, and returns 1 if
// it was one. Extension, type and both halves of the name are checked before anything in the
// object changes.
int zfa_detect_instance(Zfa* z) {
  if (!zfa_valid(z) || comp_len(z, ZFA_EXT) == 0) return 0;
  const int type = obj_type_from_ext(comp_str(z, ZFA_EXT).c_str());
  if (type < 0 || !obj_type_allows_instance(type)) return 0;
  const std::string name = comp_str(z, ZFA_NAME);
  char generic[kSize], inst[kSize];
  if (split_instance_notation(name.c_str(), generic, inst) != 0 || inst[0] == '\0' || generic[0] == '\0') return 0;
  zfa_lower_name(z);
  z->flags |= ZFA_F_INSTANCE;
  zfa_type_from_extension(z, comp_len(z, ZFA_NAME), 0);
  return 1;
}

// The reverse of zfa_set_family_instance: "m6<bolt>" becomes "bolt" and "m6" goes to instance, if
// given. A name without an instance returns 0 untouched, so a second call does nothing.
int zfa_instance_to_generic(Zfa* z, char* instance, int rename) {
  if (!zfa_valid(z)) return 0;
  const std::string name = comp_str(z, ZFA_NAME);
  char generic[kSize], inst[kSize];
  if (split_instance_notation(name.c_str(), generic, inst) != 0 || inst[0] == '\0') return 0;
  if (zfa_put_component(z, ZFA_NAME, generic, -1, 0) != ZFA_OK) return 0;
  z->flags &= ~ZFA_F_INSTANCE;
  if (instance != nullptr) std::memcpy(instance, inst, std::strlen(inst) + 1);
  // A location that indexes instances keeps the instance's revision.
  if (rename && zfa_uses_inst_index(z) == 0) {
    zfa_put_component(z, ZFA_ITER, "", 0, 0);
    z->version = 0;
  }
  return 1;
}

// Splits a file name into separate buffers, each optional except that family mode needs both name
// and instance. Buffers that are given should hold ZFA_NAME_SIZE bytes.
int zfa_parse_to_family_components(const WCHAR* text, int family, char* location, int* location_type, char* name,
                                   char* instance, char* ext, char* revision, int* version) {
  const char* fn = "zfa_parse_to_family_components";
  if (text == nullptr || zel_wide::len(text) >= kSize - 1 ||
      (family && (name == nullptr || instance == nullptr)))
    return ZFA_ERR_BAD_NAME;
  char native[kSize];
  if (!zel_wide::to_native(text, native)) {
    dbg_err_crash(fn, "bad string");
    return ZFA_ERR_BAD_NAME;
  }
  char plain[kSize] = "", e[kSize] = "", rev[kSize] = "";
  int ver = 0;
  // Location details need the whole name parsed into a temporary object. Without them the tail
  // parser is enough and no object is allocated.
  if (location != nullptr || location_type != nullptr) {
    Zfa* whole = nullptr;
    if (zfa_alloc_zel_file(&whole) != ZFA_OK) return ZFA_ERR_NO_MEMORY;
    int status = zfa_put_name_parse(native, 1, 0, 0, whole, -1);
    if (status == ZFA_OK && location != nullptr) status = zfa_get_dir_name(whole, location);
    if (status == ZFA_OK) {
      if (location_type != nullptr) *location_type = whole->location_type;
      // Components are copied by length and terminated here, so the code does not depend on a
      // terminator in the object.
      std::memcpy(plain, comp_ptr(whole, ZFA_NAME), static_cast<size_t>(comp_len(whole, ZFA_NAME)));
      plain[comp_len(whole, ZFA_NAME)] = '\0';
      std::memcpy(e, comp_ptr(whole, ZFA_EXT), static_cast<size_t>(comp_len(whole, ZFA_EXT)));
      e[comp_len(whole, ZFA_EXT)] = '\0';
      zfa_get_string_version(whole, rev);
      ver = whole->version;
    }
    // Released before the status is looked at, so that a failed parse does not leak the object.
    zfa_free_zel_file(&whole);
    if (status != ZFA_OK) return status;
  } else if (zfa_parse_filename_tail(native, nullptr, plain, e, rev, &ver, nullptr, nullptr) != ZFA_OK) {
    dbg_err_crash(fn, "parse_tail failed");
    return ZFA_ERR_INVALID;
  }
  if (family) {
    char generic[kSize], inst[kSize];
    if (split_instance_notation(plain, generic, inst) == 0) {
      std::memcpy(name, generic, std::strlen(generic) + 1);
      std::memcpy(instance, inst, std::strlen(inst) + 1);
    } else {
      // A name that can't be split is not an error for the caller: the whole text is returned as
      // name, with an empty instance and ZFA_OK.
      dbg_err_crash(fn, "bad family");
      std::memcpy(name, plain, std::strlen(plain) + 1);
      instance[0] = '\0';
    }
  } else if (name != nullptr) {
    std::memcpy(name, plain, std::strlen(plain) + 1);
  }
  if (ext != nullptr) std::memcpy(ext, e, std::strlen(e) + 1);
  if (revision != nullptr) std::memcpy(revision, rev, std::strlen(rev) + 1);
  if (version != nullptr) *version = ver;
  return ZFA_OK;
}

// Gives the object a new unique name, in its own directory if that passes the access check and
// otherwise wherever zel_unique_temp_name puts it when no directory is passed.
int zfa_make_temp_name(Zfa* z, int type) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  char dir[kSize] = "";
  bool own = z->obj_type != ZFA_TYPE_UNDECIDED && zfa_location_accessible(z) != 0 &&
             zfa_get_file_name(z, ZFA_NM_DEVICE | ZFA_NM_PATH, dir) == ZFA_OK && dir[0] != '\0';
  if (own) {
    Zfa* directory = zfa_new_from_dir_name(dir);
    own = directory != nullptr && zfa_access(directory, 2) == 1;
    zfa_free_zel_file(&directory);
  }
  // The text may have been filled before a later check failed; clearing it keeps the two variables
  // in agreement.
  if (!own) dir[0] = '\0';
  std::string suffix;
  // The suffix is the type's extension in lower case with its dot. Directories, negative types and
  // types without extension get none.
  if (type != ZFA_TYPE_DIR && type >= 0) {
    const char* ext = obj_type_extension(type);
    if (ext[0] != '\0') {
      suffix = std::string(".") + ext;
      for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  char name[kSize];
  if (!zel_unique_temp_name(own ? dir : nullptr, "zfa", suffix.c_str(), name)) return ZFA_ERR_FAIL;
  std::string text = name;
  if (type == ZFA_TYPE_DIR) text += '/';
  // Checked after the slash was added, because a name that just filled the buffer would no longer
  // fit.
  if (text.size() >= static_cast<size_t>(kSize)) return ZFA_ERR_FAIL;
  char parse[kSize];
  std::memcpy(parse, text.c_str(), text.size() + 1);
  // The name is parsed into a fresh object and copied over at the end, so a failure to parse or to
  // set the type leaves z with its old name.
  Zfa* fresh = nullptr;
  if (zfa_alloc_zel_file(&fresh) != ZFA_OK) return ZFA_ERR_NO_MEMORY;
  int status = zfa_put_name_parse(parse, 1, 0, type == ZFA_TYPE_DIR ? 1 : 0, fresh, -1);
  if (status == ZFA_OK) {
    if (type == ZFA_TYPE_DIR) fresh->obj_type = ZFA_TYPE_DIR;
    else status = zfa_put_obj_type(fresh, type);
  }
  if (status == ZFA_OK) status = zfa_copy(fresh, z);
  zfa_free_zel_file(&fresh);
  return status;
}

// Replaces the whole record, so entries added to the previous one are dropped as well. Null data
// is accepted when size is 0.
int zfa_set_nd_record(Zfa* z, int32_t identifier, const void* data, int32_t size) {
  if (!zfa_valid(z) || size < 0 || (size > 0 && data == nullptr)) return ZFA_ERR_INVALID;
  NeutralData** slot = nd_slot(z, 1);
  if (slot == nullptr) return ZFA_ERR_NO_MEMORY;
  delete *slot;
  *slot = new NeutralData;
  (*slot)->identifier = identifier;
  const auto* bytes = static_cast<const unsigned char*>(data);
  (*slot)->data.assign(bytes, bytes + size);
  return ZFA_OK;
}

// Hands out pointers into the record, not copies. They end with the record, and list may also move
// when zfa_add_nd_entry lets the vector grow. Each output is optional.
int zfa_get_nd_record(Zfa* z, int* count, void** list, int32_t* identifier, const void** data) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  NeutralData** slot = nd_slot(z, 0);
  if (slot == nullptr || *slot == nullptr) return ZFA_ERR_ABSENT;
  if (count != nullptr) *count = static_cast<int>((*slot)->entries.size());
  if (list != nullptr) *list = (*slot)->entries.empty() ? nullptr : (*slot)->entries.data();
  if (identifier != nullptr) *identifier = (*slot)->identifier;
  if (data != nullptr) *data = (*slot)->data.data();
  return ZFA_OK;
}

// Passes the record itself from one object to the other without copying, so pointers into it stay
// good; a record that the target had is deleted.
int zfa_move_nd_record(Zfa* from, Zfa* to) {
  if (!zfa_valid(from) || !zfa_valid(to)) return ZFA_ERR_INVALID;
  NeutralData** source = nd_slot(from, 0);
  if (source == nullptr || *source == nullptr) return ZFA_ERR_ABSENT;
  // Taken out of its slot first, so that two objects never own it at once. If the target slot
  // can't be made, it is put back.
  NeutralData* moving = *source;
  *source = nullptr;
  NeutralData** target = nd_slot(to, 1);
  if (target == nullptr) {
    *nd_slot(from, 0) = moving;
    return ZFA_ERR_NO_MEMORY;
  }
  delete *target;
  *target = moving;
  return ZFA_OK;
}

// Entries belong to a record, so zfa_set_nd_record has to come first; without one the entry is
// refused.
int zfa_add_nd_entry(Zfa* z, void* entry) {
  if (!zfa_valid(z) || entry == nullptr) return ZFA_ERR_INVALID;
  NeutralData** slot = nd_slot(z, 0);
  if (slot == nullptr || *slot == nullptr) return ZFA_ERR_ABSENT;
  (*slot)->entries.push_back(entry);
  return ZFA_OK;
}

// Null clears the registration, after which zfa_nd_propagate returns 0 at once.
void zfa_set_nd_host(const ZfaNdHost* host) { g_nd_host = host != nullptr ? *host : ZfaNdHost{}; }

// Offers the record to each registered instantiator and returns how many accepted it, 0 being
// their sign of success. One that fails does not stop the rest. A record without entries is not
// offered at all.
int zfa_nd_propagate(Zfa* z) {
  if (!zfa_valid(z) || g_nd_host.instantiate == nullptr) return 0;
  NeutralData** slot = nd_slot(z, 0);
  if (slot == nullptr || *slot == nullptr || (*slot)->entries.empty()) return 0;
  if (g_nd_host.instantiators == nullptr) {
    dbg_info_msg("zelvo_get_ndreg", "NOT REGISTERED");
    return 0;
  }
  const NeutralData& record = **slot;
  int succeeded = 0;
  for (int i = 0; i < g_nd_host.count; ++i)
    if (g_nd_host.instantiate(g_nd_host.instantiators[i], record.identifier, record.data.data(),
                              static_cast<int32_t>(record.data.size()), z) == 0)
      ++succeeded;
  // With 3 instantiators and 2 successes the message reads "1 out of 3"; the failure is reported
  // there and through the returned count.
  if (succeeded < g_nd_host.count) {
    char name[kSize] = "";
    zfa_get_full_name(z, name);
    dbg_info_msg("ndinst_propagate", ": %d out of %d ND instantiators failed for %s", g_nd_host.count - succeeded,
                 g_nd_host.count, name);
  }
  return succeeded;
}
