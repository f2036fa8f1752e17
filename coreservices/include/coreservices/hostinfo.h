// The machine and its user: socket start-up, a cached host-name lookup, the
// local computer's address, the display host and user name that name-server
// records carry, and the system-information record.
//
// The caches are process-wide and unlocked: callers use them from one thread.
#pragma once

#include "plat/sysinfo.h"
#include "plat/types.h"

struct ADDRINFOA;

/// Marks sockets as started; 1. Sockets here need no start-up call.
int zel_winsock_start();

/// The first address record of host (lower-cased, looked up by its first
/// label unless it is a numeric address), from a cache of 30 names; the
/// record belongs to the cache. Null when the name does not resolve.
const ADDRINFOA* zel_gethostbyname(const char* host);
/// The address of host into out (room for 32 bytes): 4 for IPv4, 16 for the
/// bytes of an IPv6 address, 0 when the name does not resolve.
int zel_host_address(const char* host, unsigned char* out);
/// zel_host_address of the computer name.
int zel_local_address(unsigned char* out);
/// The local computer's address as numeric text into out (room for 1,025
/// bytes); empty when the name does not resolve.
void zel_local_address_text(char* out);
/// A zeroed socket address into out (room for 128 bytes): IPv4 for length 4,
/// IPv6 for length 16, nothing else for other lengths.
void zel_make_sockaddr(const unsigned char* address, int length, unsigned char* out);

/// The host part of DISPLAY (before the first ':'), or the computer name
/// when that is empty or "unix".
const char* zel_display_host();
/// The logged-on user's name, else USER, user or USERNAME, else "nobody";
/// fixed on first use.
const WCHAR* zel_user_name();
/// zel_user_name upper-cased.
const WCHAR* zel_user_name_upper();

/// Texts of up to 259 characters with their terminator.
struct zel_sysinfo_record {
  char windows_name[260];
  char version[260];    // "%1d.%1d"
  char build[260];      // "%1d"
  char processor[260];
};
/// Filled on the first call.
const zel_sysinfo_record* zel_system_info();
/// The Windows name of a version record ("Unknown" when none fits).
const char* zel_windows_name(const OSVERSIONINFOEXA* version);
/// Whether the system is not of the NT line; asked once.
bool zel_is_win9x();
