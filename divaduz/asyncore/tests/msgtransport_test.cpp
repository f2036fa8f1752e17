// The message transport's identity: which adapter names the device, the
// version-5 identifier judged by python3, and the registry fallback.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/error.h"
#include "plat/registry.h"
#include "srcmsgtpimpl/mtpidentity.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"

namespace {

enum class MtBus { kNone, kPci, kUsb };

struct MtAdapter {
  const char* name;
  const char* mac;
  int addr_len;
  int type;
  MtBus bus;
  bool wireless;
};

// A sysfs tree holding the given interfaces, and the adapter walk pointed at it.
class MtFakeSysfs {
 public:
  explicit MtFakeSysfs(const std::vector<MtAdapter>& adapters) : dir_("mtsys") {
    dir_.write("class/net/.keep", "");
    int n = 0;
    for (const MtAdapter& a : adapters) {
      std::string net = "class/net/" + std::string(a.name) + "/";
      dir_.write(net + "address", std::string(a.mac) + "\n");
      dir_.write(net + "addr_len", std::to_string(a.addr_len) + "\n");
      dir_.write(net + "type", std::to_string(a.type) + "\n");
      if (a.wireless) dir_.write(net + "phy80211/name", "phy0\n");
      if (a.bus != MtBus::kNone) {
        std::string target = a.bus == MtBus::kPci ? "devices/pci0000:00/0000:00:1c." + std::to_string(n)
                                                  : "devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(n) +
                                                        "/1-" + std::to_string(n) + ":1.0";
        dir_.write(target + "/uevent", "");
        std::filesystem::create_directory_symlink(dir_.file(target), dir_.file(net + "device"));
      }
      ++n;
    }
    mtp::set_sysfs_root(dir_.path().c_str());
  }
  ~MtFakeSysfs() { mtp::set_sysfs_root(nullptr); }

 private:
  zvt::TempDir dir_;
};

constexpr MtAdapter kMtEth1{"enp1s0", "3c:22:fb:00:00:10", 6, 1, MtBus::kPci, false};
constexpr MtAdapter kMtEth2{"enp2s0", "00:1b:21:aa:00:02", 6, 1, MtBus::kPci, false};
constexpr MtAdapter kMtWifi{"wlp3s0", "00:0a:f5:12:34:56", 6, 1, MtBus::kPci, true};
constexpr MtAdapter kMtUsbEth{"enx001", "00:00:00:00:00:01", 6, 1, MtBus::kUsb, false};
constexpr MtAdapter kMtVeth{"veth0", "00:00:00:00:00:02", 6, 1, MtBus::kNone, false};
constexpr MtAdapter kMtLoop{"lo", "00:00:00:00:00:00", 6, 772, MtBus::kNone, false};
constexpr MtAdapter kMtInfiniband{"ib0", "80:00:00:48:fe:80:00:00:00:00:00:00:00:02:c9:03:00:0b:2c:a1", 20, 32,
                                  MtBus::kPci, false};
constexpr MtAdapter kMtZero{"enp9s0", "00:00:00:00:00:00", 6, 1, MtBus::kPci, false};

TEST(MtIdentity, AdapterChoice) {
  struct Case {
    std::vector<MtAdapter> adapters;
    const char* expected;
  } cases[] = {
      {{kMtWifi, kMtEth1}, "3c-22-fb-00-00-10"},            // Ethernet wins whatever the order
      {{kMtEth1, kMtWifi}, "3c-22-fb-00-00-10"},
      {{kMtEth1, kMtEth2}, "00-1b-21-aa-00-02"},            // the smaller of two
      {{kMtEth2, kMtEth1, kMtWifi}, "00-1b-21-aa-00-02"},
      {{kMtWifi, kMtUsbEth, kMtVeth}, "00-0a-f5-12-34-56"},  // USB and virtual never count
      {{kMtUsbEth, kMtVeth, kMtLoop}, ""},
      {{kMtInfiniband}, ""},                                // not a 6-byte address
      {{kMtZero}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    MtFakeSysfs sys(c.adapters);
    EXPECT_EQ(mtp::adapter_address_text(), c.expected) << "first adapter " << (c.adapters.empty() ? "-" : c.adapters[0].name);
  }
}

TEST(MtIdentity, DeviceIdIsVersion5OfTheAddress) {
  const std::vector<MtAdapter> machines[] = {{kMtEth1, kMtWifi}, {kMtEth2}, {kMtWifi}};
  std::string script = "import uuid\n";
  std::string ours;
  for (const auto& m : machines) {
    MtFakeSysfs sys(m);
    std::string address = mtp::adapter_address_text();
    script += "print(uuid.uuid5(uuid.UUID(int=0), '" + address + "').hex)\n";
    char first[mtp::kIdTextSize], again[mtp::kIdTextSize];
    ASSERT_TRUE(mtp::compute_device_id_text(first));
    ASSERT_TRUE(mtp::compute_device_id_text(again));
    EXPECT_STREQ(first, again);
    ours += std::string(first) + "\n";
  }
  zvt::TempDir dir("mtpy");
  dir.write("v5.py", script);
  std::string judged = zvt::shell_output("python3 " + dir.file("v5.py"));
  ASSERT_FALSE(judged.empty()) << "python3 did not answer";
  EXPECT_EQ(ours, judged);
}

std::string mt_stored_device_id() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\VRQ\\Zorv", 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  char text[64] = {};
  DWORD size = sizeof text - 1, type = 0;
  LSTATUS s = RegQueryValueExA(key, "DeviceID", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return s == ERROR_SUCCESS ? std::string(text) : "<no value>";
}

void mt_store_device_id(const char* text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\VRQ\\Zorv", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "DeviceID", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                           static_cast<DWORD>(std::strlen(text) + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST(MtIdentity, RegistryFallbackIsStoredOnceAndReused) {
  zvt::TempDir config("mtcfg");
  zvt::ScopedEnv xdg("XDG_CONFIG_HOME", config.path().c_str());
  MtFakeSysfs sys({kMtVeth, kMtUsbEth});
  char first[mtp::kIdTextSize], again[mtp::kIdTextSize];
  ASSERT_TRUE(mtp::compute_device_id_text(first));
  EXPECT_EQ(std::strlen(first), 32u);
  EXPECT_EQ(mt_stored_device_id(), first);
  ASSERT_TRUE(mtp::compute_device_id_text(again));
  EXPECT_STREQ(first, again);
}

TEST(MtIdentity, StoredDeviceIdMustBeWhole) {
  zvt::TempDir config("mtcfg");
  zvt::ScopedEnv xdg("XDG_CONFIG_HOME", config.path().c_str());
  MtFakeSysfs sys({});
  struct Case {
    const char* stored;
    bool accepted;
  } cases[] = {
      {"0123456789abcdef0123456789ABCDEF", true},
      {"0123456789abcdef0123456789abcdef0", false},  // one digit too many
      {"0123456789abcdef0123456789abcde", false},
      {"0123456789abcdef0123456789abcdeg", false},
      {"", false},
  };
  for (const Case& c : cases) {
    mt_store_device_id(c.stored);
    char out[mtp::kIdTextSize] = {};
    EXPECT_EQ(mtp::compute_device_id_text(out), c.accepted) << c.stored;
    if (c.accepted) {
      EXPECT_STREQ(out, c.stored);
    }
    EXPECT_EQ(mt_stored_device_id(), c.stored) << "a refused text stays stored";
  }
}

TEST(MtIdentity, SetupFillsBothForms) {
  zvt::TempDir config("mtcfg");
  zvt::ScopedEnv xdg("XDG_CONFIG_HOME", config.path().c_str());
  MtFakeSysfs sys({kMtEth2});
  mtp::Identity a, b;
  mtp::identity_setup(&a);
  mtp::identity_setup(&b);
  ASSERT_TRUE(a.ready);
  char computed[mtp::kIdTextSize];
  ASSERT_TRUE(mtp::compute_device_id_text(computed));
  EXPECT_STREQ(a.device_text, computed);
  EXPECT_STREQ(a.device_text, b.device_text);
  EXPECT_STRNE(a.instance_text, b.instance_text);
  uint8_t parsed[16];
  ASSERT_TRUE(mtp::id_from_text(a.instance_text, parsed));
  EXPECT_EQ(std::memcmp(parsed, a.instance_id, 16), 0);
  EXPECT_EQ(parsed[6] >> 4, 4) << "a version-4 instance identifier";
}

}  // namespace
