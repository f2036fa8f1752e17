// WinSock event objects: a manual-reset event that can be bound to a socket
// and a set of network events, so that a wait on it (WaitForSingleObject,
// WaitForMultipleObjects) ends when the socket has input, urgent data or a
// hang-up, or when WSASetEvent set it.
//
//   WSAEVENT e = WSACreateEvent();
//   WSAEventSelect(s, e, FD_READ | FD_OOB | FD_CLOSE);
//   WaitForSingleObject(e, INFINITE);
//   WSANETWORKEVENTS what;
//   WSAEnumNetworkEvents(s, e, &what);   // resets e
//
// Unlike WinSock, readiness is level-triggered: the event stays signalled
// while input waits unread, and selecting does not switch the socket to
// non-blocking mode (use ioctlsocket FIONBIO). One socket per event.
#pragma once

#include "plat/types.h"
#include "plat/winsock.h"

using WSAEVENT = HANDLE;
/// The error of a handle that is not a WinSock event.
constexpr int WSA_INVALID_HANDLE = 6;
constexpr WSAEVENT WSA_INVALID_EVENT = nullptr;

constexpr LONG FD_READ = 0x01;
constexpr LONG FD_WRITE = 0x02;
constexpr LONG FD_OOB = 0x04;
constexpr LONG FD_ACCEPT = 0x08;
constexpr LONG FD_CONNECT = 0x10;
constexpr LONG FD_CLOSE = 0x20;

struct WSANETWORKEVENTS {
  LONG lNetworkEvents;
  int iErrorCode[10];
};

/// A new unsignalled, unbound event; WSA_INVALID_EVENT when the system
/// has no descriptors left. Closed with WSACloseEvent or CloseHandle.
WSAEVENT WSACreateEvent();
BOOL WSACloseEvent(WSAEVENT event);
/// Binds the event to the socket for FD_READ, FD_OOB and FD_CLOSE (other
/// bits are refused with WSAEINVAL); a mask of 0 unbinds it. 0 or SOCKET_ERROR.
int WSAEventSelect(SOCKET s, WSAEVENT event, LONG mask);
/// Which of the selected events hold now (FD_CLOSE also after a reset or
/// an error of the peer); resets the event's own signal. 0 or SOCKET_ERROR.
int WSAEnumNetworkEvents(SOCKET s, WSAEVENT event, WSANETWORKEVENTS* out);
/// Signals the event until WSAResetEvent or WSAEnumNetworkEvents.
BOOL WSASetEvent(WSAEVENT event);
BOOL WSAResetEvent(WSAEVENT event);
