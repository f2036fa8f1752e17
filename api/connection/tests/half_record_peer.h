// The half_record_peer program (peers/half_record_peer.cpp) started by a test:
// one connection that announces a record and stops after its first bytes.
#pragma once

#include <string>

#include "plat/handle.h"
#include "plat/process.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"

namespace conntest {

class HalfRecordPeer {
 public:
  /// Connects to 127.0.0.1:port and sends the mark of a record of
  /// record_bytes and its first sent_bytes.
  HalfRecordPeer(int port, int record_bytes, int sent_bytes) {
    plat::ChildStart start;
    start.program = ZV_HALF_RECORD_PEER_PATH;
    start.args = {start.program, std::to_string(port), std::to_string(record_bytes), std::to_string(sent_bytes),
                  dir_.file("report")};
    pid_ = plat::start_child(start);
  }
  ~HalfRecordPeer() {
    if (pid_ <= 0) return;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid_));
    if (process != nullptr) {
      TerminateProcess(process, 0);
      CloseHandle(process);
    }
    plat::wait_child(pid_);
  }
  HalfRecordPeer(const HalfRecordPeer&) = delete;
  HalfRecordPeer& operator=(const HalfRecordPeer&) = delete;

  /// Waits until its bytes went out.
  bool sent() const { return pid_ > 0 && zvt::eventually([&] { return said("sent\n"); }); }
  /// Whether the other end has ended its connection (waiting up to ms).
  bool ended(int ms) const {
    return pid_ > 0 && zvt::eventually([&] { return said("ended\n"); }, ms);
  }

 private:
  bool said(const char* line) const { return zvt::file_bytes(dir_.file("report")).find(line) != std::string::npos; }
  zvt::TempDir dir_{"halfrecord"};
  long pid_ = -1;
};

}  // namespace conntest
