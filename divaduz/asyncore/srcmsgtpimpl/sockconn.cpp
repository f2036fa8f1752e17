// The socket link's connection.
#include "asyncore/btksockconn.h"

#include "asyncore/btksocktp.h"

btkSockConnection::btkSockConnection(void* owner) : btkConnectionImpl(owner) {
  bus_handler_ = btk_sock_bus_handler(this);
}

btkSockConnection::~btkSockConnection() {
  if (remote_ != nullptr) remote_->Release();
}

void btkSockConnection::AfterAttach() {
  btkNetAddress peer;
  if (!stream_.PeerAddress(peer)) return;
  auto* point = new btkSockConnectionPoint(peer);
  if (point == nullptr) return;
  if (remote_ != nullptr) remote_->Release();
  remote_ = point;
}

int btkSockConnection::DoShutdown() {
  Unuse();
  btk_stream_close(&stream_);
  return 0;
}

void btkSockConnection::DetachEventHandler() { btk_sock_bus_handler_drop(bus_handler_); }
