// The one sink a socket connection of the transport keeps for its life: it
// forwards the connection's calls to whichever object reads it now (the TC
// connector or acceptor during the opening exchange, then the T-channel),
// so that handing the connection over never leaves it without a reader.
#pragma once

#include <mutex>

#include "srcmsgtpimpl/sockconn.h"

class btkMtpLinkSink final : public btkConnectionImpl::EventSink, public btkRefCountable {
 public:
  enum Kind { kNobody, kConnector, kAcceptor, kChannel };

  /// Keeps a reference to the connection.
  explicit btkMtpLinkSink(btkSockConnection* connection) : connection_(connection) { connection_->AddRef(); }
  ~btkMtpLinkSink() override {
    Point(kNobody, nullptr);
    connection_->Release();
  }

  /// Later calls go to this object (referenced while it is the target).
  void Point(Kind kind, btkCommObjectImpl* object);
  /// Starts reading: the sink of the connection, its calls on the
  /// connection's own thread. False when refused.
  bool Attach();
  /// Removes itself from the connection and closes it, on a thread of its
  /// own (so never under a caller's lock); takes the caller's reference.
  void Retire();

  /// Envelopes are read in the XDR serialization.
  int OnInputStream(btkConnectionImpl* connection, btkIStream* stream) override;
  int OnInput(btkConnectionImpl* connection, void* arg) override;
  void OnClosing(btkConnectionImpl* connection) override;
  void OnFailed(btkConnectionImpl* connection) override;
  void OnFinished(btkConnectionImpl* connection) override;

 private:
  enum Call { kInput, kClosing, kFailed, kFinished };
  void Forward(Call call);

  std::mutex lock_;
  Kind kind_ = kNobody;
  btkCommObjectImpl* object_ = nullptr;
  btkSockConnection* connection_;
};
