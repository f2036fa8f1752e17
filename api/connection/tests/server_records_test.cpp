// Server records: the six asynchronous servers, adding and dropping further
// servers of a product, spawning a server program with its pipes, and the
// asynchronous connection data an asynchronous start fills.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "conn_test_support.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/pipe.h"
#include "plat/sysinfo.h"
#include "testkit/capture.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_peer_table.h"
#include "zelconn/zel_rpc_setup.h"
#include "zelconn/zel_server_records.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/xdr.h>

namespace {

// Valid rows are checked in both directions: the index gives a name and two numbers, and that name
// must lead back to the same index and numbers. Refused rows must return 0, write their text to
// standard error and leave both output numbers alone.
TEST(AsyncServers, RowsByIndexAndByName) {
  struct Case {
    int index;
    int want;
    const char* name;  // of the row, or the text on standard error
    // In the refused rows these are -7, the same value the outputs are seeded with before the
    // call, so the comparison proves that a refused call did not write to them. Zero would not do
    // as a seed, since row 0 legitimately answers 0 and 0.
    int first, second;
  };
  const Case cases[] = {
      {0, 1, "user_program", 0, 0},
      {1, 1, "ole_server", 399922, 399923},
      {3, 1, "product_3", 399926, 399938},
      {5, 1, "concept_design", 399930, 399931},
      {6, 0, "get_rpcnum_for_async_svr_index :The index of the async server is too large\n", -7, -7},
      {-1, 0, "get_rpcnum_for_async_svr_index :The index of the async server is negative\n", -7, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const char* name = nullptr;
    int first = -7, second = -7;
    // A new capture for each row, opened before the call, keeps one row's message from being
    // counted as the next row's.
    zvt::CaptureStd err(2);
    EXPECT_EQ(get_rpcnum_for_async_svr_index(c.index, &name, &first, &second), c.want);
    const std::string text = err.text();
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    if (c.want == 1) {
      ASSERT_NE(name, nullptr);
      EXPECT_STREQ(name, c.name);
      EXPECT_EQ(text, "");
      int by_name_first = -7, by_name_second = -7;
      EXPECT_EQ(get_async_svr_index_by_name(c.name, &by_name_first, &by_name_second), c.index);
      EXPECT_EQ(by_name_first, c.first);
      EXPECT_EQ(by_name_second, c.second);
    } else {
      EXPECT_EQ(text, c.name);
    }
  }
  // Index 2 lies between indexes that are accepted above, so the 0 here is put down to the missing
  // outputs and not to the range check.
  EXPECT_EQ(get_rpcnum_for_async_svr_index(2, nullptr, nullptr, nullptr), 0) << "null outputs";
  EXPECT_EQ(get_async_svr_index_by_name("no such server", nullptr, nullptr), -1);
}

// Servers of older products, reached over ONC RPC without a message module:
// nothing is started and nothing is called while they are added.
constexpr int kOlder = kServerOlderFlag;

// Peers, callers and the record table belong to the process and outlive a test. Clearing all three
// after each test lets the next one predict exact record indexes and count peers from zero.
class ServerRecordLife : public ::testing::Test {
 protected:
  void TearDown() override {
    reset_all_peers();
    rpc_callers_reset();
    rpc_table_reset();
  }
};

// Type index 0 is the main product. Its records 0 to 5 are kept for the six asynchronous servers,
// so its first ordinary server lands in record 6, while type indexes 1 and 2 fill from record 0.
TEST_F(ServerRecordLife, MainProductNeverTakesTheAsynchronousRecords) {
  struct Case {
    int type_index;
    std::vector<int> want;  // indexes of three servers added in turn
  };
  const Case cases[] = {{0, {6, 7, 8}}, {1, {0, 1, 2}}, {2, {0, 1, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type_index);
    rpc_table_reset();
    for (size_t i = 0; i < c.want.size(); ++i) {
      // Each server gets its own program number, 0x5FFFFE00 to 0x5FFFFE02, so that the drop below
      // can single out the middle one, 0x5FFFFE01, which sits in want[1].
      const int program = 0x5FFFFE00 + static_cast<int>(i);
      EXPECT_EQ(add_rpc_server(c.type_index, "127.0.0.1", program, kOlder, 1.0, "", ""), c.want[i]);
    }
    // A dropped record is the next one taken.
    ASSERT_EQ(subtract_rpc_server(c.type_index, "localhost", 0x5FFFFE01, kOlder, "", ""), 1);
    EXPECT_EQ(get_rpc_table_entry16(c.type_index)->servers[c.want[1]].program, 0);
    EXPECT_EQ(add_rpc_server(c.type_index, "127.0.0.1", 0x5FFFFE10, kOlder, 1.0, "", ""), c.want[1]);
  }
  // Asynchronous servers take exactly their own record.
  rpc_table_reset();
  // Here the caller names the record, and the call answers with that same index or -1. A
  // successful call also raises the entry's asynchronous flag.
  EXPECT_EQ(setup_async_rpc_server(0, 3, "127.0.0.1", 0x5FFFFE20, kOlder, 1.0, "", ""), 3);
  EXPECT_EQ(get_rpc_entry_async_flag(0), 1);
  EXPECT_EQ(get_rpc_table_entry16(0)->servers[3].program, 0x5FFFFE20);
  // 6 is the first index past the asynchronous records 0 to 5, so it is refused. The ordinary add
  // that follows must still get record 6, which shows that the refused call took nothing there.
  EXPECT_EQ(setup_async_rpc_server(0, 6, "127.0.0.1", 0x5FFFFE21, kOlder, 1.0, "", ""), -1);
  EXPECT_EQ(add_rpc_server(0, "127.0.0.1", 0x5FFFFE22, kOlder, 1.0, "", ""), 6);
}

TEST_F(ServerRecordLife, PeerFollowsTheRecordsKind) {
  struct Case {
    const char* what;
    int type_index, choice;
    double release;
    int want_type, want_version, want_rpc_version;
  };
  // The first two rows differ in type_index alone: the same older flag and release 20.0 give type
  // 3 with RPC version 1 for the main product, but PEER_TYPE_MM2 with RPC version 2 for product 1.
  // A want_version of -1 is a value the getter reports while still returning 1, not a failed call.
  const Case cases[] = {
      {"older server", 0, kOlder, 20.0, 3, 2, 1},
      {"older flag ignored for a further product's first records", 1, kOlder, 20.0, PEER_TYPE_MM2, 2, 2},
      {"with a message module, older release", 1, 0, 18.0, PEER_TYPE_MM2, -1, 2},
      {"with a message module, newer release", 0, 0, 18.05, PEER_TYPE_MM, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int index = add_rpc_server(c.type_index, "127.0.0.1", 0x5FFFFE30, c.choice, c.release, "", "");
    ASSERT_GE(index, 0);
    // The handle is fetched while the server is registered and kept past the drop, so that the
    // same handle can be shown to turn invalid afterwards.
    const peer_handle peer = rpc_server_peer(c.type_index, index);
    int type = 0, version = 0, comm = 0;
    EXPECT_EQ(get_peer_type(peer, &type), 1);
    EXPECT_EQ(get_peer_comm_version(peer, &version), 1);
    EXPECT_EQ(get_peer_comm_type(peer, &comm), 1);
    EXPECT_EQ(type, c.want_type);
    EXPECT_EQ(version, c.want_version);
    EXPECT_EQ(comm, PEER_COMM_ONC_RPC);
    PeerChannelAddress address{};
    // Where the address is kept depends on the peer's type: a type 3 peer answers through its
    // out-request address, the others here through their message module address. Asking by the
    // type actually reported keeps the address checks below common to all rows.
    if (type == 3) {
      EXPECT_EQ(get_peer_out_request_address(peer, &address), 1);
    } else {
      EXPECT_EQ(get_peer_mm_address(peer, &address), 1);
    }
    EXPECT_EQ(address.rpcnum, 0x5FFFFE30);
    EXPECT_EQ(address.rpcversion, c.want_rpc_version);
    // The address bytes are compared in network order, so 127 comes first whatever the byte order
    // of the host.
    const unsigned char loopback[4] = {127, 0, 0, 1};
    EXPECT_EQ(std::memcmp(address.netaddr, loopback, 4), 0);
    ASSERT_EQ(subtract_rpc_server(c.type_index, "127.0.0.1", 0x5FFFFE30, c.choice, "", ""), 1);
    EXPECT_EQ(peer_handle_valid(peer), 0) << "the server's peer is dropped with it";
    // An array_index of -1 is the handle of a record without a peer. It is checked besides the old
    // handle, because the record could otherwise still point at a dropped peer.
    EXPECT_EQ(rpc_server_peer(c.type_index, index).array_index, -1);
  }
}

TEST_F(ServerRecordLife, DropOnlyWhatMatches) {
  struct Case {
    const char* what;
    const char* host;
    int program, choice;
    const char* path;
    const char* data;
    int want;
  };
  // Each row that expects 0 changes one field of the server added below, so a match that ignored
  // that field would show up as a wrong drop. The last row is the match: two trailing backslashes
  // and the swapped case of dATA are ignored against Data, and localhost stands for 127.0.0.1.
  const Case cases[] = {
      {"another program path", "127.0.0.1", 0x5FFFFE40, kOlder, "/bin/other", "Data", 0},
      {"other data", "127.0.0.1", 0x5FFFFE40, kOlder, "/bin/server", "more", 0},
      {"another comm type", "127.0.0.1", 0x5FFFFE40, 2 | kOlder, "/bin/server", "Data", 0},
      {"another program", "127.0.0.1", 0x5FFFFE41, kOlder, "/bin/server", "Data", 0},
      {"a host that does not resolve", "no-such-host.invalid", 0x5FFFFE40, kOlder, "/bin/server", "Data", 0},
      {"data without case and trailing backslashes", "localhost", 0x5FFFFE40, kOlder, "/bin/server", "dATA\\\\", 1},
  };
  // Added with a path but no message module: nothing is started.
  ASSERT_EQ(add_rpc_server(0, "127.0.0.1", 0x5FFFFE40, kOlder, 1.0, "/bin/server", "Data"), 6);
  // All rows work on the one server added above, so the order matters: the matching row removes it
  // and has to come last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(subtract_rpc_server(0, c.host, c.program, c.choice, c.path, c.data), c.want);
    // A return of 0 is not enough for a miss; the record must also still hold its program number.
    // After the match it must read 0.
    EXPECT_EQ(get_rpc_table_entry16(0)->servers[6].program, c.want == 1 ? 0 : 0x5FFFFE40);
  }
  // Empty data and "default" are the same.
  ASSERT_EQ(add_rpc_server(0, "127.0.0.1", 0x5FFFFE42, kOlder, 1.0, "", "default"), 6);
  EXPECT_EQ(subtract_rpc_server(0, "127.0.0.1", 0x5FFFFE42, kOlder, "", ""), 1);
}

TEST_F(ServerRecordLife, RefusedWithoutARecordLeftTaken) {
  // A text of exactly kServerPathMax characters is already too long. The string must outlive the
  // table below, whose rows hold bare pointers into it.
  const std::string long_text(kServerPathMax, 'x');
  struct Case {
    const char* what;
    const char* host;
    int choice;
    const char* path;
    const char* arguments;
  };
  const Case cases[] = {
      {"program path too long", "127.0.0.1", kOlder, long_text.c_str(), ""},
      {"arguments too long", "127.0.0.1", kOlder, "", long_text.c_str()},
      {"host that does not resolve", "no-such-host.invalid", kOlder, "", ""},
      {"unknown transport", "127.0.0.1", 2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Type index 2 has no records set aside, so a server that was wrongly accepted would land in
    // record 0, the one examined next.
    EXPECT_EQ(add_rpc_server(2, c.host, 0x5FFFFE50, c.choice, 1.0, c.path, c.arguments), -1);
    EXPECT_EQ(get_rpc_table_entry16(2)->servers[0].program, 0);
    EXPECT_EQ(rpc_server_peer(2, 0).array_index, -1);
  }
  // The check above looks at one record's peer. Counting the rows in use across the whole peer
  // table also finds a peer that was made before a late refusal and is no longer tied to any
  // record.
  int rows = 0;
  for (int i = 0; i < kPeerTableRows; ++i) rows += peer_slot_in_use(i);
  EXPECT_EQ(rows, 0) << "no peer is left behind";
}

// The spawned program gets exactly five arguments, no shell between.
TEST(SpawnForeignProgram, ArgumentVectorAndItsTwoPipes) {
  zvt::TempDir dir("spawn");
  // Writes its arguments, one a line, to the descriptor named last (bash:
  // the descriptors may be numbered 10 and above, which dash cannot name).
  dir.write("server", "#!/bin/bash\nprintf '%s\\n' \"$0\" \"$@\" >&\"$4\"\nread line <&\"$3\"\necho \"$line\" >&\"$4\"\n");
  std::filesystem::permissions(dir.file("server"), std::filesystem::perms::owner_all);
  struct Case {
    const char* arguments;
    const char* want;  // as the program receives it
  };
  // The first row would run a command and create the file x if a shell ever read it. The second
  // loses its outer quotes on the way. The empty row must still arrive as an argument of its own,
  // which shows as an empty line and keeps the line count at six.
  const Case cases[] = {
      {"root;$(touch x) `y`", "root;$(touch x) `y`"},
      {"\"quoted for a command line\"", "quoted for a command line"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    HANDLE child_in = nullptr, to_child = nullptr, from_child = nullptr, child_out = nullptr;
    ASSERT_TRUE(CreatePipe(&child_in, &to_child, nullptr, 0));
    ASSERT_TRUE(CreatePipe(&from_child, &child_out, nullptr, 0));
    const int first = spawn_foreign_program(dir.file("server").c_str(), c.arguments, 399977, child_in, child_out);
    EXPECT_GT(first, 0);
    // The test has to give up its copies of the child's ends. While it still held child_out, the
    // read loop below would never reach the end of the stream, even after the program had ended.
    CloseHandle(child_in);
    CloseHandle(child_out);
    DWORD n = 0;
    // The 17 bytes are the text with its newline. The script's read waits for that newline before
    // it echoes the line back, so the sixth line proves that both pipes work.
    ASSERT_TRUE(WriteFile(to_child, "through the pipe\n", 17, &n, nullptr));
    CloseHandle(to_child);
    std::string got;
    char buffer[512];
    while (ReadFile(from_child, buffer, sizeof buffer, &n, nullptr) && n > 0) got.append(buffer, n);
    CloseHandle(from_child);
    const std::vector<std::string> lines = [&] {
      std::vector<std::string> out;
      size_t at = 0;
      for (size_t nl; (nl = got.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(got.substr(at, nl - at));
      return out;
    }();
    // The program's path, its four arguments and the echoed line make six. The test must stop here
    // on any other count, because the lines are indexed below.
    ASSERT_EQ(lines.size(), 6u) << got;
    EXPECT_EQ(lines[0], dir.file("server"));
    EXPECT_EQ(lines[1], "399977");
    EXPECT_EQ(lines[2], c.want);
    EXPECT_NE(lines[3], lines[4]) << "two descriptor numbers";
    EXPECT_EQ(lines[5], "through the pipe");
    EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
  }
}

TEST(SpawnForeignProgramDeathTest, ProgramThatCannotStartEndsTheProcess) {
  HANDLE r = nullptr, w = nullptr;
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  // EXPECT_EXIT runs the call in a child process, so the exit with code 3 ends that child and not
  // the test run. The pipe's handles here are untouched by it and are closed below.
  EXPECT_EXIT(spawn_foreign_program("/nonexistent/server", "", 1, r, w), ::testing::ExitedWithCode(3), "");
  CloseHandle(r);
  CloseHandle(w);
}

TEST(AsyncConnectionData, StoredWithinItsBounds) {
  const std::string fits(127, 'h');
  const std::string too_long(128, 'h');
  struct Case {
    int type_index;
    const char* host;
    int want;
  };
  // A host of 127 characters fits and one of 128 does not, which leaves room for the terminating
  // null in 128 bytes. An empty host is accepted. Type index 12 is accepted and 21 is refused.
  const Case cases[] = {{0, fits.c_str(), 1}, {0, too_long.c_str(), 0}, {21, "host", 0}, {12, "", 1}};
  for (const Case& c : cases) {
    rpc_table_reset();
    EXPECT_EQ(set_rpc_async_connection(c.type_index, 2, c.host, 77), c.want);
    // A refused row has nothing to read back, and for type index 21 there may be no entry to look
    // up at all.
    if (c.want == 0) continue;
    const async_connection_data& data = get_rpc_table_entry16(c.type_index)->async_data;
    EXPECT_EQ(data.kind, 2);
    EXPECT_STREQ(data.host, c.host);
    EXPECT_EQ(data.program, 77);
  }
  rpc_table_reset();
}

// An asynchronous start (a flag other than 0) tells the main entry where
// its message module is; another start leaves the data alone.
TEST(AsyncConnectionData, AsynchronousStartFillsTheMainEntry) {
  conntest::SharedMachine machine;
  zvt::ScopedEnv exe("ZEL_COMM_MSG_EXE", ZEL_COMM_MSG_PATH);
  char host[256] = {};
  DWORD size = sizeof host;
  ASSERT_TRUE(GetComputerNameA(host, &size));
  // The start with flag 1 runs first, so the second round also shows that nothing of its data
  // survives the reset and that a start with flag 0 does not fill it again.
  for (const int flag : {1, 0}) {
    SCOPED_TRACE(flag);
    rpc_table_reset();
    set_msg_module_mode(1);
    // Both addresses are cleared in each round, so that no address left by the previous start
    // stands in for what this start has to find.
    set_own_callback_address(PeerChannelAddress{});
    set_msg_module_address(PeerChannelAddress{});
    ASSERT_EQ(comm_layer_initialize(flag), 1);
    const async_connection_data& data = get_rpc_table_entry16(0)->async_data;
    EXPECT_EQ(data.kind, flag != 0 ? 2 : 0);
    EXPECT_STREQ(data.host, flag != 0 ? host : "");
    // The expected number is asked for after the start, which settles the message module's
    // address, and before the shutdown.
    EXPECT_EQ(data.program, flag != 0 ? get_msg_module_address().rpcnum : 0);
    comm_layer_shutdown();
  }
  rpc_table_reset();
}

}  // namespace

namespace {

TEST(AsyncConnectionText, FiveFieldsIntoTheIndexedRecord) {
  struct Case {
    const char* text;
    int want;
    int index, port, program, second_port;
    const char* host;
  };
  // The fields are host, port, program, second port and record index. The first text therefore
  // fills record 3 with ports 6031 and 6032 and program 399926. Refused are an index past 5, four
  // fields, six fields, a number with a letter in it and an empty text.
  const Case cases[] = {
      {"127.0.0.1:6031:399926:6032:3", 1, 3, 6031, 399926, 6032, "127.0.0.1"},
      {"localhost:0:399922:0:1", 1, 1, 0, 399922, 0, "localhost"},
      {"localhost:6031:399926:6032:6", 0, -1, 0, 0, 0, ""},
      {"localhost:6031:399926:6032", 0, -1, 0, 0, 0, ""},
      {"localhost:60x1:399926:6032:3", 0, -1, 0, 0, 0, ""},
      {"localhost:6031:399926:6032:3:9", 0, -1, 0, 0, 0, ""},
      {"", 0, -1, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    rpc_table_reset();
    EXPECT_EQ(parse_async_connection_text(0, c.text), c.want);
    // The asynchronous flag follows the result: it is raised by an accepted text and stays 0 after
    // a refused one.
    EXPECT_EQ(get_rpc_entry_async_flag(0), c.want);
    if (c.want == 0) continue;
    const async_connection_record& r = get_rpc_table_entry16(0)->async_data.records[c.index];
    EXPECT_STREQ(r.host, c.host);
    EXPECT_EQ(r.port, c.port);
    EXPECT_EQ(r.program, c.program);
    EXPECT_EQ(r.second_port, c.second_port);
    EXPECT_EQ(r.index, c.index);
  }
  rpc_table_reset();
}

// An asynchronous server of the main product whose connection record names
// a port is an older peer, woken through that port.
TEST(AsyncConnectionText, RecordWithAPortMakesACompatibilityPeer) {
  struct Case {
    const char* text;
    int want_type, want_version, want_port;
  };
  // The rows differ in their ports. Port 6033 makes a PEER_TYPE_COMPAT peer of version 0 that
  // remembers the port, while port 0 means no port and gives a PEER_TYPE_MM peer with version -1.
  const Case cases[] = {
      {"127.0.0.1:6033:399926:6034:3", PEER_TYPE_COMPAT, 0, 6033},
      {"127.0.0.1:0:399926:0:3", PEER_TYPE_MM, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    rpc_table_reset();
    // The text has to be parsed before the server is set up, since the set-up chooses the peer's
    // type from the port already stored in record 3.
    ASSERT_EQ(parse_async_connection_text(0, c.text), 1);
    ASSERT_EQ(setup_async_rpc_server(0, 3, "127.0.0.1", 399926, 0, 1.0, "", ""), 3);
    const peer_handle peer = rpc_server_peer(0, 3);
    int type = 0, version = 9, flag = -1, port = -1;
    EXPECT_EQ(get_peer_type(peer, &type), 1);
    EXPECT_EQ(get_peer_comm_version(peer, &version), 1);
    EXPECT_EQ(type, c.want_type);
    EXPECT_EQ(version, c.want_version);
    if (c.want_port >= 0) {
      EXPECT_EQ(get_peer_compat_info(peer, &flag, &port), 1);
      EXPECT_EQ(flag, 0);
      EXPECT_EQ(port, c.want_port);
    }
    // This test has no fixture to clean up after it, so the peers and callers are cleared within
    // each round.
    reset_all_peers();
    rpc_callers_reset();
  }
  rpc_table_reset();
}

// The index is kept for the whole process, and the first call wins: 7 is reported on standard
// error and dropped, and 4 stays. The test relies on nothing else in the process having set the
// index before, or the message would appear twice.
TEST(ParentIndex, KeptOnce) {
  zvt::CaptureStd err(2);
  zel_set_parent_zeldev_index(4);
  zel_set_parent_zeldev_index(7);
  EXPECT_EQ(err.text(), "zel_set_parent_zeldev_index: CALLED SECOND TIME\n");
  EXPECT_EQ(zel_get_parent_zeldev_index(), 4);
}

}  // namespace

namespace {

// Two ints cross a pair of connected channels, one each way.
void exchange(async_channel* a, async_channel* b) {
  int sent = 77, got = 0;
  ASSERT_TRUE(xdr_int(a->out.stream(), &sent));
  // The encoded int may sit in the stream's buffer until it is flushed. Without this step the read
  // on the other channel could wait for ever, as both ends run on this one thread.
  ASSERT_EQ(flush_async_channel(a), 1);
  ASSERT_TRUE(xdr_int(b->in.stream(), &got));
  EXPECT_EQ(got, 77);
  sent = -88;
  ASSERT_TRUE(xdr_int(b->out.stream(), &sent));
  ASSERT_EQ(flush_async_channel(b), 1);
  ASSERT_TRUE(xdr_int(a->in.stream(), &got));
  EXPECT_EQ(got, -88);
}

TEST(AsyncChannels, SocketListensConnectsAndCarriesBothWays) {
  async_channel server{}, client{}, second{};
  // The call returns the port it listens on, or 0 when it cannot have the one asked for.
  const int port = open_async_channel(&server, kTransientRequest, 0);
  ASSERT_GE(port, kAsyncFirstPort);
  ASSERT_LE(port, kAsyncLastPort);
  EXPECT_EQ(open_async_channel(&second, 399926, port), 0) << "a port in use";
  // The first channel still holds its port, so the search has to pass over it and settle on a
  // higher one.
  const int next = open_async_channel(&second, kTransientRequest, 0);
  EXPECT_GT(next, port) << "the first port that binds";
  close_async_channel(&second);
  // One thread can play both ends because a connection to a listening socket completes before it
  // is accepted. In the opposite order, the accept would wait for a client that never comes.
  ASSERT_EQ(make_async_connection(&client, "localhost", port), 1);
  ASSERT_EQ(accept_async_connection(&server), 1);
  exchange(&client, &server);
  close_async_channel(&client);
  EXPECT_EQ(client.kind, ASYNC_CHANNEL_NONE);
  int got = 0;
  EXPECT_FALSE(xdr_int(server.in.stream(), &got)) << "the other end is closed";
  close_async_channel(&server);
  EXPECT_EQ(make_async_connection(&client, "127.0.0.1", port), 0) << "nothing listens any more";
  EXPECT_EQ(client.kind, ASYNC_CHANNEL_NONE);
}

TEST(AsyncChannels, PipesCarryBothWays) {
  HANDLE a_r = nullptr, a_w = nullptr, b_r = nullptr, b_w = nullptr;
  ASSERT_TRUE(CreatePipe(&a_r, &a_w, nullptr, 0));
  ASSERT_TRUE(CreatePipe(&b_r, &b_w, nullptr, 0));
  async_channel one{}, other{};
  // The pipes are crossed: this channel reads pipe b and writes pipe a, the other reads a and
  // writes b. Each open call takes the read handle first.
  ASSERT_EQ(open_async_pipes(&one, b_r, a_w), 1);
  ASSERT_EQ(open_async_pipes(&other, a_r, b_w), 1);
  exchange(&one, &other);
  close_async_channel(&one);
  close_async_channel(&other);
  EXPECT_EQ(one.kind, ASYNC_CHANNEL_NONE);
  // CloseHandle succeeds on a handle that is still open, so this shows that closing the channels
  // did not close the handles they were given.
  for (HANDLE h : {a_r, a_w, b_r, b_w}) EXPECT_TRUE(CloseHandle(h)) << "the handles stay the caller's";
}

}  // namespace

namespace {

// A server program in python3, started as spawn_foreign_program starts one:
// path, rpc number, argument text, read descriptor, write descriptor.
std::string python_server(zvt::TempDir& dir, const char* name, const char* body) {
  // The prologue supplies the interpreter line and the imports, so body can use os, socket, struct
  // and sys directly. The file lives in dir, which has to outlast the program's start.
  dir.write(name, std::string("#!/usr/bin/env python3\nimport os, socket, struct, sys\n") + body);
  std::filesystem::permissions(dir.file(name), std::filesystem::perms::owner_all);
  return dir.file(name);
}

// The program answers each XDR int on its read descriptor with the int
// doubled, judged by python's own big-endian packing.
TEST(AsyncChannels, DescriptorsCarryXdrToAProgram) {
  zvt::TempDir dir("descriptors");
  const std::string program = python_server(dir, "doubler",
                                            "r, w = int(sys.argv[3]), int(sys.argv[4])\n"
                                            "while True:\n"
                                            "    b = os.read(r, 4)\n"
                                            "    if len(b) < 4: break\n"
                                            "    os.write(w, struct.pack('>i', 2 * struct.unpack('>i', b)[0]))\n");
  HANDLE child_in = nullptr, to_child = nullptr, from_child = nullptr, child_out = nullptr;
  ASSERT_TRUE(CreatePipe(&child_in, &to_child, nullptr, 0));
  ASSERT_TRUE(CreatePipe(&from_child, &child_out, nullptr, 0));
  EXPECT_GT(spawn_foreign_program(program.c_str(), "", 399977, child_in, child_out), 0);
  CloseHandle(child_in);
  CloseHandle(child_out);
  async_channel channel{};
  // The channel reads what the program writes and writes what it reads, so from_child comes first
  // and to_child second.
  ASSERT_EQ(open_async_descriptors(&channel, plat::pipe_descriptor(from_child), plat::pipe_descriptor(to_child)), 1);
  EXPECT_EQ(channel.kind, ASYNC_CHANNEL_DESCRIPTORS);
  // A small, a negative and a large value. 0x3fffffff doubles to 0x7ffffffe, which still fits a
  // signed 32-bit int both here and in the program's packing.
  for (int sent : {21, -40000, 0x3fffffff}) {
    SCOPED_TRACE(sent);
    int got = 0;
    ASSERT_TRUE(xdr_int(channel.out.stream(), &sent));
    ASSERT_EQ(flush_async_channel(&channel), 1);
    ASSERT_TRUE(xdr_int(channel.in.stream(), &got));
    EXPECT_EQ(got, 2 * sent);
  }
  close_async_channel(&channel);
  EXPECT_EQ(channel.kind, ASYNC_CHANNEL_NONE);
  // The channel's duplicates are gone; once ours go too the program sees
  // the end of its input and ends, closing its side.
  EXPECT_TRUE(CloseHandle(to_child)) << "the descriptors stay the caller's";
  char byte = 0;
  DWORD n = 0;
  // This read also waits for the program: it returns without data once the program has met the end
  // of its input, left its loop and closed its output.
  EXPECT_FALSE(ReadFile(from_child, &byte, 1, &n, nullptr) && n > 0);
  EXPECT_TRUE(CloseHandle(from_child));

  async_channel refused{};
  EXPECT_EQ(open_async_descriptors(&refused, -1, 1), 0);
  EXPECT_EQ(refused.kind, ASYNC_CHANNEL_NONE);
}

// The registered function is handed nothing but the channel, so the value it reads comes back to
// the test through this global. It is set to 0 before each row.
int g_async_served = 0;
int serve_one_async_int(async_channel* channel) {
  return xdr_int(channel->in.stream(), &g_async_served) ? 1 : 0;
}

// A program connects to a listening channel and sends one XDR int; the
// connection goes to the registered function, or nowhere.
TEST(AsyncConnectionDispatch, RegisteredFunctionServesTheConnection) {
  zvt::TempDir dir("dispatch");
  const std::string program = python_server(dir, "caller",
                                            "s = socket.create_connection(('127.0.0.1', int(sys.argv[2])))\n"
                                            "s.sendall(struct.pack('>i', 4242))\n"
                                            "s.close()\n");
  struct Case {
    zel_async_connection_fn function;
    int result;
    const char* error;
  };
  // With no function registered, the dispatch returns 0, writes its message and leaves the sent
  // int unread. With one, its return value of 1 becomes the dispatch's result and 4242 arrives.
  const Case cases[] = {
      {nullptr, 0, "Zelvo not setup for ASYNC CONNECTIONS \n"},
      {serve_one_async_int, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    g_async_served = 0;
    async_channel server{};
    const int port = open_async_channel(&server, kTransientRequest, 0);
    ASSERT_GT(port, 0);
    HANDLE r = nullptr, w = nullptr;
    ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
    // The port travels as the argument text, which the program reads as sys.argv[2]. The pipe is
    // there because a start needs two handles; this program never uses it.
    EXPECT_GT(spawn_foreign_program(program.c_str(), std::to_string(port).c_str(), 399977, r, w), 0);
    CloseHandle(r);
    CloseHandle(w);
    ASSERT_EQ(accept_async_connection(&server), 1);
    zel_register_async_connection_function(c.function);
    zvt::CaptureStd err(2);
    EXPECT_EQ(zel_async_connection_dispatch(&server), c.result);
    EXPECT_EQ(err.text(), c.error);
    EXPECT_EQ(g_async_served, c.function != nullptr ? 4242 : 0);
    // Registering returns the function that was there before, so this checks what was registered
    // and clears it for the next test in one step.
    EXPECT_EQ(zel_register_async_connection_function(nullptr), c.function);
    close_async_channel(&server);
  }
}

}  // namespace

namespace {

// ours connects to far, which listens on a port of its own and accepts.
void connect_channels(async_channel* ours, async_channel* far) {
  // Listening has to come first, as it yields the port to connect to. A failed assertion leaves
  // this helper but not the calling test.
  const int port = open_async_channel(far, kTransientRequest, 0);
  ASSERT_GT(port, 0);
  ASSERT_EQ(make_async_connection(ours, "127.0.0.1", port), 1);
  ASSERT_EQ(accept_async_connection(far), 1);
}

// The far end of a closed channel reads the end of the stream.
bool far_end_sees_close(async_channel* far) {
  // This waits until data or the end of the stream arrives, so it may be called once the near end
  // is closed; on an open, silent channel it would hang.
  int got = 0;
  return !xdr_int(far->in.stream(), &got);
}

TEST(AsyncChannels, EntryClosesItsRecordsAndInPipeModeItsOwnChannel) {
  struct Case {
    int comm_type;
    bool own_closed;
  };
  const Case cases[] = {{PEER_COMM_PIPES, true}, {PEER_COMM_ONC_RPC, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comm_type);
    rpc_table_reset();
    rpc_table_entry* entry = get_rpc_table_entry16(0);
    // The entry's comm type decides whether close_entry_pipe_sockets closes the entry's own
    // channel as well. The channels of the records are closed in both modes.
    entry->comm_type = c.comm_type;
    async_channel far_first{}, far_last{}, far_own{};
    connect_channels(&entry->async_data.records[1].channel, &far_first);
    connect_channels(&entry->async_data.records[5].channel, &far_last);
    connect_channels(&entry->async_data.channel, &far_own);
    // A new address for a server leaves its open channel with the entry.
    ASSERT_EQ(parse_async_connection_text(0, "localhost:7000:399922:7001:1"), 1);
    // Parsing a text for index 1 rewrites that record's address while its socket is open. The
    // channel must survive this, or the entry would lose the means to close it.
    EXPECT_EQ(entry->async_data.records[1].channel.kind, ASYNC_CHANNEL_SOCKET);

    close_entry_pipe_sockets(0);
    for (int i = 0; i < kAsyncServers; ++i) EXPECT_NE(entry->async_data.records[i].channel.kind, ASYNC_CHANNEL_SOCKET);
    EXPECT_TRUE(far_end_sees_close(&far_first));
    EXPECT_TRUE(far_end_sees_close(&far_last));
    if (c.own_closed) {
      EXPECT_EQ(entry->async_data.channel.kind, ASYNC_CHANNEL_NONE);
      EXPECT_TRUE(far_end_sees_close(&far_own));
    } else {
      // An exchange in both directions proves that the channel still works, which its kind alone
      // would not. It is then closed by hand, as nothing else has done so.
      exchange(&entry->async_data.channel, &far_own);
      close_async_channel(&entry->async_data.channel);
    }
    for (async_channel* far : {&far_first, &far_last, &far_own}) close_async_channel(far);
  }
  rpc_table_reset();
}

// The terminating API call closes the main product's asynchronous sockets
// when its connection data is of the socket kind; other calls and other
// kinds leave them open.
TEST(AsyncChannels, TerminatingCallClosesTheSocketsOfTheSocketKind) {
  struct Case {
    int kind;
    int function;
    bool closed;
  };
  // Function 3 is the terminating call. The last row has real sockets open too, but its connection
  // data says ASYNC_CHANNEL_NONE, so they stay open: the stored kind decides, not the state of the
  // channels.
  const Case cases[] = {{ASYNC_CHANNEL_SOCKET, 3, true}, {ASYNC_CHANNEL_SOCKET, 4, false},
                        {ASYNC_CHANNEL_NONE, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " function " << c.function);
    rpc_table_reset();
    // This sets the kind of the connection data, which is separate from the kind each channel
    // carries. It follows the reset, which would otherwise wipe it.
    ASSERT_EQ(set_rpc_async_connection(0, c.kind, "localhost", 77), 1);
    rpc_table_entry* entry = get_rpc_table_entry16(0);
    async_channel far_record{}, far_own{};
    connect_channels(&entry->async_data.records[2].channel, &far_record);
    connect_channels(&entry->async_data.channel, &far_own);
    // No peer to call: the call fails, the client ends all the same.
    EXPECT_EQ(call_client(0, c.function, nullptr, nullptr, 0), 0);
    if (c.closed) {
      EXPECT_EQ(entry->async_data.records[2].channel.kind, ASYNC_CHANNEL_NONE);
      EXPECT_EQ(entry->async_data.channel.kind, ASYNC_CHANNEL_NONE);
      EXPECT_TRUE(far_end_sees_close(&far_record));
      EXPECT_TRUE(far_end_sees_close(&far_own));
    } else {
      exchange(&entry->async_data.records[2].channel, &far_record);
      exchange(&entry->async_data.channel, &far_own);
      close_async_channel(&entry->async_data.records[2].channel);
      close_async_channel(&entry->async_data.channel);
    }
    close_async_channel(&far_record);
    close_async_channel(&far_own);
  }
  rpc_table_reset();
}

}  // namespace
