// The message transport: its identity (which adapter names the device, the
// version-5 identifier judged by python3, the registry fallback), and the
// byte layout of its envelopes and peer records, judged by python3 struct.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "asyncore/btkevbus.h"
#include "asyncore/btkevent.h"
#include "asyncore/btkmsgchannel.h"
#include "asyncore/btkmsgtp.h"
#include "asyncore/btkmsgtransport.h"
#include "asyncore/btksocktp.h"
#include "asyncore/btkthr.h"
#include "plat/error.h"
#include "plat/registry.h"
#include "plat/thread.h"
#include "rtlcore/rtlcore.h"
#include "srcmsgtpimpl/mtpchannelbase.h"
#include "srcmsgtpimpl/mtpidentity.h"
#include "srcmsgtpimpl/mtprecord.h"
#include "srcmsgtpimpl/mtprefs.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"

namespace {

// Decides what the fake tree's "device" link points to. kNone leaves the link out, which is how an
// interface without hardware behind it is shown. The other two give a path under the PCI root, so
// the USB path also contains "pci", and a walk that looked only for that word would take a USB
// adapter for a PCI one.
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
  // Builds the whole tree before the root is switched to it, so the adapter walk can't see a
  // half-written interface. An interface gets its address, addr_len and type files, then the
  // wireless marker and the device link where the MtAdapter asks for them.
  explicit MtFakeSysfs(const std::vector<MtAdapter>& adapters) : dir_("mtsys") {
    // The placeholder makes class/net exist even for an empty adapter list. The {} cases then test
    // a directory without interfaces, not a missing directory.
    dir_.write("class/net/.keep", "");
    int n = 0;
    for (const MtAdapter& a : adapters) {
      std::string net = "class/net/" + std::string(a.name) + "/";
      dir_.write(net + "address", std::string(a.mac) + "\n");
      dir_.write(net + "addr_len", std::to_string(a.addr_len) + "\n");
      dir_.write(net + "type", std::to_string(a.type) + "\n");
      if (a.wireless) dir_.write(net + "phy80211/name", "phy0\n");
      if (a.bus != MtBus::kNone) {
        // The position in the list makes the bus address unique. A USB adapter that comes second
        // has n = 1 and gets devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0. n also moves on for
        // interfaces without a bus, so numbers may be skipped but not repeated.
        std::string target = a.bus == MtBus::kPci ? "devices/pci0000:00/0000:00:1c." + std::to_string(n)
                                                  : "devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(n) +
                                                        "/1-" + std::to_string(n) + ":1.0";
        // Writing this file brings the target directory into being, so the link made next resolves
        // instead of dangling.
        dir_.write(target + "/uevent", "");
        std::filesystem::create_directory_symlink(dir_.file(target), dir_.file(net + "device"));
      }
      ++n;
    }
    // The root is one setting shared by the whole process, and the destructor puts it back to
    // null, not to an earlier value. Two of these objects must therefore not overlap: the first to
    // go would take the root away from the other.
    mtp::set_sysfs_root(dir_.path().c_str());
  }
  // The body runs before dir_ is destroyed, so the root has already left the tree when its files
  // are removed.
  ~MtFakeSysfs() { mtp::set_sysfs_root(nullptr); }

 private:
  zvt::TempDir dir_;
};

// The addresses are picked so that order matters: kMtEth1 has the lower interface name but the
// larger address (3c against 00). A choice by name or by list position would differ from a choice
// by smallest address.
constexpr MtAdapter kMtEth1{"enp1s0", "3c:22:fb:00:00:10", 6, 1, MtBus::kPci, false};
constexpr MtAdapter kMtEth2{"enp2s0", "00:1b:21:aa:00:02", 6, 1, MtBus::kPci, false};
constexpr MtAdapter kMtWifi{"wlp3s0", "00:0a:f5:12:34:56", 6, 1, MtBus::kPci, true};
// This adapter and kMtVeth are wired Ethernet by type and have smaller addresses than the real
// cards. If either were counted by mistake it would beat the wireless card in the test, so the
// mistake couldn't pass unseen.
constexpr MtAdapter kMtUsbEth{"enx001", "00:00:00:00:00:01", 6, 1, MtBus::kUsb, false};
constexpr MtAdapter kMtVeth{"veth0", "00:00:00:00:00:02", 6, 1, MtBus::kNone, false};
constexpr MtAdapter kMtLoop{"lo", "00:00:00:00:00:00", 6, 772, MtBus::kNone, false};
constexpr MtAdapter kMtInfiniband{"ib0", "80:00:00:48:fe:80:00:00:00:00:00:00:00:02:c9:03:00:0b:2c:a1", 20, 32,
                                  MtBus::kPci, false};
// Differs from an ordinary PCI Ethernet card only in its name and its zero address, so a refusal
// can come from nothing but the address.
constexpr MtAdapter kMtZero{"enp9s0", "00:00:00:00:00:00", 6, 1, MtBus::kPci, false};

// Each case builds its own tree and asks for the chosen address as text. The result is the address
// with dashes in place of colons, or empty when no adapter qualifies. The same cards appear in
// both orders to show that the listing order has no influence.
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

// For each machine the test adds one print line to a Python script and one line to its own output,
// then compares the two texts whole. The script carries the address text itself, so it can run
// after the fake trees are gone.
TEST(MtIdentity, DeviceIdIsVersion5OfTheAddress) {
  const std::vector<MtAdapter> machines[] = {{kMtEth1, kMtWifi}, {kMtEth2}, {kMtWifi}};
  std::string script = "import uuid\n";
  std::string ours;
  for (const auto& m : machines) {
    MtFakeSysfs sys(m);
    std::string address = mtp::adapter_address_text();
    script += "print(uuid.uuid5(uuid.UUID(int=0), '" + address + "').hex)\n";
    char first[mtp::kIdTextSize], again[mtp::kIdTextSize];
    // Computing twice tells a derived identifier from a random one: a random one would differ
    // between the two calls.
    ASSERT_TRUE(mtp::compute_device_id_text(first));
    ASSERT_TRUE(mtp::compute_device_id_text(again));
    EXPECT_STREQ(first, again);
    ours += std::string(first) + "\n";
  }
  zvt::TempDir dir("mtpy");
  dir.write("v5.py", script);
  std::string judged = zvt::shell_output("python3 " + dir.file("v5.py"));
  // Checked apart from the comparison so that a machine without python3 is reported as such and
  // not as a wrong identifier.
  ASSERT_FALSE(judged.empty()) << "python3 did not answer";
  EXPECT_EQ(ours, judged);
}

// Reads the identifier straight from the registry, past the code under test. Failures come back as
// marker texts that can't equal a 32-digit identifier, so a failed comparison shows whether the
// key or the value was missing.
std::string mt_stored_device_id() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\VRQ\\Zorv", 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  char text[64] = {};
  // One byte less than the zeroed buffer is offered, so the text stays terminated even if the
  // stored value has no terminator. A value of more than 63 bytes makes the query fail and is
  // reported as "<no value>".
  DWORD size = sizeof text - 1, type = 0;
  LSTATUS s = RegQueryValueExA(key, "DeviceID", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return s == ERROR_SUCCESS ? std::string(text) : "<no value>";
}

// Puts a chosen text in place before the code under test reads it, creating the key if needed. It
// returns void because the ASSERT macros require that; a failed ASSERT leaves this helper only,
// and the calling test goes on.
void mt_store_device_id(const char* text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\VRQ\\Zorv", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size given for a REG_SZ value counts the terminator, hence the + 1: 32 digits are stored
  // as 33 bytes.
  ASSERT_EQ(RegSetValueExA(key, "DeviceID", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                           static_cast<DWORD>(std::strlen(text) + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// With only a virtual and a USB interface the address text is empty, as AdapterChoice shows, so
// the identifier must come from somewhere else. The first call makes one and stores it; the second
// must return the stored one. Locals are destroyed in reverse, so the environment change ends
// before the directory it names goes away.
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

// Tells a present but malformed value from an absent one. An absent value is filled in, as the
// test before shows; a malformed one makes the call fail and is left as it is. The machine has no
// adapter, so the stored text is the one source left.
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
      // The accepted text comes back exactly as stored, mixed case included; it isn't folded to
      // lower case.
      EXPECT_STREQ(out, c.stored);
    }
    EXPECT_EQ(mt_stored_device_id(), c.stored) << "a refused text stays stored";
  }
}

// Two setups on one machine must agree on the device and differ in the instance. The instance is
// held both as text and as 16 bytes, and parsing the text must give those same bytes.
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
  // The version sits in the upper four bits of byte 6. A byte 0x4a, for example, gives 4 after the
  // shift.
  EXPECT_EQ(parsed[6] >> 4, 4) << "a version-4 instance identifier";
}

// ---- envelopes, peers and messages ------------------------------------------

constexpr const char* kMtEndpoint = "0123456789abcdef0123456789abcdef";

// A memory stream in the transport's byte order.
struct MtStream {
  // EXPECT is used because a constructor can't hold an ASSERT: a failed open is recorded, but the
  // object is still built.
  MtStream() { EXPECT_TRUE(s.Open(1024, btk_xdr_serializer())); }
  // Delegates first, so the stream is open by the time the bytes are written. They are then
  // waiting to be read from the start.
  explicit MtStream(const std::string& bytes) : MtStream() {
    s.Write(bytes.data(), static_cast<int>(bytes.size()));
  }
  // Reads in pieces until a read gives nothing or fails. What it returns is gone from the stream,
  // so a second call gives only what was written since.
  std::string Drain() {
    std::string out;
    char chunk[512];
    for (int n; (n = s.Read(chunk, sizeof chunk)) > 0;) out.append(chunk, static_cast<size_t>(n));
    return out;
  }
  btkMemStream s;
};

// A peer "mtp://dev/inst/<endpoint>" with the given connection points.
btkMsgPeer* mt_peer(const char* endpoint, std::initializer_list<const char*> points, const char* user_data = nullptr) {
  auto* peer = new btkMsgPeer();
  peer->SetURL((std::string("mtp://dev/inst/") + endpoint).c_str());
  for (const char* url : points) {
    btkCommEndpoint* point = nullptr;
    EXPECT_EQ(btkCreateEndpointFor(&point, url), 0) << url;
    if (point == nullptr) continue;
    peer->AddConnectionPoint(point);
    // The peer holds its own reference after AddConnectionPoint, so the creator's is dropped here;
    // keeping it would leak the endpoint.
    point->Release();
  }
  // The length leaves out the terminator: "pd" is carried as two bytes, which is what the Python
  // layout expects.
  if (user_data != nullptr) peer->SetUserData(user_data, static_cast<int>(std::strlen(user_data)));
  return peer;
}

// Writes into a fresh stream each time, so the result is exactly one record. The envelope keeps
// its state and can be written again, which the round-trip checks rely on.
std::string mt_written(btkMsgEnvelope* e) {
  MtStream out;
  EXPECT_EQ(e->Write(&out.s), 0);
  return out.Drain();
}

// One envelope of every shape is written; python3 builds the same bytes
// from the layout with struct.
class MtEnvelope : public testing::Test {
 protected:
  static void SetUpTestSuite() { btkSockTransportGet(); }  // the "net" link
};

// Covers three shapes: an envelope with nothing set, one with both peers, user data, words and a
// message, and one whose message is replaced by a side band. Our bytes and Python's are compared
// as one hex line per envelope.
TEST_F(MtEnvelope, LayoutJudgedByPythonStruct) {
  btkMsgPeer* source = mt_peer(kMtEndpoint, {"net://localhost:4567"}, "pd");
  source->value_a = 7;
  // Written as a signed 16-bit number, so Python must be given -2 for it. The read further down
  // has to give 0xfffe again, which shows that the sign isn't carried into the wider value.
  source->value_b = 0xfffe;
  source->label = btkString("lab");
  btkMsgPeer* destination = mt_peer("dst", {});
  auto* message = new btkMessage();
  auto* bytes = new btkMsgBuffer();
  ASSERT_TRUE(bytes->Append("hello", 5));
  ASSERT_EQ(message->SetData(bytes, -1), 0);
  bytes->Release();

  auto* plain = new btkMsgEnvelope();
  btkMsgEnvelope* full = btkMsgVConnect(source, destination, true, "xyz", 3);
  ASSERT_NE(full, nullptr);
  // The values fill both halves of a 64-bit word and differ from each other: the first is 1 << 40,
  // the last (8 << 40) - 7. A word cut to 32 bits, swapped or put in the wrong place changes the
  // bytes.
  for (int i = 0; i < 8; ++i) full->SetWord(i, (int64_t{i + 1} << 40) - i);
  // As a signed 16-bit number this is 32769 - 65536 = -32767, the value handed to the Python
  // envelope function.
  full->header_word = 0x8001;
  full->SetMessage(message);
  btkMsgEnvelope* side = btkMsgVAccept(source, false);
  side->SetMessage(message);
  // The message set just before stays on the envelope, but the record carries the side-band size
  // and name in its place. That is why the third Python call passes an empty message along with
  // (100000, b'sb:42').
  side->SetSideBand("sb:42", 100000);
  EXPECT_EQ(side->GetMessageSize(), 100000) << "the side-band size, not the message's";
  EXPECT_EQ(full->GetMessageSize(), 5);

  // Taken from the endpoint and not from the literal above, so the script agrees with whatever
  // form the link gives the URL.
  std::string point = source->ConnectionPoint(0)->Url().Text();
  // Lengths count what follows them. An absent peer is a lone -1; a present one is its length + 4,
  // a zero word, then the record. For "dst" the record is 4 + 4 + 22 + 4 + 4 = 38 bytes, so the
  // section starts with 42 and 0. The user data, by contrast, has a plain count, with -1 for none.
  // The outermost length leaves itself out.
  std::string script = R"(import struct
def text(s): return struct.pack('>i', len(s)) + s
def peer(a, b, label, url, points, ud):
    r = struct.pack('>hh', a, b) + text(label) + text(url) + struct.pack('>i', len(points))
    for p in points: r += text(p)
    return r + struct.pack('>i', len(ud)) + ud
def section(p): return struct.pack('>i', -1) if p is None else struct.pack('>ii', len(p) + 4, 0) + p
def envelope(hw, words, cls, typ, rec, src, dst, ud, msg, sb):
    head = struct.pack('>ih8q6q4B', 0, hw, *words, *([0] * 6), cls, typ, 1 if sb else 0, rec)
    head += section(src) + section(dst)
    head += struct.pack('>i', -1) if ud is None else struct.pack('>i', len(ud)) + ud
    tail = struct.pack('>i', sb[0]) + text(sb[1]) if sb else struct.pack('>i', len(msg)) + msg
    body = struct.pack('>i', len(head)) + head + tail + struct.pack('>i', 0)
    return (struct.pack('>i', len(body)) + body).hex()
)";
  script += "src = peer(7, -2, b'lab', b'mtp://dev/inst/" + std::string(kMtEndpoint) + "', [b'" + point +
            "'], b'pd')\n"
            "dst = peer(0, 0, b'', b'mtp://dev/inst/dst', [], b'')\n"
            "print(envelope(0, [0] * 8, 0, 0, 0, None, None, None, b'', None))\n"
            "print(envelope(-32767, [((i + 1) << 40) - i for i in range(8)], 1, 10, 1, src, dst, b'xyz', "
            "b'hello', None))\n"
            "print(envelope(0, [0] * 8, 1, 20, 0, src, None, None, b'', (100000, b'sb:42')))\n";
  std::string ours;
  std::vector<std::string> written;
  // The order must match the order of the script's three print calls, since the outputs are
  // compared as a whole.
  for (btkMsgEnvelope* e : {plain, full, side}) {
    written.push_back(mt_written(e));
    ours += zvt::hex(written.back()) + "\n";
  }
  // The smallest record: 4 for the total, 4 for the head's length, 122 of fixed fields, 4 for each
  // of the two absent peers, 4 for the absent user data, 4 for the empty message and 4 for the
  // closing word make 150.
  EXPECT_EQ(written[0].size(), 150u);
  zvt::TempDir dir("mtpy");
  dir.write("layout.py", script);
  std::string judged = zvt::shell_output("python3 " + dir.file("layout.py"));
  ASSERT_FALSE(judged.empty()) << "python3 did not answer";
  EXPECT_EQ(ours, judged);

  // Every shape reads back into an envelope that writes the same bytes,
  // from a stream and as a channel's reader takes it (whole, in memory).
  for (bool channel : {false, true}) {
    for (const std::string& w : written) {
      MtStream in(w);
      // A fresh memo for each record means that no peer can come from an earlier one, so the round
      // trip tests the reading itself. Sharing between records has its own test below.
      btkMsgPeerMemo memo;
      auto* back = new btkMsgEnvelope();
      back->Read(&in.s, channel ? &memo : nullptr);
      // A state of 0 after the last byte shows that the reader took exactly one record: one byte
      // more would have run into the end and set a flag.
      EXPECT_EQ(in.s.State(), 0u) << channel;
      EXPECT_EQ(mt_written(back), w) << channel;
      back->Release();
    }
  }
  MtStream in(written[1]);
  auto* back = new btkMsgEnvelope();
  back->Read(&in.s);
  EXPECT_STREQ(back->GetSourceName(nullptr), kMtEndpoint);
  EXPECT_STREQ(back->GetDestinationName(nullptr), "dst");
  EXPECT_EQ(back->Source()->value_b, 0xfffe);
  ASSERT_EQ(back->Source()->ConnectionPointCount(), 1);
  EXPECT_STREQ(back->Source()->ConnectionPoint(0)->Url().Text(), point.c_str());
  ASSERT_NE(back->Message(), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back->Message()->Bytes()), 5), "hello");
  EXPECT_EQ(back->GetType(), BTK_MTP_VCONNECT);
  EXPECT_TRUE(back->Recoverable());
  back->Release();

  for (btkRefCountable* o : std::initializer_list<btkRefCountable*>{plain, full, side, message, source, destination})
    o->Release();
}

// Offsets in the envelope of the malformed-input cases: no peers, user
// data "abc", message "hello".
constexpr size_t kMtAtTotal = 0, kMtAtSource = 130, kMtAtUserData = 138, kMtAtMessage = 145;

// Overwrites four bytes with a number in the record's own byte order. The size stays the same, so
// the other offsets hold and one damaged length is the single difference from the good record.
std::string mt_patched(std::string bytes, size_t at, int32_t value) {
  btkMsgRecordWriter w;
  w.I32(value);
  bytes.replace(at, 4, w.Bytes());
  return bytes;
}

// Damages or cuts one length at a time and checks how far the reading got. What was read before
// the fault stays in the envelope, what comes after is absent, and the stream's state tells a bad
// length from input that merely ended.
TEST_F(MtEnvelope, LengthsThatDoNotFitEndTheReading) {
  auto* e = new btkMsgEnvelope();
  e->SetMessageId(99);
  e->SetUserData("abc", 3);
  auto* m = new btkMessage();
  MtStream hello(std::string("hello"));
  ASSERT_EQ(m->ReadFrom(&hello.s, -1), 0);
  e->SetMessage(m);
  m->Release();
  const std::string good = mt_written(e);
  e->Release();
  // The 150 bytes of an empty envelope plus 3 of user data and 5 of message. The patch offsets
  // depend on this layout: the fixed fields end at 130, two absent peers take 8 and reach 138, and
  // a count with "abc" takes 7 and reaches 145.
  ASSERT_EQ(good.size(), 158u);

  // The flags say what survives: user_data and message whether those were read, header whether the
  // message id was, and malformed whether the format flag is set. In the case with total 147 the
  // record ends at byte 151, two bytes into "hello", so the user data survives and the message's
  // count of 5 doesn't fit.
  struct Case {
    const char* what;
    std::string bytes;
    bool user_data;
    bool message;
    bool malformed;
    bool header = true;
  } cases[] = {
      {"whole", good, true, true, false},
      {"source section of length 0", mt_patched(good, kMtAtSource, 0), false, false, true},
      {"source section past the end", mt_patched(good, kMtAtSource, 100), false, false, true},
      {"user data of 2 GB", mt_patched(good, kMtAtUserData, INT32_MAX), false, false, true},
      {"message of 2 GB", mt_patched(good, kMtAtMessage, INT32_MAX), true, false, true},
      {"total shorter than the record", mt_patched(good, kMtAtTotal, 147), true, false, true},
      {"negative total", mt_patched(good, kMtAtTotal, -5), false, false, true, false},
      // Refused before anything else is read, however much of it follows.
      {"total beyond the cap", mt_patched(good, kMtAtTotal, BTK_MTP_MAX_ENVELOPE + 1), false, false, true, false},
      {"total of 2 GB", mt_patched(good, kMtAtTotal, INT32_MAX), false, false, true, false},
      // The input ends inside the record: what came before stays read.
      {"cut in the message", good.substr(0, kMtAtMessage + 6), true, false, false},
      {"cut in the user data's length", good.substr(0, kMtAtUserData + 2), false, false, false},
      {"cut in the message id", good.substr(0, 20), false, false, false, false},
  };
  // A channel's reader takes a small record whole and reads it in memory,
  // with a memory of the peers it read: the same outcome.
  for (bool channel : {false, true}) {
    for (const Case& c : cases) {
      MtStream in(c.bytes);
      btkMsgPeerMemo memo;
      auto* back = new btkMsgEnvelope();
      back->Read(&in.s, channel ? &memo : nullptr);
      int length = 0;
      back->GetUserData(&length);
      EXPECT_EQ(length == 3, c.user_data) << c.what << (channel ? " (channel)" : "");
      EXPECT_EQ(back->Message() != nullptr, c.message) << c.what << (channel ? " (channel)" : "");
      EXPECT_EQ((in.s.State() & BTK_STREAM_FORMAT) != 0, c.malformed) << c.what << (channel ? " (channel)" : "");
      // Only the undamaged record, the first case, may leave the state at 0. Input that ends early
      // sets no format flag but must still leave some flag, or the caller couldn't tell a partial
      // envelope from a whole one.
      EXPECT_EQ(in.s.State() == 0, &c == &cases[0]) << c.what << (channel ? " (channel)" : "");
      EXPECT_EQ(back->GetMessageId(), c.header ? 99 : 0) << c.what << (channel ? " (channel)" : "");
      back->Release();
    }
  }
}

// Envelopes between the same peers share the peers read first; a peer
// whose section differs is read anew, whatever was read before it.
TEST_F(MtEnvelope, ChannelReaderSharesOnlyAPeerOfTheSameBytes) {
  // The reading order is chosen for the memo: a to b twice, then c to b, then a to c. That gives a
  // repeat of both peers, a change of source alone, and a return to a after another source was
  // read.
  btkMsgPeer* a = mt_peer("a", {"net://localhost:4567"}, "ud");
  btkMsgPeer* b = mt_peer("b", {});
  btkMsgPeer* c = mt_peer("c", {});
  a->label = btkString("first");
  std::string bytes;
  const struct {
    btkMsgPeer* from;
    btkMsgPeer* to;
    const char* text;
  } sent[] = {{a, b, "one"}, {a, b, "two"}, {c, b, "three"}, {a, c, "four"}};
  for (const auto& s : sent) {
    btkMsgEnvelope* e = btkMsgControlEnvelope(s.from, s.to, BTK_MTP_CLOSE);
    auto* m = new btkMessage();
    ASSERT_EQ(m->SetBytes(reinterpret_cast<const uint8_t*>(s.text), static_cast<int>(std::strlen(s.text))), 0);
    e->SetMessage(m);
    m->Release();
    bytes += mt_written(e);
    e->Release();
  }
  // The four records lie in one stream and are read with one memo, as on a connection. A reader
  // that took a byte too many or too few would spoil the next record.
  MtStream in(bytes);
  btkMsgPeerMemo memo;
  std::vector<btkMsgEnvelope*> got;
  for (const auto& s : sent) {
    auto* e = new btkMsgEnvelope();
    e->Read(&in.s, &memo);
    ASSERT_EQ(in.s.State(), 0u) << s.text;
    EXPECT_STREQ(e->GetSourceName(nullptr), s.from->GetName(nullptr)) << s.text;
    EXPECT_STREQ(e->GetDestinationName(nullptr), s.to->GetName(nullptr)) << s.text;
    ASSERT_NE(e->Message(), nullptr) << s.text;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e->Message()->Bytes()), e->Message()->Size()), s.text);
    got.push_back(e);
  }
  // Pointer equality shows the peer object itself is shared, not an equal copy. Envelopes 0 and 1
  // share both ends and envelope 2 shares just the destination. For the fourth, a again, the test
  // checks content only, so the memo is free to have kept or dropped the earlier object.
  EXPECT_EQ(got[0]->Source(), got[1]->Source());
  EXPECT_EQ(got[0]->Destination(), got[2]->Destination());
  EXPECT_NE(got[2]->Source(), got[0]->Source());
  EXPECT_STREQ(got[3]->Source()->label.Text(), "first");
  EXPECT_EQ(got[3]->Source()->ConnectionPointCount(), 1);
  for (btkMsgEnvelope* e : got) e->Release();
  for (btkMsgPeer* p : {a, b, c}) p->Release();
}

// Releases held in a run, nested or not, are all done when the outermost
// ends; a run holding more objects than it has room for does some early,
// and releases that a last release brings about are done too.
struct MtRefProbe : btkRefCountable {
  MtRefProbe(int* gone, btkRefCountable* next) : gone_(gone), next_(next) {}
  ~MtRefProbe() override {
    // Counts the death, then drops the next object through the same deferred release, so a last
    // release performed by a run starts another one. next_ is null for most probes, so this path
    // also calls Release with null.
    ++*gone_;
    btk_mtp_refs::Release(next_);
  }
  int* gone_;
  btkRefCountable* next_;
};

TEST(MtRefs, CountsAreRightWhenTheOutermostRunEnds) {
  // Sizes from one to twenty objects cover runs that can hold everything and runs that have to let
  // some go early. The checks come after the outer block, because how many are done before then
  // isn't fixed.
  for (int objects : {1, 3, 8, 9, 20}) {
    int gone = 0;
    std::vector<MtRefProbe*> kept, dropped;
    for (int i = 0; i < objects; ++i) {
      kept.push_back(new MtRefProbe(&gone, nullptr));
      // Its last release lets go of one more object.
      dropped.push_back(new MtRefProbe(&gone, new MtRefProbe(&gone, nullptr)));
    }
    // Every kept probe now has three references. The runs take one from each and a second from the
    // first probe, which is released in both the outer and the inner run.
    for (MtRefProbe* p : kept) {
      p->AddRef();
      p->AddRef();
    }
    {
      btk_mtp_refs::Run outer;
      btk_mtp_refs::Release(kept.front());
      {
        btk_mtp_refs::Run inner;
        for (MtRefProbe* p : kept) btk_mtp_refs::Release(p);
        for (MtRefProbe* p : dropped) btk_mtp_refs::Release(p);
      }
    }
    // Each dropped probe takes its follower with it, so three objects give 6. No kept probe has
    // died yet, since they still have one or two references left.
    EXPECT_EQ(gone, 2 * objects) << objects << " objects";
    for (MtRefProbe* p : kept) {
      const LONG left = p == kept.front() ? 1 : 2;
      EXPECT_EQ(p->RefCount(), left) << objects << " objects";
      for (LONG n = 0; n < left; ++n) p->Release();
    }
  }
}

// A message's bytes start in its buffer and move out as it grows.
TEST_F(MtEnvelope, BufferGrowsOutOfItsOwnRoom) {
  std::string expected;
  auto* buffer = new btkMsgBuffer();
  // The sizes reached are 100, 192, 193, 493 and 70493, so the contents are checked after small
  // steps as well as after a large jump.
  for (int step : {100, 92, 1, 300, 70000}) {
    std::string part(static_cast<size_t>(step), '\0');
    // The byte depends on its position in the whole buffer, not in the part, so bytes lost or
    // moved when the storage changes show up. The pattern repeats every 251 bytes, which doesn't
    // line up with sizes that are powers of two.
    for (size_t i = 0; i < part.size(); ++i) part[i] = static_cast<char>((expected.size() + i) * 7 % 251);
    ASSERT_TRUE(buffer->Append(part.data(), step));
    expected += part;
    ASSERT_EQ(buffer->Size(), static_cast<int>(expected.size()));
    EXPECT_EQ(std::memcmp(buffer->Bytes(), expected.data(), expected.size()), 0) << "after " << expected.size();
  }
  buffer->Release();
}

TEST_F(MtEnvelope, PeerRecordsAreReadOrRefused) {
  // Builds a peer record by hand so that it can be wrong in one place. A non-null first argument
  // serves as a switch, its text is not used: it writes a label count of INT32_MAX with two bytes
  // behind it. truncate stops after the URL, before the point count.
  auto record = [](const char* label_count_override, int32_t points, const char* point, bool truncate) {
    btkMsgRecordWriter w;
    w.I16(1);
    w.I16(2);
    if (label_count_override != nullptr) {
      w.I32(INT32_MAX);
      w.Raw("ab", 2);
      return w.Bytes();
    }
    w.Text(btkString("L"));
    w.Text(btkString((std::string("mtp://dev/inst/") + kMtEndpoint).c_str()));
    if (truncate) return w.Bytes();
    // The count is written as given, whatever number of points follows. With 0x10000000 a single
    // point is present, so the reader has to notice that the bytes can't hold that many.
    w.I32(points);
    if (point != nullptr) w.Text(btkString(point));
    w.I32(1);
    w.Raw("u", 1);
    return w.Bytes();
  };
  struct Case {
    const char* what;
    std::string bytes;
    int status;
  } cases[] = {
      {"one net point", record(nullptr, 1, "net://localhost:4567", false), 0},
      {"no point", record(nullptr, 0, nullptr, false), 0},
      {"a scheme without a link", record(nullptr, 1, "zz://host:1", false), BTK_MTP_E_NO_LINK},
      {"a label of 2 GB", record("", 0, nullptr, false), BTK_MTP_E_STREAM},
      {"a point count beyond the bytes", record(nullptr, 0x10000000, "net://localhost:1", false), BTK_MTP_E_STREAM},
      {"cut after the URL", record(nullptr, 0, nullptr, true), BTK_MTP_E_STREAM},
  };
  for (const Case& c : cases) {
    MtStream in(c.bytes);
    auto* peer = new btkMsgPeer();
    EXPECT_EQ(peer->ReadFrom(&in.s), c.status) << c.what;
    if (c.status == 0) {
      EXPECT_STREQ(peer->GetName(nullptr), kMtEndpoint) << c.what;
      int length = 0;
      EXPECT_EQ(std::memcmp(peer->UserData(&length), "u", 1), 0) << c.what;
    }
    peer->Release();
  }

  // Inside an envelope the refused point ends the reading there.
  btkMsgPeer* destination = mt_peer("d", {"net://localhost:4567"});
  // The destination has a point and user data follows it. Once the point is refused, the user data
  // must stay unread as well, although its own bytes are intact.
  auto* e = new btkMsgEnvelope();
  e->SetDestination(destination, false);
  e->SetUserData("abc", 3);
  std::string bytes = mt_written(e);
  size_t at = bytes.find("net://");
  ASSERT_NE(at, std::string::npos);
  // Three characters replace three, so every length in the record stays right and the unknown
  // scheme is the single thing wrong.
  bytes.replace(at, 3, "zzz");
  MtStream in(bytes);
  auto* back = new btkMsgEnvelope();
  back->Read(&in.s);
  EXPECT_EQ(back->Destination(), nullptr);
  EXPECT_EQ(back->GetUserData(nullptr), nullptr);
  EXPECT_NE(in.s.State() & BTK_STREAM_FORMAT, 0u);
  for (btkRefCountable* o : std::initializer_list<btkRefCountable*>{back, e, destination}) o->Release();
}

// The name is what follows the last slash, or the whole text if there is none, so "a/b/" has an
// empty name. The identifier is the name read as exactly 32 hex digits of either case; with 33
// digits or other text it is 16 zero bytes.
TEST_F(MtEnvelope, PeerNamesAndIdentifiers) {
  struct Case {
    const char* url;
    const char* name;
    bool id;
  } cases[] = {
      {"mtp://dev/inst/0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdef", true},
      {"0123456789ABCDEF0123456789ABCDEF", "0123456789ABCDEF0123456789ABCDEF", true},
      {"mtp://dev/inst/xyz", "xyz", false},
      {"mtp://dev/inst/0123456789abcdef0123456789abcdef0", "0123456789abcdef0123456789abcdef0", false},
      {"a/b/", "", false},
  };
  const uint8_t expected_id[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                   0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
  const uint8_t zero[16] = {};
  for (const Case& c : cases) {
    auto* peer = new btkMsgPeer();
    btkString name("old");
    // A peer without a URL has an empty name, and the output string must be overwritten: "old" may
    // not survive.
    EXPECT_STREQ(peer->GetName(&name), "");
    EXPECT_STREQ(name.Text(), "");
    EXPECT_EQ(peer->SetURL(""), BTK_MTP_E_NULL);
    ASSERT_EQ(peer->SetURL(c.url), 0);
    EXPECT_STREQ(peer->GetName(&name), c.name);
    EXPECT_STREQ(name.Text(), c.name);
    uint8_t id[16];
    peer->GetId(id);
    EXPECT_EQ(std::memcmp(id, c.id ? expected_id : zero, 16), 0) << c.url;
    // GetId was already called once, and its result stays even when the URL changes to another
    // valid identifier. This holds for the zero result too. Code that needs the identifier of a
    // new URL must use a new peer.
    peer->SetURL("mtp://dev/inst/fedcba9876543210fedcba9876543210");
    peer->GetId(id);
    EXPECT_EQ(std::memcmp(id, c.id ? expected_id : zero, 16), 0) << "kept after a new URL: " << c.url;
    peer->Release();
  }
}

TEST_F(MtEnvelope, ConnectionPointsAndCopies) {
  btkMsgPeer* none = mt_peer("a", {});
  btkMsgPeer* foreign = mt_peer("b", {});
  btkMsgPeer* mixed = mt_peer("c", {"net://localhost:4567"}, "ud");
  btkCommTransport* link = nullptr;
  EXPECT_EQ(none->FindConnectionPoint(&link), nullptr);
  EXPECT_EQ(link, nullptr);
  // Gives both the point and the transport that serves it. For the peer without points, above, the
  // result and the output are both null.
  EXPECT_NE(mixed->FindConnectionPoint(&link), nullptr);
  EXPECT_EQ(link, btkSockTransportGet());
  // The copy has endpoint objects of its own with the same URLs, so the two peers don't share a
  // connection point. Name and user data are carried over as well.
  btkMsgPeer* copy = mixed->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->GetName(nullptr), "c");
  ASSERT_EQ(copy->ConnectionPointCount(), 1);
  EXPECT_STREQ(copy->ConnectionPoint(0)->Url().Text(), mixed->ConnectionPoint(0)->Url().Text());
  EXPECT_NE(copy->ConnectionPoint(0), mixed->ConnectionPoint(0));
  int length = 0;
  EXPECT_EQ(std::memcmp(copy->UserData(&length), "ud", 2), 0);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(mixed->CheckFlag(0), BTK_MTP_E_NULL);
  EXPECT_EQ(mixed->CheckFlag(3), 0);
  for (btkRefCountable* o : std::initializer_list<btkRefCountable*>{none, foreign, mixed, copy}) o->Release();
}

TEST_F(MtEnvelope, ReplyTakesTheRequestsWords) {
  btkMsgPeer* asker = mt_peer("asker", {});
  auto* request = new btkMsgEnvelope();
  request->SetSource(asker, false);
  for (int i = 0; i < 8; ++i) request->SetWord(i, 100 + i);
  btkMsgEnvelope* reply = nullptr;
  ASSERT_TRUE(request->CreateReply(&reply));
  // The request's words are 100 to 107 by index. Those at 0, 2 and 4 move one place up in the
  // reply, giving 100 at 1, 102 at 3 and 104 at 5; the other five are 0. The printed word number
  // counts from 1.
  const int64_t expected[8] = {0, 100, 0, 102, 0, 104, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(reply->Word(i), expected[i]) << "word " << i + 1;
  // The reply goes back to the asker. The request had no destination, and the reply has no source.
  EXPECT_EQ(reply->Destination(), asker);
  EXPECT_EQ(reply->Source(), nullptr);
  EXPECT_EQ(reply->GetClass(), 0);
  for (btkRefCountable* o : std::initializer_list<btkRefCountable*>{reply, request, asker}) o->Release();
}

TEST_F(MtEnvelope, MessagesCopyWhatTheStreamHolds) {
  // Enough for the message's room to grow several times on the way.
  std::string rest(300000, '\0');
  for (size_t i = 0; i < rest.size(); ++i) rest[i] = static_cast<char>(i * 7 % 251);
  struct Case {
    int size;
    int status;
    int kept;
  } cases[] = {{-1, 0, 300000},     {300000, 0, 300000}, {12345, 0, 12345}, {200000, 0, 200000},
               {65536, 0, 65536},   {300001, BTK_MTP_E_COUNT, 0},         {0, 0, 0}};
  // A size of -1 takes everything there is. Asking for 300001 of 300000 bytes fails and leaves the
  // message empty, not partly filled; a size of 0 succeeds with nothing read.
  for (const Case& c : cases) {
    MtStream in(rest);
    auto* m = new btkMessage();
    EXPECT_EQ(m->ReadFrom(&in.s, c.size), c.status) << c.size;
    EXPECT_EQ(m->Size(), c.kept) << c.size;
    MtStream out;
    EXPECT_EQ(m->WriteTo(&out.s), 0);
    EXPECT_EQ(out.Drain(), rest.substr(0, static_cast<size_t>(c.kept)));
    m->Release();
  }
  // Memory kept from the large messages above holds more than each of
  // these: every read stops at its own size and leaves the rest.
  {
    MtStream in(rest);
    // Follows where the next read must start: 0, then 150000, then 250000, ending at 300000. A
    // read that took more than its size would shift the comparison for the next one.
    size_t at = 0;
    for (int size : {150000, 100000, 50000}) {
      auto* next = new btkMessage();
      EXPECT_EQ(next->ReadFrom(&in.s, size), 0) << size;
      MtStream out;
      EXPECT_EQ(next->WriteTo(&out.s), 0);
      EXPECT_EQ(out.Drain(), rest.substr(at, static_cast<size_t>(size))) << size;
      at += static_cast<size_t>(size);
      next->Release();
    }
  }
  auto* m = new btkMessage();
  btkMsgBuffer* taken = nullptr;
  MtStream in(rest);
  ASSERT_EQ(m->ReadFrom(&in.s, 10), 0);
  // The buffer passes to the caller, who must release it, and the message is left empty.
  EXPECT_EQ(m->TakeData(&taken), 0);
  EXPECT_EQ(m->Size(), 0);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->Size(), 10);
  // The length may be smaller than the buffer's but not larger. The buffer has 10 bytes, so 11 is
  // refused while 4 is taken, and the message then reports 4.
  EXPECT_EQ(m->SetData(taken, 11), BTK_MTP_E_NULL) << "more than the buffer holds";
  EXPECT_EQ(m->SetData(taken, 4), 0);
  EXPECT_EQ(m->Size(), 4);
  taken->Release();
  EXPECT_EQ(m->ReadFrom(nullptr, 1), BTK_MTP_E_NULL);
  m->Release();
}

// A stream whose buffer takes a fixed number of bytes.
class MtShortBuf : public std::streambuf {
 public:
  explicit MtShortBuf(size_t room) : room_(room) {}

 protected:
  // No put area is ever set, so each byte written arrives here and uses up one unit of room. Once
  // the room is gone the end value is returned, which the stream sees as a failed write.
  int_type overflow(int_type c) override {
    // The end value as argument asks for a flush and carries no byte, so it succeeds and costs no
    // room.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (room_ == 0) return traits_type::eof();
    --room_;
    return c;
  }

 private:
  size_t room_;
};

class MtShortStream : public btkIOStream {
 public:
  bool CloseImpl() override { return true; }
};

// An empty envelope is 150 bytes, so 150 bytes of room is the smallest that succeeds. 149 fails
// inside the closing word, 146 right before it and 10 near the start. A stream that already
// carries a flag is refused even with enough room, and the status depends on which flag it is.
TEST_F(MtEnvelope, WriteReportsTheStreamsFailure) {
  auto* e = new btkMsgEnvelope();
  struct Case {
    size_t room;
    uint32_t state_before;
    int status;
  } cases[] = {
      {150, 0, 0}, {149, 0, BTK_MTP_E_STREAM}, {146, 0, BTK_MTP_E_STREAM}, {10, 0, BTK_MTP_E_STREAM},
      {150, BTK_STREAM_EOF, BTK_MTP_E_AT_END}, {150, BTK_STREAM_IO, BTK_MTP_E_FAILED},
  };
  for (const Case& c : cases) {
    // Declared before the stream attached to it, so it is destroyed after the stream.
    MtShortBuf buf(c.room);
    MtShortStream s;
    s.Attach(&buf, btk_xdr_serializer());
    if (c.state_before != 0) s.SetState(c.state_before);
    EXPECT_EQ(e->Write(&s), c.status) << c.room << " bytes of room";
  }
  EXPECT_EQ(e->Write(nullptr), BTK_MTP_E_NULL);
  // A record no reader would take is not written at all.
  auto* bytes = new btkMsgBuffer();
  // The message alone is as large as the cap, so the 146 further bytes that an envelope counts in
  // its total push the record over it.
  ASSERT_NE(bytes->Extend(BTK_MTP_MAX_ENVELOPE), nullptr);
  auto* big = new btkMessage();
  ASSERT_EQ(big->SetData(bytes, BTK_MTP_MAX_ENVELOPE), 0);
  bytes->Release();
  e->SetMessage(big);
  big->Release();
  btkMemStream out;
  ASSERT_TRUE(out.Open(1024, btk_xdr_serializer()));
  EXPECT_EQ(e->Write(&out), BTK_MTP_E_COUNT);
  // Nothing was written, so the length is judged before the first byte goes out and the stream
  // stays usable for the next record.
  EXPECT_EQ(out.Size(), 0);
  e->Release();
}

// ---- the transport ---------------------------------------------------------

// What a handler received: codes, and for refusals the envelope's type and peers.
struct MtInbox {
  // Guards lines, which handler threads fill while the test thread reads. count is atomic so that
  // tests can poll it without the lock.
  std::mutex lock;
  std::vector<std::string> lines;
  std::atomic<int> count{0};
};

void mt_inbox_callback(btkEvHandler*, int, btkEvMessage* m, void* user) {
  auto* inbox = static_cast<MtInbox*>(user);
  std::string line = std::to_string(m->code);
  // Only this code has its user pointer read as an envelope. The names are copied into the line
  // here, so the inbox needs no reference to the envelope afterwards.
  if (m->code == BTK_MTP_EV_VRECOVER_NACK) {
    auto* e = static_cast<btkMsgEnvelope*>(m->user);
    line += " type " + std::to_string(e->GetType()) + " " + e->GetSourceName(nullptr) + "->" +
            e->GetDestinationName(nullptr);
  }
  std::lock_guard<std::mutex> hold(inbox->lock);
  inbox->lines.push_back(line);
  // Raised after the line is stored and still under the lock, so a test that has seen the count
  // and then takes the lock finds the line there.
  ++inbox->count;
}

class MtChannel : public btkMsgTChannel {
 public:
  // Notes type, source name and recoverability as text, such as "20 acc recoverable". Nothing is
  // sent, and the envelope isn't kept.
  bool Announce(btkMsgEnvelope* envelope) override {
    announced.push_back(std::to_string(envelope->GetType()) + " " + envelope->GetSourceName(nullptr) +
                        (envelope->Recoverable() ? " recoverable" : ""));
    return true;
  }
  int RequestVConnect(btkMsgEnvelope*, btkEvProxyHandler*) override { return BTK_MTP_E_NO_MEMORY; }
  btkEvProxyHandler* OwnProxy() override { return nullptr; }
  std::vector<std::string> announced;
};

class MtAcceptor : public btkVCAcceptor {
 public:
  // The peer is kept as a plain pointer without a reference, so the test has to keep it alive for
  // as long as the acceptor may be asked for it.
  explicit MtAcceptor(btkMsgPeer* peer) : peer_(peer) {}
  btkMsgPeer* LocalPeer() override { return peer_; }
  bool IsRecoverable() override { return true; }
  int Recover(btkMsgEnvelope* request, btkEvHandler*, void**) override {
    recovered.push_back(request->GetSourceName(nullptr));
    // A number of its own, so that the test can recognise it when RequestRecovery passes the
    // acceptor's answer through.
    return 77;
  }
  int Accept(btkMsgEnvelope*, btkEvProxyHandler*, btkEvProxyHandler**) override { return BTK_MTP_E_NO_MEMORY; }
  std::vector<std::string> recovered;

 private:
  btkMsgPeer* peer_;
};

class MtTransport : public testing::Test {
 protected:
  void SetUp() override {
    sys_ = std::make_unique<MtFakeSysfs>(std::vector<MtAdapter>{kMtEth2});
    ASSERT_TRUE(btkEvHandlerCreate(&handler_, mt_inbox_callback, &inbox_, nullptr, btkEvModeOption(1), true));
  }
  void TearDown() override {
    // The handler goes while inbox_, which its callback writes to, is still there: members are
    // destroyed after TearDown.
    handler_->Release();
    sys_.reset();
  }
  // The caller owns the returned reference. With a null endpoint the transport makes up a name of
  // 32 characters.
  btkMsgPeer* Peer(const char* endpoint) {
    btkMsgPeer* p = nullptr;
    EXPECT_EQ(t_.CreatePeer(&p, endpoint, nullptr, nullptr), 0);
    return p;
  }
  // A recovery request from the peer named `from` to `to`.
  btkMsgEnvelope* Request(const char* from, const char* to) {
    btkMsgPeer* a = Peer(from);
    btkMsgPeer* b = Peer(to);
    btkMsgEnvelope* e = btkMsgControlEnvelope(a, b, BTK_MTP_VRECOVER);
    // The envelope has its own references to both peers, so these are dropped here. Their names
    // are still readable when the refusal is reported much later.
    a->Release();
    b->Release();
    return e;
  }

  std::unique_ptr<MtFakeSysfs> sys_;
  btkMsgTransport t_;
  MtInbox inbox_;
  btkEvHandler* handler_ = nullptr;
};

TEST_F(MtTransport, PeersAreNamedByDeviceInstanceAndEndpoint) {
  uint8_t device[16], instance[16];
  ASSERT_EQ(t_.GetDeviceId(device), 0);
  ASSERT_EQ(t_.GetInstanceId(instance), 0);
  EXPECT_EQ(t_.GetDeviceId(nullptr), BTK_MTP_E_NULL);
  char device_text[mtp::kIdTextSize];
  ASSERT_TRUE(mtp::device_id_text(device_text));
  const std::string prefix = std::string("mtp://") + device_text + "/" + t_.InstanceText() + "/";
  btkMsgPeer* a = nullptr;
  btkMsgPeer* b = nullptr;
  ASSERT_EQ(t_.CreatePeer(&a, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(t_.CreatePeer(&b, nullptr, nullptr, nullptr), 0);
  // The output must be null on entry. This way a pointer the caller still owns isn't overwritten
  // and lost.
  EXPECT_EQ(t_.CreatePeer(&a, nullptr, nullptr, nullptr), BTK_MTP_E_NULL) << "a filled output";
  std::string url = a->Url().Text();
  ASSERT_EQ(url.size(), prefix.size() + 32);
  EXPECT_EQ(url.substr(0, prefix.size()), prefix);
  EXPECT_EQ(a->GetName(nullptr), url.substr(prefix.size()));
  EXPECT_STRNE(a->GetName(nullptr), b->GetName(nullptr));
  uint8_t id[16];
  a->GetId(id);
  EXPECT_NE(std::memcmp(id, std::vector<uint8_t>(16).data(), 16), 0);
  btkMsgPeer* given = nullptr;
  // The arguments run from endpoint to device, while the URL runs from device to endpoint.
  ASSERT_EQ(t_.CreatePeer(&given, "ep", "inst", "dev"), 0);
  EXPECT_STREQ(given->Url().Text(), "mtp://dev/inst/ep");
  for (btkMsgPeer* p : {a, b, given}) p->Release();
}

// The instance is the URL's second part after the scheme, taken only when it is exactly 32 digits
// long; repeated slashes are skipped. The accepted case has to stay last, because it changes the
// transport's instance text and the null cases are compared with the text from before the loop.
// Start returns 0 for every one of these URLs.
TEST_F(MtTransport, StartTakesOnlyAWholeInstanceToken) {
  const std::string first = t_.InstanceText();
  ASSERT_EQ(first.size(), 32u);
  struct Case {
    const char* url;
    const char* instance;  // null: unchanged
  } cases[] = {
      {"mtp://dev/0123456789abcdef0123456789abcdef0123456789/ep", nullptr},  // too long
      {"mtp://dev/short/ep", nullptr},
      {"mtp://dev", nullptr},
      {"mtp:////dev//fedcba9876543210fedcba9876543210//ep", "fedcba9876543210fedcba9876543210"},
  };
  for (const Case& c : cases) {
    auto* p = new btkMsgPeer();
    p->SetURL(c.url);
    EXPECT_EQ(t_.Start(p), 0);
    EXPECT_EQ(t_.InstanceText(), c.instance != nullptr ? c.instance : first) << c.url;
    p->Release();
  }
  EXPECT_TRUE(t_.RecoveryWindowOpen());
}

TEST_F(MtTransport, DefaultChannelIsFoundAndReplacedCleanly) {
  btkMsgPeer* p = Peer(nullptr);
  btkMsgTChannel* found = nullptr;
  EXPECT_FALSE(t_.FindChannel(&found, p));
  auto* first = new MtChannel();
  auto* second = new MtChannel();
  EXPECT_TRUE(t_.SetDefaultChannel(first, ""));
  ASSERT_TRUE(t_.FindChannel(&found, p));
  EXPECT_EQ(found, first);
  found->Release();
  // One reference is the creator's and one the transport's. FindChannel had added a third for the
  // caller, which was released just above.
  EXPECT_EQ(first->RefCount(), 2);
  EXPECT_TRUE(t_.SetDefaultChannel(second, ""));
  EXPECT_EQ(first->RefCount(), 1) << "the replaced channel is released";
  // The peer was served by the default channel, not by a route under its own name, so there is
  // nothing to remove.
  EXPECT_FALSE(t_.RemoveChannel(p->GetName(nullptr)));
  t_.SetDefaultChannel(nullptr, "");
  EXPECT_EQ(second->RefCount(), 1);
  for (btkRefCountable* o : std::initializer_list<btkRefCountable*>{first, second, p}) o->Release();
}

// Follows a request through its possible ends: refused before the start, cancelled, handed to an
// acceptor that registers in time, answered at once by one already there, or refused by the sweep.
// 47 is the answer of both calls when the window isn't open.
TEST_F(MtTransport, RecoveryWindowQueuesThenRefuses) {
  btkMsgEnvelope* early = Request("p0", "gone");
  EXPECT_EQ(t_.RequestRecovery("gone", early, handler_, nullptr), 47) << "before a start";
  ASSERT_EQ(t_.Start(nullptr), 0);
  btkMsgEnvelope* r1 = Request("p1", "gone");
  btkMsgEnvelope* r2 = Request("p2", "gone");
  btkMsgEnvelope* r3 = Request("p3", "later");
  for (btkMsgEnvelope* r : {r1, r2}) EXPECT_EQ(t_.RequestRecovery("gone", r, handler_, nullptr), 0);
  EXPECT_EQ(t_.RequestRecovery("later", r3, handler_, nullptr), 0);
  EXPECT_EQ(t_.CancelRecovery("p2", "gone"), 0);
  // Cancelling a request that was never queued still gives 0 while the window is open, so the
  // status doesn't tell whether anything was removed.
  EXPECT_EQ(t_.CancelRecovery("nobody", "gone"), 0);

  // "later" registers inside the window and takes its request over.
  btkMsgPeer* local = Peer("later");
  auto* acceptor = new MtAcceptor(local);
  EXPECT_TRUE(t_.RegisterAcceptor(acceptor, "later"));
  EXPECT_EQ(acceptor->recovered, std::vector<std::string>{"p3"});
  btkMsgEnvelope* r4 = Request("p4", "later");
  EXPECT_EQ(t_.RequestRecovery("later", r4, handler_, nullptr), 77) << "the acceptor's answer";

  // Called directly, so the test needn't wait for the window to run out. Of the queued requests p2
  // was cancelled and p3 taken over by "later", which leaves p1 as the one to be refused.
  t_.RecoverySweep();
  ASSERT_TRUE(zvt::eventually([&] { return inbox_.count.load() >= 1; }));
  Sleep(20);  // nothing further may come
  {
    std::lock_guard<std::mutex> hold(inbox_.lock);
    // The refusal has the peers swapped: the request went from p1 to "gone", so the answer comes
    // from "gone" and goes to p1.
    EXPECT_EQ(inbox_.lines, std::vector<std::string>{"4217 type 14 gone->p1"});
  }
  EXPECT_FALSE(t_.RecoveryWindowOpen());
  EXPECT_EQ(t_.RequestRecovery("gone", r1, handler_, nullptr), 47);
  EXPECT_EQ(t_.CancelRecovery("p1", "gone"), 47);
  btkVCAcceptor* out = nullptr;
  // Taking the entry out hands the transport's reference to the caller. That is why the list at
  // the end releases this object twice, as out and as acceptor.
  EXPECT_TRUE(t_.UnregisterAcceptor(&out, "later"));
  EXPECT_EQ(out, acceptor);
  EXPECT_FALSE(t_.FindAcceptor(nullptr, "later"));
  for (btkRefCountable* o : std::initializer_list<btkRefCountable*>{early, r1, r2, r3, r4, out, acceptor, local}) o->Release();
}

TEST_F(MtTransport, RegisteringAnnouncesOnlyThroughADefaultChannel) {
  btkMsgPeer* local = Peer("acc");
  auto* acceptor = new MtAcceptor(local);
  auto* channel = new MtChannel();
  EXPECT_TRUE(t_.RegisterAcceptor(acceptor, "acc"));
  EXPECT_TRUE(channel->announced.empty());
  t_.SetDefaultChannel(channel, "");
  EXPECT_TRUE(t_.RegisterAcceptor(acceptor, "acc"));
  EXPECT_EQ(channel->announced, std::vector<std::string>{"20 acc recoverable"});
  btkVCAcceptor* found = nullptr;
  ASSERT_TRUE(t_.FindAcceptor(&found, "acc"));
  EXPECT_EQ(found, acceptor);
  // The acceptor was registered twice under one name. A second entry, or a reference left over
  // from the first, would make this 4.
  EXPECT_EQ(acceptor->RefCount(), 3) << "one entry, one finder, the creator";
  for (btkRefCountable* o : std::initializer_list<btkRefCountable*>{found, acceptor, local}) o->Release();
  t_.SetDefaultChannel(nullptr, "");
  channel->Release();
}

TEST_F(MtTransport, StopWaitsForTheLastLiveObject) {
  // Without a listener Stop waits for the last release.
  std::atomic<bool> released{false};
  t_.AddActive();
  std::thread last([&] {
    Sleep(50);
    // Set before the release, so if Stop returns while this is still false, it can't have waited
    // for ReleaseActive.
    released = true;
    t_.ReleaseActive();
  });
  EXPECT_EQ(t_.Stop(nullptr, 0, 0), 0);
  EXPECT_TRUE(released.load()) << "Stop came back before the last release";
  last.join();
  // A transport that has been stopped answers 164 to another stop and doesn't wait again.
  EXPECT_EQ(t_.Stop(nullptr, 0, 0), 164);

  // With a listener it is told by the last release, with its code.
  btkMsgTransport other;
  other.AddActive();
  // With a listener the call returns at once although an object is still live. The listener's
  // message follows from ReleaseActive, and the refused second stop adds no message of its own.
  EXPECT_EQ(other.Stop(handler_, 4321, 0), 0);
  EXPECT_EQ(other.Stop(handler_, 4321, 0), 164);
  EXPECT_EQ(inbox_.count.load(), 0);
  other.ReleaseActive();
  ASSERT_TRUE(zvt::eventually([&] { return inbox_.count.load() == 1; }));
  std::lock_guard<std::mutex> hold(inbox_.lock);
  EXPECT_EQ(inbox_.lines, std::vector<std::string>{"4321"});
}

TEST_F(MtTransport, EnvelopesAndTheJumboSize) {
  btkMsgEnvelope* e = nullptr;
  EXPECT_EQ(t_.CreateEnvelope(nullptr, nullptr, 0), BTK_MTP_E_NULL);
  MtStream in(std::string("0123456789"));
  ASSERT_EQ(t_.CreateEnvelope(&e, &in.s, 4), 0);
  EXPECT_EQ(e->GetMessageSize(), 4);
  // The refusal comes before any input is taken: the read with -1 below still finds the 6 bytes
  // left of the 10.
  EXPECT_EQ(t_.CreateEnvelope(&e, &in.s, 4), BTK_MTP_E_NULL) << "a filled output";
  e->Release();
  e = nullptr;
  ASSERT_EQ(t_.CreateEnvelope(&e, &in.s, -1), 0);
  EXPECT_EQ(e->GetMessageSize(), 6);
  e->Release();
  e = nullptr;
  EXPECT_EQ(t_.CreateEnvelope(&e, &in.s, 1), BTK_MTP_E_FAILED) << "the input is at its end";

  struct Case {
    const char* value;
    int32_t size;
  } cases[] = {{nullptr, 4096}, {"0", 0}, {"65536", 65536}, {"-1", -1}};
  for (const Case& c : cases) {
    // A null value stands for the variable being unset, which gives the default of 4096. The
    // environment is put back at the end of each round, so the cases don't affect each other.
    zvt::ScopedEnv env("BTK_MTP_JUMBO_MSG_SIZE", c.value);
    EXPECT_EQ(btk_mtp_jumbo_size_from_env(), c.size) << (c.value ? c.value : "unset");
  }
}

// The abort hook is a plain function pointer without a user argument, so what it is told has to be
// kept in globals.
std::string g_mt_stop_message, g_mt_stop_function;
int mt_cancel_stop(const char* message, const char*, int, const char* function) {
  g_mt_stop_message = message;
  g_mt_stop_function = function;
  // With 0 as the answer the program isn't ended and AddRoute returns, so the test can look at
  // what it left behind.
  return 0;
}

TEST_F(MtTransport, AddRouteIsAFatalStopAndObjectsKnowTheirTransport) {
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  ASSERT_NE(ctx, nullptr);
  btk_abort_hook before = ctx->abort_hook[0];
  ctx->abort_hook[0] = mt_cancel_stop;
  auto* channel = new MtChannel();
  EXPECT_FALSE(t_.AddRoute("x", channel));
  // Put back before the expectations, so a later abort isn't swallowed by this test's hook.
  ctx->abort_hook[0] = before;
  EXPECT_EQ(g_mt_stop_message, "Not implemented");
  EXPECT_EQ(g_mt_stop_function, "btkMsgTransportImpl::AddRoute");
  btkMsgTChannel* found = nullptr;
  EXPECT_FALSE(t_.FindChannel(&found, nullptr)) << "no route was kept";
  EXPECT_EQ(channel->RefCount(), 1);
  channel->Release();
  EXPECT_TRUE(t_.ReservedTrue());
  EXPECT_FALSE(t_.ReservedFalse());

  btkMsgPeer* p = Peer("ep");
  btkMsgEnvelope* e = nullptr;
  ASSERT_EQ(t_.NewEnvelope(&e), 0);
  EXPECT_EQ(p->GetTransport(), btkMsgTransport::Get());
  EXPECT_EQ(e->GetTransport(), btkMsgTransport::Get());
  e->Release();
  p->Release();
}

// ---- proxies and the channel instantiator bases ------------------------------

// A comm object that records the codes and envelope types its messages bring.
class MtTarget : public btkLinkImpl {
 public:
  explicit MtTarget(const char* name) : btkLinkImpl(nullptr, name) {}
  std::vector<std::string> Seen() {
    std::lock_guard<std::mutex> hold(lock_);
    return seen_;
  }
  std::atomic<int> count{0};
  std::atomic<bool> gate{false};  // a message of code 4299 waits while set
  std::atomic<bool> entered{false};

 protected:
  int DoShutdown() override { return 0; }
  bool DispatchOwn(uint32_t code, void* arg) override {
    if (code == 4299) {
      // Set before the wait begins, so the test can tell that the proxy's thread is held inside
      // this call. The lock isn't taken until the wait is over, which lets Seen() answer in the
      // meantime.
      entered = true;
      while (gate.load()) std::this_thread::yield();
    }
    std::string line = std::string(GetName().Text()) + " " + std::to_string(code);
    // Any non-null argument is taken to be an envelope, so tests must post nothing else to this
    // target.
    if (arg != nullptr) line += " type " + std::to_string(static_cast<btkMsgEnvelope*>(arg)->GetType());
    std::lock_guard<std::mutex> hold(lock_);
    seen_.push_back(line);
    ++count;
    return true;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> seen_;
};

// Both proxy kinds get the same sequence. While 4299 holds the thread inside first, 4300 and 4301
// are queued and the target is changed to second. The plain proxy settles the target when posting,
// so first still gets both; the other settles it at delivery, so second does.
TEST(MtProxy, TargetOfPostingOrOfDelivery) {
  auto* first = new MtTarget("first");
  auto* second = new MtTarget("second");
  for (bool at_delivery : {false, true}) {
    btkEvProxyHandler* proxy = at_delivery ? btkEvVCCProxyHandler::Make(1) : btkEvProxyHandler::Make(1);
    ASSERT_NE(proxy, nullptr);
    // The first message holds the proxy's thread until the target has changed.
    first->gate = true;
    proxy->SetTarget(first);
    btkMsgEnvelope* ack = btkMsgControlEnvelope(nullptr, nullptr, BTK_MTP_VACK);
    EXPECT_TRUE(btkEvProxyPost(proxy, 4299, nullptr));
    EXPECT_TRUE(btkEvProxyPost(proxy, 4300, ack));
    EXPECT_TRUE(btkEvProxyPost(proxy, 4301, nullptr));
    ASSERT_TRUE(zvt::eventually([&] { return first->entered.load(); }));
    // Cleared for the next round; a value left over would let that round change the target before
    // its own first message had arrived.
    first->entered = false;
    proxy->SetTarget(second);
    first->gate = false;
    ASSERT_TRUE(zvt::eventually([&] { return first->count.load() + second->count.load() == 3; }));
    const std::vector<std::string> expected =
        at_delivery ? std::vector<std::string>{"second 4300 type 1", "second 4301"}
                    : std::vector<std::string>{"first 4300 type 1", "first 4301"};
    std::vector<std::string> seen = at_delivery ? second->Seen() : first->Seen();
    // Takes out the messages used for control. The record isn't cleared between rounds, so in the
    // second round second still has the 4303 of the first.
    seen.erase(std::remove_if(seen.begin(), seen.end(), [](const std::string& l) { return l.find(" 4299") != std::string::npos || l.find(" 4303") != std::string::npos; }),
               seen.end());
    EXPECT_EQ(seen, expected);
    // Messages go in order: once a last one has come, the earlier ones are gone.
    proxy->SetTarget(second);
    EXPECT_TRUE(btkEvProxyPost(proxy, 4303, nullptr));
    // The first round gives second just its 4303. The second round adds 4300, 4301 and another
    // 4303, which makes 4.
    ASSERT_TRUE(zvt::eventually([&] { return second->Seen().size() == (at_delivery ? 4u : 1u); }));
    EXPECT_EQ(ack->RefCount(), 1) << "each message releases its envelope";
    EXPECT_EQ(first->RefCount(), 1) << "and the target it named";
    proxy->SetTarget(nullptr);
    EXPECT_TRUE(btkEvProxyPost(proxy, 4302, nullptr)) << "no target: dropped on delivery";
    btkEvStop(proxy);
    proxy->Release();
    ack->Release();
    first->count = 0;
    second->count = 0;
  }
  EXPECT_EQ(second->Seen().size(), 4u) << "nothing came after the target was gone";
  first->Release();
  second->Release();
}

class MtConnectorBase : public btkChannelConnectorImpl {
 public:
  using btkChannelConnectorImpl::btkChannelConnectorImpl;
  using btkChannelConnectorImpl::SetResult;

 protected:
  // Starts without doing anything, so the base class can be tested without a real connection.
  int DoStart() override { return 0; }
  bool OnExpire() override { return true; }
};

class MtAcceptorBase : public btkChannelAcceptorImpl {
 public:
  using btkChannelAcceptorImpl::btkChannelAcceptorImpl;

 protected:
  int DoStart() override { return 0; }
  bool OnExpire() override { return true; }
};

// Accepted channels attach on their way out.
class MtAttachable : public MtTarget {
 public:
  MtAttachable(const char* name, bool attaches) : MtTarget(name), attaches_(attaches) {}
  bool CreateEventHandler(btkEvBaseHandler**) override {
    ++attached;
    // With false the accepted channel can't attach, which drives AcceptChannel into its failure
    // path.
    return attaches_;
  }
  int attached = 0;

 private:
  bool attaches_;
};

TEST(MtChannelBases, ConnectorKeepsUserDataAndItsResult) {
  btkMsgPeer* local = mt_peer("local", {});
  btkMsgPeer* target = mt_peer("target", {});
  auto* c = new MtConnectorBase(nullptr, local, target);
  EXPECT_STREQ(c->GetName().Text(), "ChannelConnector");
  EXPECT_EQ(c->LocalPeer(), local);
  EXPECT_EQ(c->TargetPeer(), target);
  int length = -1;
  EXPECT_EQ(c->UserData(&length), nullptr);
  EXPECT_EQ(c->SetUserData("abc", 3), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c->UserData(&length)), 3), "abc");
  EXPECT_EQ(length, 3);
  // Null data clears what was stored, whatever length is passed with it, and the length reads back
  // as 0.
  EXPECT_EQ(c->SetUserData(nullptr, 5), 0);
  EXPECT_EQ(c->UserData(&length), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(c->SetOption(1, nullptr), BTK_MTP_E_UNSUPPORTED);
  EXPECT_TRUE(c->AcceptQuery(nullptr));
  btkLinkImpl* out = nullptr;
  EXPECT_EQ(c->TakeChannel(&out), BTK_MTP_E_NO_CHANNEL);
  auto* made = new MtTarget("made");
  c->SetResult(made);
  ASSERT_EQ(c->TakeChannel(&out), 0);
  EXPECT_EQ(out, made);
  EXPECT_EQ(c->TakeChannel(&out), BTK_MTP_E_NO_CHANNEL) << "taken once";
  made->Release();
  // One reference is the test's and one the connector's. The connector gives its own back when it
  // goes, as the next check shows.
  EXPECT_EQ(local->RefCount(), 2);
  c->Release();
  EXPECT_EQ(local->RefCount(), 1);
  EXPECT_EQ(target->RefCount(), 1);
  local->Release();
  target->Release();
}

struct MtAcceptorEvents : btkChannelAcceptorImpl::EventSink {
  std::atomic<int> expired{0};
  bool refuse = false;
  bool OnAcceptQuery(btkChannelAcceptorImpl*) override { return !refuse; }
  void OnExpired(btkChannelAcceptorImpl*) override { ++expired; }
};

TEST(MtChannelBases, AcceptorHandsOutTheOldestAttachedChannel) {
  btkMsgPeer* local = mt_peer("local", {});
  auto* a = new MtAcceptorBase(nullptr, local);
  EXPECT_STREQ(a->GetName().Text(), "ChannelAcceptor");
  EXPECT_EQ(a->SetOption(0, nullptr), BTK_MTP_E_UNSUPPORTED);
  ASSERT_EQ(a->Start(), 0);
  auto* c1 = new MtAttachable("c1", true);
  auto* c2 = new MtAttachable("c2", false);
  auto* c3 = new MtAttachable("c3", true);
  for (MtAttachable* c : {c1, c2, c3}) {
    // PushChannel takes over a reference, so one is added for it and the creator's stays with the
    // test. That one keeps the channel's counters readable after the acceptor has let go.
    c->AddRef();  // the queue's
    ASSERT_TRUE(a->PushChannel(c));
  }
  EXPECT_EQ(a->Waiting(), 3);
  btkLinkImpl* out = nullptr;
  EXPECT_EQ(a->AcceptChannel(nullptr), BTK_MTP_E_NULL);
  // Three channels are waiting, but an accept must first be made pending with Pend; until then
  // none is handed out.
  EXPECT_EQ(a->AcceptChannel(&out), BTK_MTP_E_NO_CHANNEL) << "not pending yet";
  a->Pend(nullptr);
  ASSERT_EQ(a->State(), BTK_COMM_PENDING);
  ASSERT_EQ(a->AcceptChannel(&out), 0);
  EXPECT_EQ(out, c1);
  EXPECT_EQ(c1->attached, 1);
  EXPECT_EQ(a->State(), BTK_COMM_PENDING) << "two still wait";
  // out still holds c1 from the accept before. The call releases it, takes c2 from the queue,
  // fails to attach it, releases that too and leaves out null. This is how the queue's references
  // to c1 and c2 end.
  EXPECT_EQ(a->AcceptChannel(&out), BTK_MTP_E_NO_MEMORY) << "c2 cannot attach";
  EXPECT_EQ(out, nullptr) << "the channel given in is released";
  EXPECT_EQ(c2->RefCount(), 1);
  EXPECT_EQ(a->State(), BTK_COMM_FINISHED) << "failed, and so finished";
  btkLinkImpl* last = nullptr;
  // The failed accept finished the acceptor but didn't empty its queue, so c3 can still be fetched
  // this way. Its reference goes to the caller.
  ASSERT_EQ(a->TakeChannel(&last), 0);
  EXPECT_EQ(last, c3);
  EXPECT_EQ(a->TakeChannel(&out), 1) << "none left";
  last->Release();
  for (MtAttachable* c : {c1, c2, c3}) c->Release();
  a->Release();

  // A waiting accept runs out of time.
  MtAcceptorEvents events;
  auto* timed = new MtAcceptorBase(nullptr, local);
  ASSERT_TRUE(timed->SetEventSink(&events, true, nullptr));
  events.refuse = true;
  EXPECT_FALSE(timed->AcceptQuery(nullptr)) << "the sink is asked";
  ASSERT_EQ(timed->Start(), 0);
  EXPECT_TRUE(timed->StartTimeout(nullptr, false)) << "no time: nothing to run";
  btkTimeVal soon{0, 20000};
  ASSERT_TRUE(timed->StartTimeout(&soon, false));
  ASSERT_TRUE(zvt::eventually([&] { return events.expired.load() == 1; }));
  // Polled separately from the count above: the sink may hear of the expiry a moment before the
  // state changes.
  EXPECT_TRUE(zvt::eventually([&] { return timed->State() == BTK_COMM_FINISHED; })) << "an expiry fails it";
  btkEvHandler* none = nullptr;
  // The sink is taken away before the acceptor is released, so no late event can reach it.
  timed->SetEventSink(nullptr, false, &none);
  timed->Release();
  local->Release();
}

// The transport's stop goes out on the bus: the job pool runs it, so this
// suite has a process of its own.
TEST(MtStopOnBus, EveryLiveObjectHearsTheStopCodeOnce) {
  // Needed before the stop, because delivery over the bus runs on the pool's jobs.
  ASSERT_EQ(btkThrPoolStart(), 0);
  btkEvBus* bus = btkEvBusGet();
  ASSERT_NE(bus, nullptr);
  btkMsgTransport t;
  MtInbox live, other, listener;
  btkEvHandler* h_live = nullptr;
  btkEvHandler* h_other = nullptr;
  btkEvHandler* h_listener = nullptr;
  ASSERT_TRUE(btkEvHandlerCreate(&h_live, mt_inbox_callback, &live, nullptr, btkEvModeOption(1), true));
  ASSERT_TRUE(btkEvHandlerCreate(&h_other, mt_inbox_callback, &other, nullptr, btkEvModeOption(1), true));
  ASSERT_TRUE(btkEvHandlerCreate(&h_listener, mt_inbox_callback, &listener, nullptr, btkEvModeOption(1), true));
  // Only its address is used, as a source that differs from the transport. The subscriber to it
  // must hear nothing.
  int elsewhere = 0;
  ASSERT_TRUE(bus->Subscribe(h_live, BTK_MTP_STOP_CODE, 0, &t, -1, nullptr));
  ASSERT_TRUE(bus->Subscribe(h_other, BTK_MTP_STOP_CODE, 0, &elsewhere, -1, nullptr));
  // Keeps the transport from finishing its stop. The test plays the live object's part itself: it
  // waits for the stop code and then gives up this reference, after which the listener gets 5555.
  t.AddActive();  // the live object: it releases when it hears the stop
  ASSERT_EQ(t.Stop(h_listener, 5555, 0), 0);
  ASSERT_TRUE(zvt::eventually([&] { return live.count.load() == 1; }));
  EXPECT_EQ(listener.count.load(), 0) << "told only once the last object is gone";
  t.ReleaseActive();
  ASSERT_TRUE(zvt::eventually([&] { return listener.count.load() == 1; }));
  EXPECT_EQ(t.Stop(h_listener, 5555, 0), 164);
  Sleep(50);  // a second stop would arrive by now
  EXPECT_EQ(live.count.load(), 1);
  EXPECT_EQ(other.count.load(), 0) << "another source's subscriber";
  {
    std::lock_guard<std::mutex> hold(live.lock);
    EXPECT_EQ(live.lines, std::vector<std::string>{std::to_string(BTK_MTP_STOP_CODE)});
  }
  std::lock_guard<std::mutex> hold(listener.lock);
  EXPECT_EQ(listener.lines, std::vector<std::string>{"5555"});
  // Both subscriptions end before the handlers and the transport they refer to are gone.
  bus->Unsubscribe(h_live, BTK_MTP_STOP_CODE, 0, &t);
  bus->Unsubscribe(h_other, BTK_MTP_STOP_CODE, 0, &elsewhere);
  for (btkEvHandler* h : {h_live, h_other, h_listener}) h->Release();
}

}  // namespace
