// Drive records, server clocks and the age test of the directory cache.
#include <atomic>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "baselib/btkevent.h"
#include "baselib/sandbox.h"
#include "baselib/thr.h"
#include "coreservices/dbg.h"
#include "coreservices/filekinds.h"
#include "fileaccess/zfadrive.h"
#include "fileaccess/zfaname.h"
#include "intl/conv.h"
#include "plat/dir.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/registry.h"
#include "plat/time.h"
#include "plat/volume.h"
#include "rtlcore/wrappers.h"
#include "rtlcore/xar.h"
#include "zfa_internal.h"

namespace {

// Answers which drive a path lies on and whether a directory's last-write time is old enough for a
// cached listing to be relied on. Drive records are filled on demand from the volume calls and
// kept in one table, clock offsets of remote servers in another, both behind the same lock. The
// cache test takes the drive record, reads the directory's last-write time and compares its age
// with a local or remote limit, shifting the local clock by the server's offset for remote drives.
// A listing accepted this way is later checked by comparing the stored time with the current one.
constexpr int64_t kLocalLimit = 20000000;    // 2 s in 100-ns units
constexpr int64_t kRemoteLimit = 300000000;  // 30 s
// Seconds from 1601, where FILETIME starts, to 1970, where Unix time starts.
constexpr int64_t kEpochDiff = 11644473600LL;

btk_once g_drives_once{};
thr_handle g_drives_lock = nullptr;

// Holds the lock for a scope and creates the mutex at first use, so no set-up call is needed. The
// mutex is recursive, so a thread that already holds it may enter again.
struct TableLock {
  TableLock() {
    thr_call_once(&g_drives_once, &g_drives_lock, thr_mutex_holder_init_recursive, nullptr);
    thr_mutex_lock(g_drives_lock);
  }
  ~TableLock() { thr_mutex_unlock(g_drives_lock); }
};

// Records live on the heap, one allocation each, so a reference handed out
// stays good while the table grows.
std::map<std::string, std::unique_ptr<ZfaDriveRecord>> g_drives;
// Failed requests are kept too: a non-zero status means that offset carries no meaning and that
// the server is not asked again.
struct ServerTime {
  NET_API_STATUS status;
  int64_t offset;
};
std::map<std::string, ServerTime> g_servers;  // ordered byte-wise by name

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool narrow(const WCHAR* wide, char* out, int size) {
  int used = 0;
  return btk_wide_to_native(out, size, &used, wide, -1) == 0;
}
bool widen(const char* text, WCHAR* out, int size) {
  int used = 0;
  return btk_native_to_wide(out, size, &used, text, -1) == 0;
}

// Copies at most size - 1 bytes; false (and an empty text) when it would not fit.
bool bounded_copy(char* out, size_t size, const std::string& text) {
  if (text.size() >= size) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

// "\\server\share\path", "//server/share" or "server:/export" into server and share.
void split_remote(const std::string& remote, ZfaDriveInfo* record) {
  std::string server, share;
  if (remote.size() > 2 && (remote[0] == '\\' || remote[0] == '/') && remote[1] == remote[0]) {
    size_t end = remote.find_first_of("\\/", 2);
    if (end != std::string::npos) {
      server = remote.substr(2, end - 2);
      share = remote.substr(end + 1);
    }
  } else if (size_t colon = remote.find(':'); colon != std::string::npos && colon > 0) {
    server = remote.substr(0, colon);
    share = remote.substr(colon + 1);
  }
  // Text in neither form, such as "//server" without a share, is put whole into both fields.
  if (server.empty()) server = share = remote;
  bounded_copy(record->server, sizeof record->server, server);
  bounded_copy(record->share, sizeof record->share, share);
}

// Drive facts of a root ("X:\" or a mount point).
int fill_info(const WCHAR* root, const WCHAR* connection, char letter, ZfaDriveInfo* record, int full) {
  std::memset(record, 0, sizeof *record);
  UINT type = btk_GetDriveTypeW(root);
  if (type == DRIVE_NO_ROOT_DIR) return ZFA_ERR_NO_LOCATION;
  // Without full, removable and remote drives are not asked for volume name and file system, which
  // then stay empty.
  if (full || (type != DRIVE_REMOVABLE && type != DRIVE_REMOTE)) {
    WCHAR volume[MAX_PATH] = {}, fs[32] = {};
    if (btk_GetVolumeInformationW(root, volume, MAX_PATH, nullptr, nullptr, nullptr, fs, 32)) {
      narrow(volume, record->volume_name, sizeof record->volume_name);
      narrow(fs, record->file_system, sizeof record->file_system);
    }
  }
  if (type == DRIVE_REMOTE) {
    WCHAR remote[MAX_PATH];
    DWORD length = MAX_PATH;
    // Stays empty if the connection can't be resolved, which leaves server and share empty as
    // well.
    char text[MAX_PATH] = "";
    if (WNetGetConnectionW(connection, remote, &length) == ERROR_SUCCESS) narrow(remote, text, sizeof text);
    split_remote(text, record);
  } else if (type == DRIVE_REMOVABLE) {
    // Cleared even after a full query, so a removable drive does not report a volume name or file
    // system.
    record->volume_name[0] = record->file_system[0] = '\0';
    record->media_type = letter != 0 ? zfa_removable_media_type(letter) : 11;
    record->media_class = zfa_media_class(record->media_type);
  }
  record->letter = letter;
  record->drive_type = static_cast<int32_t>(type);
  return ZFA_OK;
}

// Stores a record under its key and returns a pointer the table goes on owning. Callers hold
// TableLock and have looked the key up before; storing over an existing key would free a record
// that others may still point to.
const ZfaDriveRecord* remember(const std::string& key, const ZfaDriveInfo& info, bool local) {
  auto record = std::make_unique<ZfaDriveRecord>();
  record->info = info;
  record->ntfs = local ? 1 : 0;
  record->cacheable = record->ntfs;
  const ZfaDriveRecord* kept = record.get();
  g_drives[key] = std::move(record);
  return kept;
}

// Current time in 100-ns units since 1601, the scale of last_write, so the two can be subtracted
// directly.
int64_t now_filetime() {
  FILETIME now;
  btk_GetSystemTimeAsFileTime(&now);
  return static_cast<int64_t>((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

void trace_time(const char* path, const char* label, int64_t filetime) {
  if (!zfa_dir_cache_tracing()) return;
  std::tm local{};
  // Units of 100 ns become whole seconds of Unix time here; the milliseconds are taken from the
  // remainder in the last argument.
  plat::local_time(filetime / 10000000 - kEpochDiff, local);
  stdio_redirect_printf("nt_cache> %s %s %d/%d/%d %02d:%02d:%02d:%03d\n", path, label, local.tm_mon + 1,
                        local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                        static_cast<int>((filetime / 10000) % 1000));
}

// Last-write time of a directory (or file), 100-ns units since 1601.
bool last_write(const char* path, int64_t* out) {
  WCHAR wide[ZFA_NAME_SIZE];
  if (!widen(path, wide, ZFA_NAME_SIZE)) return false;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wide, GetFileExInfoStandard, &data)) return false;
  *out = static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                              data.ftLastWriteTime.dwLowDateTime);
  return true;
}

}  // namespace

int zfa_removable_media_type(char letter) {
  letter = upper(letter);
  WCHAR root[4] = {static_cast<WCHAR>(letter), u':', u'\\', 0};
  if (btk_GetDriveTypeW(root) != DRIVE_REMOVABLE) return 0;
  return 11;  // no device can be asked for its media
}

namespace {

// Accepts either case of the letter. The volume calls get "X:\" but the connection look-up gets
// "X:" without the backslash.
int drive_info_direct(char letter, ZfaDriveInfo* record, int full) {
  if (record == nullptr || !is_letter(letter)) return ZFA_ERR_NO_LOCATION;
  letter = upper(letter);
  WCHAR root[4] = {static_cast<WCHAR>(letter), u':', u'\\', 0};
  WCHAR device[3] = {static_cast<WCHAR>(letter), u':', 0};
  return fill_info(root, device, letter, record, full);
}

// Under a recording or replaying sandbox the 828-byte record is what a
// controller would keep as "get_win32_drive_info". No controller is ever
// made here (btkSbGetController answers null), so the drive itself answers.
int drive_info_sandboxed(char letter, ZfaDriveInfo* record, int full) {
  return drive_info_direct(letter, record, full);
}

// Null until the first query, then the function chosen for the rest of the run.
std::atomic<int (*)(char, ZfaDriveInfo*, int)> g_drive_info{nullptr};

}  // namespace

int zfa_get_drive_info(char letter, ZfaDriveInfo* record, int full) {
  auto query = g_drive_info.load(std::memory_order_acquire);
  if (query == nullptr) {
    // The sandbox mode is read just for this choice; once it is stored, a later change of the mode
    // flags has no effect.
    query = btkSbModeFlags() != 0 ? drive_info_sandboxed : drive_info_direct;
    g_drive_info.store(query, std::memory_order_release);
  }
  return query(letter, record, full);
}

// Appends to *list, or creates it when null, and the array is then the caller's. The result counts
// the whole array, including records that were in it before the call.
int zfa_list_drives(ZfaDriveInfo** list) {
  if (list == nullptr) return 0;
  if (*list == nullptr) *list = static_cast<ZfaDriveInfo*>(xar_alloc(0, sizeof(ZfaDriveInfo), 4));
  DWORD mask = btk_GetLogicalDrives();
  DWORD hidden = 0, size = sizeof hidden;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", 0,
                    KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0;
    // A missing value or one of another type hides nothing; hidden is reset because the query may
    // have written to it.
    if (RegQueryValueExW(key, u"NoDrives", nullptr, &type, reinterpret_cast<BYTE*>(&hidden), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
      hidden = 0;
    RegCloseKey(key);
  }
  for (int i = 0; i < 26; ++i) {
    // Bit 0 stands for A, so C is bit 2: the drive is listed when that bit is set in mask and
    // clear in hidden.
    if (!(mask & (1u << i)) || (hidden & (1u << i))) continue;
    ZfaDriveInfo info;
    if (zfa_get_drive_info(static_cast<char>('A' + i), &info, 0) == ZFA_OK && *list != nullptr)
      xar_append(list, 1, &info);
  }
  return *list != nullptr ? xar_count(list) : 0;
}

// Looks the letter up under its upper-case form, so "c" and "C" share one record. A failed query
// is not stored and is tried again at the next call.
const ZfaDriveRecord* zfafs_drive_record(char letter) {
  if (!is_letter(letter)) return nullptr;
  letter = upper(letter);
  TableLock lock;
  std::string key(1, letter);
  auto it = g_drives.find(key);
  if (it != g_drives.end()) return it->second.get();
  ZfaDriveInfo info;
  // Asks for the full record, since the comparison with "NTFS" needs the file system name also for
  // remote drives.
  if (zfa_get_drive_info(letter, &info, 1) != ZFA_OK) return nullptr;
  return remember(key, info, std::strcmp(info.file_system, "NTFS") == 0);
}

const ZfaDriveRecord* zfafs_path_drive_record(const char* path) {
  if (path == nullptr || path[0] == '\0') return nullptr;
  // In Windows style a path without a drive letter, such as a network path, has no record.
  if (zfa_windows_style()) return path[1] == ':' ? zfafs_drive_record(path[0]) : nullptr;
  // Elsewhere the mount point that holds the path is the key, so all paths on one volume share a
  // record.
  WCHAR wide[ZFA_NAME_SIZE], volume[ZFA_NAME_SIZE];
  if (!widen(path, wide, ZFA_NAME_SIZE) || !GetVolumePathNameW(wide, volume, ZFA_NAME_SIZE)) return nullptr;
  char key[ZFA_NAME_SIZE];
  if (!narrow(volume, key, ZFA_NAME_SIZE)) return nullptr;
  TableLock lock;
  auto it = g_drives.find(key);
  if (it != g_drives.end()) return it->second.get();
  ZfaDriveInfo info;
  if (fill_info(volume, volume, 0, &info, 1) != ZFA_OK) return nullptr;
  // Here the ntfs mark stands for "not remote", whatever the file system is called.
  return remember(key, info, info.drive_type != static_cast<int32_t>(DRIVE_REMOTE));
}

// Returns 0, leaving seconds alone, unless the drive is marked ntfs and the time can be read. Half
// a second before 1970 is -5000000 units, and adding 9999999 to the magnitude before dividing
// makes that -1 and not 0.
int nt_file_mod_time_utc(const char* path, int64_t* seconds) {
  if (path == nullptr || seconds == nullptr) return 0;
  // The windows style asks for a drive letter; natively the mount point decides.
  if (zfa_windows_style() && !(is_letter(path[0]) && path[1] == ':')) return 0;
  const ZfaDriveRecord* drive = zfafs_path_drive_record(path);
  int64_t written = 0;
  if (drive == nullptr || !drive->ntfs || !last_write(path, &written)) return 0;
  // Whole seconds, rounded down as stat gives them (also before 1970).
  int64_t units = written - kEpochDiff * 10000000;
  *seconds = units >= 0 ? units / 10000000 : -((-units + 9999999) / 10000000);
  return 1;
}

// The remote clock call counts as usable only if its entry in the current wrapper table differs
// from the one in the base table.
int zfafs_remote_time_available() {
  btk_wrapper_record current{}, base{};
  btk_wrappers_current(&current);
  btk_wrappers_base(&base);
  return current.NetRemoteTOD != base.NetRemoteTOD ? 1 : 0;
}

// Gives the server's clock minus the local one in 100-ns units: a server 5 s ahead yields
// 50000000. Each server name is asked once, and that answer is used from then on.
int zfafs_server_time_offset(const char* server, int64_t* offset) {
  if (server == nullptr || offset == nullptr || !zfafs_remote_time_available()) return 0;
  TableLock lock;
  auto it = g_servers.find(server);
  if (it == g_servers.end()) {
    WCHAR wide[ZFA_NAME_SIZE];
    // The failure status stands if the name can't be converted to wide characters.
    ServerTime answer{ERROR_INVALID_PARAMETER, 0};
    if (widen(server, wide, ZFA_NAME_SIZE)) {
      LPBYTE buffer = nullptr;
      answer.status = btk_NetRemoteTOD(wide, &buffer);
      if (answer.status == 0 && buffer != nullptr) {
        const auto* tod = reinterpret_cast<const zfa_time_of_day_info*>(buffer);
        answer.offset = (static_cast<int64_t>(tod->elapsedt) + kEpochDiff) * 10000000 - now_filetime();
      } else if (answer.status == 0) {
        // Success without a buffer carries no time, so it is stored as a failure.
        answer.status = ERROR_INVALID_PARAMETER;
      }
      if (buffer != nullptr) btk_NetApiBufferFree(buffer);
    }
    it = g_servers.emplace(server, answer).first;
  }
  *offset = it->second.status == 0 ? it->second.offset : 0;
  return it->second.status == 0 ? 1 : 0;
}

// Returns 1 when a change could still go unnoticed, and also whenever the age can't be
// established, so doubt leads to no caching.
int zfafs_dir_too_recent(const char* path, int64_t filetime) {
  if (path == nullptr) return 1;
  const ZfaDriveRecord* drive = path[0] == '\\' ? nullptr : zfafs_path_drive_record(path);
  int64_t limit = kLocalLimit, offset = 0;
  if (path[0] == '\\' || (drive != nullptr && drive->info.drive_type == static_cast<int32_t>(DRIVE_REMOTE))) {
    limit = kRemoteLimit;
    // A path starting with a backslash has no drive record and thus no server name to ask, so it
    // is reported as too recent.
    if (drive == nullptr || !zfafs_server_time_offset(drive->info.server, &offset)) {
      if (zfa_dir_cache_tracing()) stdio_redirect_printf("nt_cache> can't get remote system time for %s\n", path);
      return 1;
    }
  }
  // Unsigned on purpose: a time in the future counts as old enough.
  uint64_t age = static_cast<uint64_t>(now_filetime() - filetime + offset);
  // A local directory written 1.5 s ago has age 15000000, which is within 20000000, and is too
  // recent; at 2.5 s it passes. An age equal to the limit is still too recent.
  if (age > static_cast<uint64_t>(limit)) {
    trace_time(path, "NOT TOO RECENT", filetime);
    return 0;
  }
  trace_time(path, "TOO RECENT", filetime);
  trace_time("", "(adjusted local time)", now_filetime() + offset);
  return 1;
}

// The time is handed back for the caller to store and pass to zfafs_dir_unchanged later. It is 0
// if it was not read, and both outputs are optional.
int zfafs_dir_cache_eligible(const char* path, int* flag, int64_t* filetime) {
  int answer = 0;
  const ZfaDriveRecord* drive = zfafs_path_drive_record(path);
  int64_t written = 0;
  if (drive != nullptr && drive->cacheable && last_write(path, &written))
    answer = zfafs_dir_too_recent(path, written) ? 0 : 1;
  if (filetime != nullptr) *filetime = written;
  if (flag != nullptr) *flag = answer;
  return answer;
}

// Any difference counts as a change, including an older time. A null path or an unreadable time
// counts as changed too.
int zfafs_dir_unchanged(const char* path, int64_t stored) {
  int64_t written = 0;
  if (path == nullptr || !last_write(path, &written) || written != stored) {
    trace_time(path != nullptr ? path : "", "STALE", written);
    return 0;
  }
  trace_time(path, "OK", written);
  return 1;
}

// Answers no for every path.
int zfafs_network_can_enumerate(const char*) { return 0; }
