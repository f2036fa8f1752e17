// The legacy event dispatcher: waits on the calling thread for any of a list
// of events of four kinds (sockets by select, waitable handles, events that
// always fire, events the application polls) with one overall time-out, and
// reports which fired. The process object's timed wait runs on it.
//
//   btkEvent exited(new btkPROCESSEvent(process_handle));
//   if (btkEvent::WaitOne(exited, 5, 0)) ...   // ended within five seconds
//
// A btkEvent is what callers hold and list; its base event (owned) says
// what it waits for. Events are used by one thread's wait at a time.
#pragma once

#include <cstdint>

#include "baselib/timeval.h"
#include "btkxarray.h"
#include "plat/types.h"
#include "rtlcore/wrappers.h"

class btkSelectEvent;
class btkMOEvent;
class btkAlwaysEvent;
class btkAppEvent;

// ---- base events: what an event waits for -----------------------------------

class btkBaseEvent {
 public:
  btkBaseEvent() = default;
  btkBaseEvent(const btkBaseEvent&) = delete;
  btkBaseEvent& operator=(const btkBaseEvent&) = delete;

  /// Answers 0.
  virtual int Reserved0();
  /// The event itself when it is of that kind, else null.
  virtual btkSelectEvent* AsSelect();
  virtual btkMOEvent* AsMO();
  virtual btkAlwaysEvent* AsAlways();
  virtual btkAppEvent* AsApp();
  virtual ~btkBaseEvent();

  /// Cleared before each wait, set when the event fires in it.
  bool Fired() const { return fired_ != 0; }
  void SetFired(bool fired) { fired_ = fired ? 1 : 0; }

 private:
  uint8_t fired_ = 0;
};

/// Socket directions.
constexpr int BTK_EV_READABLE = 0;
constexpr int BTK_EV_WRITABLE = 1;
constexpr int BTK_EV_EXCEPTION = 2;

/// A socket ready in one direction (the socket layer's socket events are of
/// this kind).
class btkSelectEvent : public btkBaseEvent {
 public:
  btkSelectEvent(btk_sock socket, int direction) : socket_(socket), direction_(direction) {}
  btkSelectEvent* AsSelect() override;

  btk_sock Socket() const { return socket_; }
  int Direction() const { return direction_; }

 private:
  btk_sock socket_;
  int direction_;
};

/// Handle kinds of a multiple-object event.
constexpr int BTK_MO_PIPE = 0;     // fires only when the pipe holds data
constexpr int BTK_MO_CONSOLE = 1;  // fires only when a key event is pending
constexpr int BTK_MO_OBJECT = 2;   // fires when signalled

/// A waitable handle: the wait handle is waited on; the own handle is the
/// one the pipe and console kinds look into.
class btkMOEvent : public btkBaseEvent {
 public:
  btkMOEvent(HANDLE wait_handle, int kind, HANDLE own_handle)
      : wait_handle_(wait_handle), kind_(kind), own_handle_(own_handle) {}
  btkMOEvent* AsMO() override;

  HANDLE WaitHandle() const { return wait_handle_; }
  int Kind() const { return kind_; }
  HANDLE OwnHandle() const { return own_handle_; }

 private:
  HANDLE wait_handle_;
  int kind_;
  HANDLE own_handle_;
};

/// A process that ends.
class btkPROCESSEvent : public btkMOEvent {
 public:
  explicit btkPROCESSEvent(HANDLE process) : btkMOEvent(process, BTK_MO_OBJECT, process) {}
};

/// Fires on every pass.
class btkAlwaysEvent : public btkBaseEvent {
 public:
  btkAlwaysEvent* AsAlways() override;
};

/// Fires when Poll answers true; Poll gets the current wait time and may
/// block for it (2,147,483,647 seconds: without limit).
class btkAppEvent : public btkBaseEvent {
 public:
  btkAppEvent* AsApp() override;
  virtual bool Poll(int seconds, int microseconds) = 0;
};

// ---- events -----------------------------------------------------------------

class btkEvent {
 public:
  /// Does not own the events it lists.
  using List = btkXArray<btkEvent*>;

  /// The last event-kind number handed out.
  static int CurrentKind;

  /// Without a base event the event takes no part in waits.
  btkEvent() = default;
  /// Takes ownership of base.
  explicit btkEvent(btkBaseEvent* base) : base_(base) {}
  btkEvent(const btkEvent&) = delete;
  btkEvent& operator=(const btkEvent&) = delete;

  /// A fired event that does not confirm is not counted. True here.
  virtual bool Confirm();
  /// Called before every wait, so that a subclass can re-bind its base.
  virtual void Prepare();
  /// Deletes the base event.
  virtual ~btkEvent();
  /// Answer 0.
  virtual int Reserved3();
  virtual int Reserved4();

  btkBaseEvent* Base() const { return base_; }
  /// Deletes the present base event and takes ownership of base.
  void SetBase(btkBaseEvent* base);

  /// Waits until at least one event of the list fires (and confirms) or
  /// the time-out passes (2,147,483,647 seconds: no limit); interval is
  /// the poll step, shared out among the kinds waited for (0: the
  /// time-out). The number of events that fired; exactly their bases have
  /// the fired flag set.
  static int Wait(List& list, const btkTimeVal& timeout, const btkTimeVal& interval);
  /// Wait on one event with a poll step of 0.01 s; true when it fired.
  static bool WaitOne(btkEvent& event, int seconds, int microseconds);
  /// The next kind number (under the library's global lock).
  static int NewKind();

 private:
  btkBaseEvent* base_ = nullptr;
};

// ---- socket sets of the select kind -----------------------------------------

/// select over the three sets with room for 64 sockets each; a null
/// time-out waits without limit. The number of ready sockets, -1 on failure.
int btk_ev_select(btk_socket_set* read, btk_socket_set* write, btk_socket_set* error, const TIMEVAL* timeout);
void btk_ev_fd_set(btk_sock socket, btk_socket_set* set);
void btk_ev_fd_zero(btk_socket_set* set);
