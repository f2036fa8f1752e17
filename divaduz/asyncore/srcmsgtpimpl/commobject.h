// The communication framework's objects: every connection, connector and
// acceptor shares one life cycle (states -3 to 3), one lock, a name, an
// optional message handler through which state changes arrive as messages
// 4160 to 4166 on the handler's thread, and an optional event sink (the
// user's callbacks). Private to the library.
//
//   btkCommTransport* net = btkFindTransport("net", 2, 1);
//   btkConnectorImpl* c = nullptr;
//   net->OpenConnector(&c, "net://localhost:5000", owner, nullptr);
//   c->SetEventSink(&my_sink, true, nullptr);
//   c->Start();
//
// The lock is recursive; sink callbacks are made before it is taken.
#pragma once

#include <atomic>
#include <cstdint>

#include "asyncore/btkcomm.h"
#include "baselib/btkstring.h"
#include "baselib/timeval.h"
#include "plat/sync.h"
#include "rtlcore/refcount.h"

class btkEvHandler;
class btkEvBaseHandler;
class btkIStream;
class btkOStream;

/// The part shared by links and instantiators.
class btkCommObjectImpl : public virtual btkRefCountable {
 public:
  /// A null or empty name becomes "non-specified".
  btkCommObjectImpl(void* owner, const char* name, int initial_state);
  ~btkCommObjectImpl() override;

  int State() const { return state_; }
  void* Owner() const { return owner_; }
  const btkString& GetName() const { return name_; }
  virtual const char* StateName() const;
  btkEvHandler* Handler() const { return handler_; }
  /// -1 for a handler the user gave, else the private handler's asynchronous flag.
  int HandlerMode() const { return handler_mode_; }
  int Activations() const { return activations_; }
  void Lock() { EnterCriticalSection(&lock_); }
  void Unlock() { LeaveCriticalSection(&lock_); }

  /// The object's own event source (a poll timer, a socket event); handed
  /// out with one reference when out is given.
  virtual bool CreateEventHandler(btkEvBaseHandler** out);
  virtual btkEvBaseHandler* GetEventHandler();
  virtual void DetachEventHandler();

  /// A handler message: time-out and error flags first, then by code.
  /// 1 when a code was handled.
  int OnEvent(int flags, uint32_t code_low, uint32_t code_high, void* arg);

  void Finish(void* arg);
  void Expire(void* arg);
  virtual void Fail(void* arg);

  /// Adds (removes) the filter that takes this object's codes 4160-4166 on
  /// a user's handler to OnEvent.
  bool Subscribe(btkEvHandler* handler);
  void Unsubscribe(btkEvHandler* handler);

  /// One more (less) use; the first use activates, the last deactivates.
  /// Callers hold the lock.
  void Use();
  void Unuse();

 protected:
  virtual bool CanFinish() { return true; }
  virtual bool CanExpire() { return true; }
  virtual bool CanFail() { return true; }
  virtual int FailFloor() const { return 0; }
  virtual bool IsLink() const = 0;
  virtual const char* PendingName() const { return IsLink() ? "INPUT_PENDING" : "CONN_PENDING"; }

  void PostFinished(void* arg);
  void PostExpired(void* arg);
  void PostFailed(void* arg);
  void OnFinishedEvent(void* arg);
  void OnExpiredEvent(void* arg);
  void OnFailedEvent(void* arg);
  /// Releases the message handler, then DetachEventHandler.
  void Finished();
  virtual void Expired() = 0;
  virtual void Failed(void* arg) = 0;

  virtual void NotifyFinished(void* arg) { (void)arg; }
  virtual void NotifyExpired(void* arg) { (void)arg; }
  virtual void NotifyFailed(void* arg) { (void)arg; }
  virtual void Activate() {}
  virtual void Deactivate() {}
  /// The codes this object handles besides expired, failed and finished.
  virtual bool DispatchOwn(uint32_t code, void* arg) = 0;

  /// Posts code to the handler, holding a reference on the object until the
  /// message goes; false when there is no handler or posting failed.
  bool Post(uint32_t code, void* arg);
  /// The sink set, or null.
  btkCommEventSink* Sink() const { return sink_; }
  /// Stores sink and handler as SetEventSink describes (see the subclasses).
  /// Without a sink (and with a handler slot) the sink set is removed; once
  /// that answers, no call into the old sink runs on another thread.
  bool SetSink(btkCommEventSink* sink, bool asynchronous, btkEvHandler** handler);
  /// Brackets a call into the sink, which its removal waits for.
  class SinkCall {
   public:
    explicit SinkCall(btkCommObjectImpl* object);
    ~SinkCall();
    SinkCall(const SinkCall&) = delete;
    SinkCall& operator=(const SinkCall&) = delete;

   private:
    btkCommObjectImpl* object_;
    const btkCommObjectImpl* outer_;
    int outer_depth_;
  };
  void SetState(int state) { state_ = state; }

 private:
  void ReleaseHandler();
  void KeepAlive();

  std::atomic<int> state_;
  void* owner_;
  std::atomic<int> handler_mode_{0};
  std::atomic<btkEvHandler*> handler_{nullptr};
  CRITICAL_SECTION lock_;
  btkString name_;
  int activations_ = 0;
  std::atomic<btkCommEventSink*> sink_{nullptr};  // read by notifications outside the lock
  std::atomic<int> sink_calls_{0};
};

/// Connectors and acceptors.
class btkCLInstantiatorImpl : public btkCommObjectImpl {
 public:
  btkCLInstantiatorImpl(void* owner, const char* name) : btkCommObjectImpl(owner, name, BTK_COMM_NOT_STARTED) {}

  /// Only from state -3: state 2, then DoStart; its failure fails the
  /// object. 162 once started (state 2 or above), 1 in any other state.
  /// A time-out (relative, or absolute) is for DoStart to use.
  int Start(const btkTimeVal* timeout = nullptr, bool absolute = false);
  /// From state 0 or above: OnExpire decides between Fail and AfterExpiry
  /// and is the answer; 1 below state 0.
  int Cancel();
  void LockedPend(void* arg);
  void Pend(void* arg);
  /// A made link was handed out (default: Finish).
  virtual void HandedOut();
  /// Connectors answer true; acceptors ask their sink.
  virtual bool AcceptQuery(void* arg) = 0;

 protected:
  bool IsLink() const override { return false; }
  virtual bool CanPend() { return true; }
  void PostPending(void* arg);
  void OnPendingEvent(void* arg);
  void Pending();
  virtual void AfterExpiry();
  virtual void NotifyPending(void* arg) { (void)arg; }
  virtual int DoStart() = 0;
  /// The time-out given to Start, or null.
  const btkTimeVal* GivenTimeout(bool* absolute) const {
    *absolute = timeout_absolute_;
    return has_timeout_ ? &timeout_ : nullptr;
  }
  /// True: an expiry fails the object.
  virtual bool OnExpire() = 0;
  void Expired() override;
  void Failed(void* arg) override;
  bool DispatchOwn(uint32_t code, void* arg) override;

 private:
  btkTimeVal timeout_{};
  bool has_timeout_ = false;
  bool timeout_absolute_ = false;
};

class btkLinkImpl;

/// Instantiators of connections.
class btkConnectionInstantiatorImpl : public btkCLInstantiatorImpl {
 public:
  using btkCLInstantiatorImpl::btkCLInstantiatorImpl;
  /// The link of a completed connect or an accepted client.
  virtual int MakeConnection(btkLinkImpl** out) = 0;
};

class btkConnectorImpl : public btkConnectionInstantiatorImpl {
 public:
  class EventSink : public btkCommEventSink {
   public:
    virtual void OnPending(btkConnectorImpl* connector) { (void)connector; }
    virtual void OnExpired(btkConnectorImpl* connector) { (void)connector; }
    virtual void OnFailed(btkConnectorImpl* connector) { (void)connector; }
    virtual void OnFinished(btkConnectorImpl* connector) { (void)connector; }
  };
  explicit btkConnectorImpl(void* owner, const char* name = "Connector")
      : btkConnectionInstantiatorImpl(owner, name) {}
  bool SetEventSink(EventSink* sink, bool asynchronous, btkEvHandler** handler) {
    return SetSink(sink, asynchronous, handler);
  }
  bool AcceptQuery(void*) override { return true; }

 protected:
  EventSink* ConnectorSink() const { return static_cast<EventSink*>(Sink()); }
  void NotifyPending(void*) override;
  void NotifyExpired(void*) override;
  void NotifyFailed(void*) override;
  void NotifyFinished(void*) override;
};

class btkAcceptorImpl : public btkConnectionInstantiatorImpl {
 public:
  class EventSink : public btkCommEventSink {
   public:
    virtual bool OnAcceptQuery(btkAcceptorImpl* acceptor) { return (void)acceptor, true; }
    virtual void OnPending(btkAcceptorImpl* acceptor) { (void)acceptor; }
    virtual void OnExpired(btkAcceptorImpl* acceptor) { (void)acceptor; }
    virtual void OnFailed(btkAcceptorImpl* acceptor) { (void)acceptor; }
    virtual void OnFinished(btkAcceptorImpl* acceptor) { (void)acceptor; }
  };
  explicit btkAcceptorImpl(void* owner, const char* name = "Acceptor") : btkConnectionInstantiatorImpl(owner, name) {}
  bool SetEventSink(EventSink* sink, bool asynchronous, btkEvHandler** handler) {
    return SetSink(sink, asynchronous, handler);
  }
  bool AcceptQuery(void*) override;
  /// What the acceptor's listener hands out, with one reference for the
  /// caller: the point at which it takes clients. 35 for a missing or
  /// filled output, 33 without a listener, 112 when it gives none.
  int GetListenerObject(btkCommEndpoint** out);

 protected:
  /// Whether the acceptor has its listener (derived; none here).
  virtual bool HasListener() const { return false; }
  /// What the listener hands out, with one reference, or null (derived).
  virtual btkCommEndpoint* ListenerObject() { return nullptr; }
  EventSink* AcceptorSink() const { return static_cast<EventSink*>(Sink()); }
  void NotifyPending(void*) override;
  void NotifyExpired(void*) override;
  void NotifyFailed(void*) override;
  void NotifyFinished(void*) override;
};

/// Links: connections (and the channels of the message transport).
class btkLinkImpl : public btkCommObjectImpl {
 public:
  btkLinkImpl(void* owner, const char* name) : btkCommObjectImpl(owner, name, BTK_COMM_IN_PROGRESS) {}

  void InputReady(void* arg, bool direct);
  void OutputReady(void* arg);
  void Closing(void* arg);
  /// -3 or -2: 292; -1: 1; 0: 131; else 0.
  int Status() const;
  /// When the status is 131, or 0 and not closing: state 1 and Shutdown.
  int Close();
  void FinishUnlessFinished(void* arg);

 protected:
  bool IsLink() const override { return true; }
  int FailFloor() const override { return BTK_COMM_IN_PROGRESS; }
  virtual bool CanInput() { return true; }
  virtual bool CanOutput() { return true; }
  virtual bool CanClose() { return true; }
  /// Posts 4164, or with direct set and a handler that dispatches on threads
  /// of its own, runs OnInputEvent at once with the lock left.
  void PostInput(void* arg, bool direct);
  void PostOutput(void* arg);
  void PostClosing(void* arg);
  void OnInputEvent(void* arg);
  /// n notices of input at once, each told and taken as OnInputEvent would.
  void OnInputEvents(size_t n);
  void OnOutputEvent(void* arg);
  void OnClosingEvent(void* arg);
  void Input();
  virtual void Output(void* arg) { (void)arg; }
  void Closed(void* arg);
  /// 0: finished unless finished already; else a failure unless quiet.
  void Shutdown(void* arg, bool quiet);
  virtual int DoShutdown() = 0;
  virtual void NotifyInput(void* arg) { (void)arg; }
  virtual void NotifyOutput(void* arg) { (void)arg; }
  virtual void NotifyClosing(void* arg) { (void)arg; }
  void Expired() override {}
  void Failed(void* arg) override;
  bool DispatchOwn(uint32_t code, void* arg) override;
};

class btkConnectionImpl : public btkLinkImpl {
 public:
  /// One message being written on a connection; its last Release sends it.
  class OStream : public virtual btkRefCountable {
   public:
    virtual btkOStream& Stream() = 0;
  };
  class EventSink : public btkCommEventSink {
   public:
    /// An input stream was opened for the user (OpenInputStream), who may
    /// set its serializer here. Non-zero vetoes it: the stream is given
    /// back and the word is what OpenInputStream answers.
    virtual int OnInputStream(btkConnectionImpl* connection, btkIStream* stream) {
      return (void)connection, (void)stream, 0;
    }
    virtual int OnInput(btkConnectionImpl* connection, void* arg) { return (void)connection, (void)arg, 0; }
    virtual int OnOutput(btkConnectionImpl* connection, void* arg) { return (void)connection, (void)arg, 0; }
    virtual void OnClosing(btkConnectionImpl* connection) { (void)connection; }
    virtual void OnFailed(btkConnectionImpl* connection) { (void)connection; }
    virtual void OnFinished(btkConnectionImpl* connection) { (void)connection; }
  };
  explicit btkConnectionImpl(void* owner, const char* name = "Connection") : btkLinkImpl(owner, name) {}
  bool SetEventSink(EventSink* sink, bool asynchronous, btkEvHandler** handler) {
    return SetSink(sink, asynchronous, handler);
  }

  // The face every connection offers; the derived forms below do the work.

  /// The word the connection was made with (its owner word; for a socket
  /// connection the dispatch mode of its events).
  intptr_t GetConnectionWord() const { return reinterpret_cast<intptr_t>(Owner()); }
  /// A new message (one reference for the caller); with sideband and a
  /// request holder, the next transfer of the side-band tunnel of that name.
  int OpenOutputStream(OStream** out, bool sideband, const char* name, btkString* request, bool notify_when_sent,
                       int notify_word);
  /// Sends length bytes of the source (-1: all of it).
  int Send(btkIStream* source, int64_t length, bool sideband, const char* name, btkString* request);
  /// The input (or, with a request, the side-band transfer it names): the
  /// derived open, then the connection's own veto and the sink's
  /// OnInputStream, either of which may refuse it with its word. Give the
  /// stream back with CloseInputStream.
  int OpenInputStream(btkIStream** out, const char* name, const char* request);
  void CloseInputStream(btkIStream* stream) { CloseRawInputStream(stream); }
  /// The reader took a whole record: the countdown goes back to 0.
  void ClearInputCountdown() { countdown_.store(0); }
  /// Sets the input countdown; 35 for 0 or less. It is a word the
  /// connection keeps for its user: opening an input neither counts it
  /// down nor fails on it.
  int SetInputCountdown(int count);
  /// The countdown as last set or cleared.
  int InputCountdown() const { return countdown_.load(); }

 protected:
  /// The derived forms of the face (34 where a connection has none).
  virtual int OpenRawOutputStream(OStream** out, bool sideband, const char* name, btkString* request,
                                  bool notify_when_sent, int notify_word);
  virtual int SendRaw(btkIStream* source, int64_t length, bool sideband, const char* name, btkString* request);
  virtual int OpenRawInputStream(btkIStream** out, const char* name, const char* request);
  virtual void CloseRawInputStream(btkIStream* stream) { (void)stream; }
  /// The connection's own word against a stream just opened; 0 lets it
  /// through.
  virtual int InputStreamVeto(btkIStream* stream) { return (void)stream, 0; }
  EventSink* ConnectionSink() const { return static_cast<EventSink*>(Sink()); }
  void NotifyInput(void*) override;
  void NotifyOutput(void*) override;
  void NotifyClosing(void*) override;
  void NotifyFailed(void*) override;
  void NotifyFinished(void*) override;

 private:
  std::atomic<int> countdown_{0};
};
