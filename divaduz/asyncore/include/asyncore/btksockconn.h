// One TCP connection of the socket link, made by its acceptor or connector:
// a connection of the communication framework over a socket stream.
#pragma once

#include "asyncore/btkcomm.h"
#include "baselib/btksockstream.h"

class btkSockConnectionPoint;

class btkSockConnection : public btkConnectionImpl {
 public:
  /// owner: the dispatch mode of its events.
  explicit btkSockConnection(void* owner);
  ~btkSockConnection() override;

  btkSocketStream& Stream() { return stream_; }
  /// After the socket is attached: the peer becomes the remote endpoint.
  void AfterAttach();
  /// The peer's point ("net://host:port"), or null before AfterAttach.
  btkSockConnectionPoint* RemoteEndpoint() const { return remote_; }

 protected:
  /// Drops a use and closes the socket: 0.
  int DoShutdown() override;
  void DetachEventHandler() override;

 private:
  btkSocketStream stream_;
  btkEvHandler* bus_handler_ = nullptr;
  btkSockConnectionPoint* remote_ = nullptr;
};
