// The device identifier comes from the hardware address of a real network
// adapter, so that every process of the machine, in every run, names the
// same device; a machine without one keeps a random identifier in the
// user's registry instead.
#include "srcmsgtpimpl/mtpidentity.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "baselib/uuid.h"
#include "plat/crtfile.h"
#include "plat/dir.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/registry.h"
#include "rtlcore/status.h"

namespace mtp {

namespace {

using IdentityMac = std::array<uint8_t, 6>;

std::mutex identity_root_lock;
std::string identity_sysfs_root = "/sys";

std::string identity_root() {
  std::lock_guard<std::mutex> hold(identity_root_lock);
  return identity_sysfs_root;
}

// The first line of a small sysfs file, without its line end.
bool identity_read_line(const std::string& path, std::string* out) {
  FILE* f = plat::open_file_stream(path.c_str(), "r");
  if (f == nullptr) return false;
  char line[128];
  bool ok = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!ok) return false;
  line[std::strcspn(line, "\r\n")] = 0;
  *out = line;
  return true;
}

bool identity_read_int(const std::string& path, long* out) {
  std::string text;
  if (!identity_read_line(path, &text) || text.empty()) return false;
  char* end = nullptr;
  *out = std::strtol(text.c_str(), &end, 10);
  return *end == 0;
}

bool identity_parse_mac(const std::string& text, IdentityMac* out) {
  unsigned v[6];
  char tail = 0;
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6)
    return false;
  for (int i = 0; i < 6; ++i) (*out)[i] = static_cast<uint8_t>(v[i]);
  return true;
}

// The link's target; false when the entry is no symbolic link or leads nowhere.
bool identity_link_target(const std::string& link, std::string* target) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(link.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  if (data.dwReserved0 != IO_REPARSE_TAG_SYMLINK) return false;
  std::optional<std::string> real = plat::real_path(link.c_str());
  if (!real) return false;
  *target = *real;
  return true;
}

// A device reached through a USB bus has a "usbN" root hub on its path.
bool identity_on_usb(const std::string& device_path) {
  size_t at = 0;
  while ((at = device_path.find("/usb", at)) != std::string::npos) {
    size_t end = at + 4;
    while (end < device_path.size() && device_path[end] >= '0' && device_path[end] <= '9') ++end;
    if (end > at + 4 && (end == device_path.size() || device_path[end] == '/')) return true;
    at = end;
  }
  return false;
}

bool identity_exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

constexpr long kIdentityArphrdEther = 1;

}  // namespace

bool id_from_text(const char* text, uint8_t out[16]) {
  if (text == nullptr || std::strlen(text) != 32) return false;
  uint8_t bytes[16];
  if (btk_uuid_parse(bytes, text, 32, nullptr, BTK_UUID_TEXT_HEX) != BTK_E_OK) return false;
  std::memcpy(out, bytes, 16);
  return true;
}

bool random_id_text(char out[kIdTextSize]) {
  uint8_t uuid[16];
  if (btk_uuid_create(uuid, BTK_UUID_RANDOM, 0) != BTK_E_OK) return false;
  return btk_uuid_format(out, kIdTextSize, nullptr, uuid, BTK_UUID_TEXT_HEX, 0) == BTK_E_OK;
}

void set_sysfs_root(const char* path) {
  std::lock_guard<std::mutex> hold(identity_root_lock);
  identity_sysfs_root = path != nullptr ? path : "/sys";
}

std::string adapter_address_text() {
  std::vector<IdentityMac> ethernet, wireless;
  const std::string net = identity_root() + "/class/net/";
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((net + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return {};
  do {
    if (data.cFileName[0] != '.') names.push_back(data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  for (const std::string& name : names) {
    const std::string dir = net + name + "/";
    long addr_len = 0, type = 0;
    if (!identity_read_int(dir + "addr_len", &addr_len) || addr_len != 6) continue;
    // Loopback, bridges, veth, tun and other software devices have no device link.
    std::string device;
    if (!identity_link_target(dir + "device", &device) || identity_on_usb(device)) continue;
    std::string text;
    IdentityMac mac;
    if (!identity_read_line(dir + "address", &text) || !identity_parse_mac(text, &mac)) continue;
    // An all-zero address names no adapter: every machine would share it.
    if (mac == IdentityMac{}) continue;
    if (identity_exists(dir + "wireless") || identity_exists(dir + "phy80211")) {
      wireless.push_back(mac);
    } else if (identity_read_int(dir + "type", &type) && type == kIdentityArphrdEther) {
      ethernet.push_back(mac);
    }
  }
  std::vector<IdentityMac>& list = ethernet.empty() ? wireless : ethernet;
  if (list.empty()) return {};
  const IdentityMac& m = *std::min_element(list.begin(), list.end());
  char out[18];
  std::snprintf(out, sizeof out, "%02x-%02x-%02x-%02x-%02x-%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
  return out;
}

namespace {

// The stored identifier, or a new random one stored now. False when the key
// cannot be opened or the value neither read nor written.
bool identity_registry_text(std::string* out) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\VRQ\\Zorv", 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  bool ok = false;
  DWORD type = 0, size = 0;
  LSTATUS status = RegQueryValueExA(key, "DeviceID", nullptr, &type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    std::string text(size, '\0');
    if (type == REG_SZ &&
        RegQueryValueExA(key, "DeviceID", nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) ==
            ERROR_SUCCESS) {
      text.resize(std::min<size_t>(size, text.size()));
      while (!text.empty() && text.back() == 0) text.pop_back();
      *out = text;
      ok = true;
    }
  } else if (status == ERROR_FILE_NOT_FOUND) {
    char fresh[kIdTextSize];
    if (random_id_text(fresh) &&
        RegSetValueExA(key, "DeviceID", 0, REG_SZ, reinterpret_cast<const BYTE*>(fresh), kIdTextSize) ==
            ERROR_SUCCESS) {
      *out = fresh;
      ok = true;
    }
  }
  RegCloseKey(key);
  return ok;
}

std::mutex identity_cache_lock;
uint8_t identity_device_cache[16];
bool identity_device_cached = false;

}  // namespace

bool compute_device_id_text(char out[kIdTextSize]) {
  uint8_t uuid[16];
  std::string address = adapter_address_text();
  if (!address.empty() &&
      btk_uuid_create_named(uuid, BTK_UUID_SHA1, "00000000-0000-0000-0000-000000000000", address.c_str()) ==
          BTK_E_OK)
    return btk_uuid_format(out, kIdTextSize, nullptr, uuid, BTK_UUID_TEXT_HEX, 0) == BTK_E_OK;
  // A stored text is used as it stands, but only when it is a whole
  // identifier: anything longer or malformed leaves the device unnamed.
  std::string stored;
  if (!identity_registry_text(&stored) || !id_from_text(stored.c_str(), uuid)) return false;
  std::memcpy(out, stored.c_str(), kIdTextSize);
  return true;
}

bool device_id_text(char out[kIdTextSize]) {
  std::lock_guard<std::mutex> hold(identity_cache_lock);
  if (identity_device_cached)
    return btk_uuid_format(out, kIdTextSize, nullptr, identity_device_cache, BTK_UUID_TEXT_HEX, 0) == BTK_E_OK;
  char text[kIdTextSize];
  if (!compute_device_id_text(text) || !id_from_text(text, identity_device_cache)) return false;
  identity_device_cached = true;
  std::memcpy(out, text, kIdTextSize);
  return true;
}

void identity_setup(Identity* identity) {
  Identity fresh;
  if (!device_id_text(fresh.device_text) || !random_id_text(fresh.instance_text) ||
      !id_from_text(fresh.device_text, fresh.device_id) || !id_from_text(fresh.instance_text, fresh.instance_id))
    return;
  fresh.ready = true;
  *identity = fresh;
}

}  // namespace mtp
