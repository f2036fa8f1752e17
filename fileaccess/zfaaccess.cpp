// Access checks, the write probe, and owners of files.
#include <atomic>
#include <cstring>
#include <string>

#include "baselib/sandbox.h"

#include "coreservices/dbg.h"
#include "fileaccess/zfaaccess.h"
#include "fileaccess/zfadircache.h"
#include "fileaccess/zfadrive.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "intl/conv.h"
#include "plat/access.h"
#include "plat/dir.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/owner.h"
#include "rtlcore/wrappers.h"
#include "zfa_internal.h"

namespace {

constexpr int kAccountSize = 32;
constexpr int kFileNameMask = ZFA_NM_DEVICE | ZFA_NM_PATH | ZFA_NM_NAME | ZFA_NM_EXT | ZFA_NM_VERSION;

bool widen(const char* text, WCHAR* out) {
  int used = 0;
  return text != nullptr && btk_native_to_wide(out, ZFA_NAME_SIZE, &used, text, -1) == 0;
}

// One trailing separator goes, unless it follows another or a drive colon.
void strip_separator(char* path) {
  size_t len = std::strlen(path);
  if (len > 1 && zfa_is_sep(path[len - 1]) && !zfa_is_sep(path[len - 2]) && path[len - 2] != ':')
    path[len - 1] = '\0';
}

bool remote_drive(const char* path) {
  const ZfaDriveRecord* drive = zfafs_path_drive_record(path);
  return drive != nullptr && drive->info.drive_type == static_cast<int32_t>(DRIVE_REMOTE);
}

int write_test(Zfa* z, const char* path, bool use_file_name) {
  char directory[ZFA_NAME_SIZE];
  int mask = ZFA_NM_DEVICE | ZFA_NM_PATH | (use_file_name ? 0 : ZFA_NM_HOST);
  if (zfa_get_file_name(z, mask, directory) != ZFA_OK) directory[0] = '\0';
  if (directory[0] == '\0') {
    Zfa* cur = zfa_cur_dir();
    if (cur == nullptr || zfa_get_location_string(cur, directory, nullptr) != ZFA_OK) return 0;
  }
  // A network file system may answer the permission bits wrongly for the
  // server's own rules: only making a file tells.
  if (remote_drive(directory)) return zfafs_write_probe(directory);
  return CheckNTFSAccess(path, ZFA_WRITE_ACCESS_MASK);
}

// Copies an account name into a 32-character buffer; false when too long.
bool put_account(const WCHAR* name, char* out) {
  char text[ZFA_NAME_SIZE];
  int used = 0;
  if (btk_wide_to_native(text, ZFA_NAME_SIZE, &used, name, -1) != 0 || std::strlen(text) >= kAccountSize) return false;
  std::memcpy(out, text, std::strlen(text) + 1);
  return true;
}

bool account_of(PSID sid, char* out) {
  WCHAR name[kAccountSize], domain[ZFA_NAME_SIZE];
  DWORD name_length = kAccountSize, domain_length = ZFA_NAME_SIZE;
  SID_NAME_USE use{};
  return LookupAccountSidW(nullptr, sid, name, &name_length, domain, &domain_length, &use) && put_account(name, out);
}

bool sid_of(const char* account, SID* sid, SID_NAME_USE* use) {
  WCHAR wide[ZFA_NAME_SIZE], domain[ZFA_NAME_SIZE];
  if (!widen(account, wide)) return false;
  DWORD size = sizeof(SID), domain_length = ZFA_NAME_SIZE;
  return LookupAccountNameW(nullptr, wide, sid, &size, domain, &domain_length, use);
}

}  // namespace

namespace {

int check_access_direct(const char* path, int mask) {
  WCHAR wide[ZFA_NAME_SIZE];
  if (!widen(path, wide)) return 0;
  return plat::effective_access(wide, static_cast<DWORD>(mask) == ZFA_WRITE_ACCESS_MASK) ? 1 : 0;
}

// A recording or replaying sandbox must see every check, so that a replay
// answers as the recorded run did; the choice is made once.
int check_access_sandboxed(const char* path, int mask) {
  return btkSbSoftSyncCall("CheckNTFSAccess", check_access_direct, path, mask);
}

std::atomic<int (*)(const char*, int)> g_check_access{nullptr};

}  // namespace

int CheckNTFSAccess(const char* path, DWORD mask) {
  auto check = g_check_access.load(std::memory_order_acquire);
  if (check == nullptr) {
    check = btkSbModeFlags() != 0 ? check_access_sandboxed : check_access_direct;
    g_check_access.store(check, std::memory_order_release);
  }
  return check(path, static_cast<int>(mask));
}

int Win32_zfa_access_work(Zfa* z, int mode, int use_file_name) {
  if (!zfa_valid(z)) return 0;
  if (comp_len(z, ZFA_LOC2) == 1 && comp_ptr(z, ZFA_LOC2)[0] == '/') return mode == 0 || mode == 4 ? 1 : 0;
  if (mode != 0 && mode != 1 && mode != 2 && mode != 4) {
    dbg_info_msg("Win32_zfa_access_work", "bad mode %d", mode);
    return 0;
  }
  char path[ZFA_NAME_SIZE];
  int status = use_file_name ? zfa_get_file_name(z, kFileNameMask, path) : zfa_get_full_name(z, path);
  if (status != ZFA_OK) return 0;
  strip_separator(path);
  WCHAR wide[ZFA_NAME_SIZE];
  if (!widen(path, wide)) return 0;
  DWORD attributes = btk_GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  switch (mode) {
    case 0:
      return 1;
    case 1: {
      btk_stat_t st{};
      return btk_wstat(wide, &st) == 0 && (st.mode & 0xF000) == _S_IFREG && (st.mode & _S_IEXEC) ? 1 : 0;
    }
    case 2:
      if (z->obj_type != ZFA_TYPE_DIR && (attributes & FILE_ATTRIBUTE_READONLY)) return 0;
      return write_test(z, path, use_file_name != 0);
    default:  // 4
      if (!use_file_name || remote_drive(path)) return 1;
      return CheckNTFSAccess(path, ZFA_READ_ACCESS_MASK);
  }
}

int zfafs_write_probe(const char* directory) {
  if (directory == nullptr) return 0;
  std::string dir = directory;
  if (dir.size() > 1 && zfa_is_sep(dir.back()) && dir[dir.size() - 2] != ':') dir.pop_back();
  WCHAR wide_dir[ZFA_NAME_SIZE];
  btk_stat_t before{};
  if (!widen(dir.c_str(), wide_dir) || btk_wstat(wide_dir, &before) != 0) return 0;
  int word = -1;
  if (zfa_dir_cache_write_word(directory, &word) && word != -1) return word;
  std::string base = dir;
  if (!base.empty() && !zfa_is_sep(base.back())) base += zfa_separator();
  base += "write.acc";
  int answer = 0;
  // Never touch a file that is there already: the probe takes a free name.
  for (int version = 0; version < 64; ++version) {
    std::string probe = version == 0 ? base : base + "." + std::to_string(936 + version);
    WCHAR wide[ZFA_NAME_SIZE];
    if (!widen(probe.c_str(), wide)) break;
    int fd = btk_wopen(wide, _O_CREAT | _O_EXCL | _O_WRONLY, _S_IWRITE | 0x100);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    btk_close(fd);
    btk_DeleteFileW(wide);
    btk_utimbuf_t times{before.atime, before.mtime};
    btk_wutime(wide_dir, &times);
    answer = 1;
    break;
  }
  zfa_dir_cache_set_write_word(directory, answer);
  return answer;
}

int zfa_get_owners(const char* path, char* owner, char* group, char* second_owner) {
  const char* fn = "zfa_get_owners";
  WCHAR wide[ZFA_NAME_SIZE];
  alignas(8) BYTE descriptor[sizeof(SECURITY_DESCRIPTOR) + 2 * sizeof(SID)];
  DWORD needed = 0;
  if (!widen(path, wide) || !GetFileSecurityW(wide, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION,
                                              descriptor, sizeof descriptor, &needed)) {
    dbg_info_msg(fn, "GetFileSecurity failed: %d", static_cast<int>(GetLastError()));
    return 1;
  }
  BOOL defaulted = FALSE;
  if (group != nullptr) {
    PSID sid = nullptr;
    if (!GetSecurityDescriptorGroup(descriptor, &sid, &defaulted)) {
      dbg_info_msg(fn, "GetSecurityDescriptorGroup failed: %d", static_cast<int>(GetLastError()));
      return 1;
    }
    if (!account_of(sid, group)) {
      dbg_info_msg(fn, "LookupAccountSid for group failed: %d", static_cast<int>(GetLastError()));
      return 1;
    }
  }
  if (owner != nullptr || second_owner != nullptr) {
    PSID sid = nullptr;
    if (!GetSecurityDescriptorOwner(descriptor, &sid, &defaulted)) {
      dbg_info_msg(fn, "GetSecurityDescriptorOwner failed: %d", static_cast<int>(GetLastError()));
      return 1;
    }
    char name[kAccountSize];
    if (!account_of(sid, name)) {
      dbg_info_msg(fn, "LookupAccountSid for owner failed: %d", static_cast<int>(GetLastError()));
      return 1;
    }
    if (owner != nullptr) std::memcpy(owner, name, std::strlen(name) + 1);
    if (second_owner != nullptr) std::memcpy(second_owner, name, std::strlen(name) + 1);
  }
  return 0;
}

int zfa_chown(const char* path, const char* owner, const char* group) {
  const char* fn = "zfa_chown";
  SECURITY_DESCRIPTOR descriptor;
  if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION)) {
    dbg_err_crash(fn, "InitializeSecurityDescriptor failed: %d", static_cast<int>(GetLastError()));
    return 1;
  }
  SID owner_sid{}, group_sid{};
  SID_NAME_USE use{};
  if (!sid_of(owner, &owner_sid, &use)) {
    dbg_err_crash(fn, "LookupAccountName failed: %d", static_cast<int>(GetLastError()));
    return 1;
  }
  // User and group names overlap on Linux ("root"): a group is asked for.
  bool group_found = sid_of(group, &group_sid, &use);
  if (group_found && use != SidTypeGroup && group != nullptr && std::strchr(group, '\\') == nullptr)
    group_found = sid_of(("Unix Group\\" + std::string(group)).c_str(), &group_sid, &use);
  if (!group_found) {
    dbg_err_crash(fn, "LookupAccountName failed: %d", static_cast<int>(GetLastError()));
    return 1;
  }
  if (!SetSecurityDescriptorOwner(&descriptor, &owner_sid, FALSE)) {
    dbg_err_crash(fn, "SetSecurityDescriptorOwner failed: %d", static_cast<int>(GetLastError()));
    return 1;
  }
  if (!SetSecurityDescriptorGroup(&descriptor, &group_sid, FALSE)) {
    dbg_err_crash(fn, "SetSecurityDescriptorGroup failed: %d", static_cast<int>(GetLastError()));
    return 1;
  }
  WCHAR wide[ZFA_NAME_SIZE];
  if (!widen(path, wide) ||
      !SetFileSecurityW(wide, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION, &descriptor)) {
    dbg_err_crash(fn, "SetFileSecurity failed: %d", static_cast<int>(GetLastError()));
    return 1;
  }
  return 0;
}
