// The connection to a running CAD session: the launcher's way of handing a
// model or URL to a session that is already there.
#include "zelstubs/zel_session_connect.h"

#include "session_find.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "ctwcfun/oldconv.h"
#include "plat/env.h"
#include "plat/error.h"
#include "plat/sysinfo.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelconn/zel_peer_table.h"
#include "zelmarshal/zel_peer_version.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelstubs/zel_client_setup.h"
#include "zelstubs/zel_session_start.h"

namespace {

constexpr int kConnectionType = 4;
constexpr int kOpenFunction = 3;
constexpr int kCloseFunction = 4;
constexpr int kPathChars = 260;

std::string connect_upper(const char* text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The display of the search: the given one upper-cased, or for an empty
// one the host part of DISPLAY, or this host's name when that part is
// empty or "unix". False when it is longer than the search takes.
bool connect_display(const char* display, std::string* out) {
  if (*display != 0) {
    if (std::strlen(display) > ZEL_SEARCH_DISPLAY_MAX) return false;
    *out = connect_upper(display);
    return true;
  }
  char value[1024] = {};
  const DWORD n = GetEnvironmentVariableA("DISPLAY", value, sizeof value);
  if (n >= sizeof value) return false;
  std::string host = std::string(value, n).substr(0, std::string(value, n).find(':'));
  if (host.size() > ZEL_SEARCH_DISPLAY_HOST_MAX) return false;
  if (host.empty() || host == "unix") {
    char name[kPathChars] = {};
    DWORD size = sizeof name;
    if (!GetComputerNameA(name, &size)) return false;
    host = name;
  }
  *out = connect_upper(host.c_str());
  return true;
}

bool connect_user(const char* user, std::string* out) {
  if (*user != 0) {
    if (std::strlen(user) > ZEL_SEARCH_USER_MAX) return false;
    *out = connect_upper(user);
    return true;
  }
  char name[ZEL_SEARCH_USER_MAX + 1] = {};
  DWORD size = sizeof name;
  if (!GetUserNameA(name, &size)) return false;
  *out = connect_upper(name);
  return true;
}

int record_property(void* context, const char* name, char* out, size_t size) {
  const char* value = session_entry(*static_cast<const session_entries*>(context), name);
  if (value == nullptr || std::strlen(value) >= size) return 0;
  std::strcpy(out, value);
  return 1;
}

const char* connect_text_or_null(const char* text) { return text != nullptr ? text : "NULL"; }

void connect_trace_arguments(const char* host_id, const char* display, const char* user, const char16_t* workspace,
                             const char* text_path, int allow_random, int timeout_sec) {
  char wide[4 * kPathChars] = "NULL";
  if (workspace != nullptr && wstr_to_str(wide, reinterpret_cast<const WCHAR*>(workspace)) == nullptr) wide[0] = 0;
  std::printf("Data...\n\thost_id: '%s'\n\tdisplay: '%s'\n\tuser: '%s'\n\tworkspace: '%s'\n\ttextpath: '%s'\n",
              connect_text_or_null(host_id), connect_text_or_null(display), connect_text_or_null(user), wide,
              connect_text_or_null(text_path));
  std::printf("\tallow_random: %s\n\ttimeout_sec: %d\nDone displaying data\n", allow_random ? "TRUE" : "FALSE",
              timeout_sec);
  std::fflush(stdout);
}

void connect_trace_result(int status, int random_choice, const PeerChannelAddress& a, peer_handle handle) {
  std::printf("Data...\n\tstatus: %d\n\trandom_choice: %s\n\taddress (derived):\n\t\taddress_version: %d\n", status,
              random_choice ? "TRUE" : "FALSE", a.address_version);
  std::printf("\t\taddress:\n\t\t\ttype: %d\n\t\t\tonc rpc:\n\t\t\t\trpcnum: %ld\n\t\t\t\tversion: %d\n",
              a.address_type, static_cast<long>(a.rpcnum), a.rpcversion);
  std::printf("\t\t\t\tnetaddr:");
  for (int i = 0; i < a.netaddr_length && i < static_cast<int>(sizeof a.netaddr); ++i)
    std::printf(" %02x", a.netaddr[i]);
  std::printf("\n\t\t\t\tnetaddr_length: %d\n%sDone displaying data\n", a.netaddr_length, peer_handle_text(handle));
  std::fflush(stdout);
}

}  // namespace

int session_address_is_local(const PeerChannelAddress& address) {
  static const unsigned char loopback[4] = {127, 0, 0, 1};
  return address.address_type == PEER_ADDRESS_ONC_RPC && address.netaddr_length == 4 &&
                 std::memcmp(address.netaddr, loopback, sizeof loopback) == 0
             ? 1
             : 0;
}

int connect_call_status(int status) {
  switch (status) {
    case 0: return ZEL_TK_NO_ERROR;
    case 1: return ZEL_TK_E_DEADLOCK;
    case 2: return ZEL_TK_E_NOT_FOUND;
    case 7: return ZEL_TK_E_BUSY;
    default: return ZEL_TK_COMM_ERROR;
  }
}

int disconnect_call_status(int status) {
  switch (status) {
    case 0: return ZEL_TK_NO_ERROR;
    case 1: return ZEL_TK_E_DEADLOCK;
    case 7: return ZEL_TK_E_BUSY;
    default: return ZEL_TK_COMM_ERROR;
  }
}

int nms_find_session(const char* display, const char* user, const char* workspace, const char* domain_id,
                     const char* ldb_path, const char* process_id, int allow_random, int* random_choice,
                     PeerChannelAddress** address, int* status) {
  *random_choice = 0;
  // The search texts first: one beyond its limit is refused, not cut.
  std::string display_text, user_text;
  if ((display != nullptr && !connect_display(display, &display_text)) ||
      (user != nullptr && !connect_user(user, &user_text)) ||
      (workspace != nullptr && std::strlen(workspace) > ZEL_SEARCH_WORKSPACE_MAX)) {
    *status = ZEL_TK_BAD_INPUTS;
    return 0;
  }
  session_entries pattern;
  if (display != nullptr) pattern.emplace_back("_Display", display_text);
  if (user != nullptr) pattern.emplace_back("_UserID", user_text);
  if (workspace != nullptr) pattern.emplace_back("_Workspace", workspace);
  if (domain_id != nullptr) pattern.emplace_back("_DomainID", domain_id);
  if (ldb_path != nullptr) pattern.emplace_back("_LDBPath", ldb_path);
  if (process_id != nullptr) pattern.emplace_back("_ProcessID", process_id);
  pattern.emplace_back("_ProcessName", "Zelvo");
  pattern.emplace_back("_PeerType", "1");
  pattern.emplace_back("_ContactFlag", "1");
  std::vector<session_entries> found;
  if (!session_name_server_search(pattern, &found)) {
    *status = ZEL_TK_E_NOT_FOUND;
    return 0;
  }
  if (found.size() > 1 && !allow_random) {
    *status = ZEL_TK_E_AMBIGUOUS;
    return 0;
  }
  *random_choice = found.size() > 1 ? 1 : 0;
  session_entries& record = found.front();
  const char* version = session_entry(record, "_Version");
  const char* datecode = session_entry(record, "_Datecode");
  if (version == nullptr || datecode == nullptr) {
    *status = ZEL_TK_E_NOT_FOUND;
    return 0;
  }
  parse_version_info(version, datecode);
  char16_t text[80] = {};
  *status = tk_uinit_VersionSkewCheck(nullptr, u"", text);
  if (*status != 0) return 0;
  if (session_entry(record, "_Adr1") == nullptr) {
    *status = ZEL_TK_E_NOT_FOUND;
    return 0;
  }
  PeerChannelAddress* read = nullptr;
  if (peer_address_from_properties(record_property, &record, &read) != 1) {
    *status = ZEL_TK_OUT_OF_MEMORY;
    return 0;
  }
  // The address comes from outside: only a session on this machine.
  if (!session_address_is_local(*read)) {
    delete read;
    *status = ZEL_TK_E_NOT_FOUND;
    return 0;
  }
  *address = read;
  *status = 0;
  return 1;
}

int find_session_address(const char* host_id, const char* display, const char* user, const char* workspace,
                         int allow_random, int* random_choice, PeerChannelAddress** address, int* status) {
  if (host_id != nullptr && *host_id != 0) {
    PeerChannelAddress* parsed = nullptr;
    char* host = nullptr;
    if (GetZelvoAddressByID(host_id, &parsed, &host) == 1) {
      delete[] host;
      *random_choice = 0;
      if (!session_address_is_local(*parsed)) {
        delete parsed;
        *status = ZEL_TK_E_NOT_FOUND;
        return 0;
      }
      *address = parsed;
      *status = 0;
      return 1;
    }
  }
  return nms_find_session(display, user, workspace, nullptr, nullptr, nullptr, allow_random, random_choice, address,
                          status);
}

int connect_zelvo_session(const PeerChannelAddress& address, int text_root_flag, const char* text_path,
                          int timeout_sec, peer_handle* handle) {
  set_own_address_override(address);
  char root[kPathChars];
  const int normalized = normalize_text_path(text_path, root);
  if (normalized != 0) return normalized;
  set_connection_text_root(root);
  const int setup = async_connect_setup(-1);
  if (setup != 0) return setup;
  peer_handle peer = kNoPeer;
  if (add_peer("Zelvo", PEER_COMM_ONC_RPC, -1, -1, -1, address, PEER_TYPE_MM, &peer) != 1) return ZEL_TK_COMM_ERROR;
  session_open_request request{-1, nullptr};
  const bool have_path = text_path != nullptr && *text_path != 0;
  if (text_root_flag != 0 || have_path) {
    request.kind = text_root_flag != 0 ? -3 : -2;
    request.text = static_cast<char*>(std::malloc(std::strlen(root) + 1));
    if (request.text == nullptr) {
      invalidate_peer(peer);
      return ZEL_TK_OUT_OF_MEMORY;
    }
    std::strcpy(request.text, root);
  }
  void* header = &request;
  void* result = nullptr;
  int status = -1;
  comm_call(peer, kConnectionType, kOpenFunction, 0, &header, &result, timeout_sec, 0, &status);
  std::free(request.text);
  if (status != 0) {
    // A failed open leaves no peer behind.
    invalidate_peer(peer);
    return connect_call_status(status);
  }
  *handle = peer;
  return ZEL_TK_NO_ERROR;
}

extern "C" int ZelvoConnectWS(const char* host_id, const char* display, const char* user, const char16_t* workspace,
                              const char* text_path, int allow_random, int timeout_sec, int* random_choice,
                              peer_handle* handle) {
  if (random_choice == nullptr || handle == nullptr) return ZEL_TK_BAD_INPUTS;
  const int mask = callback_debug_mask;
  *random_choice = 0;
  char workspace_text[4 * (ZEL_SEARCH_WORKSPACE_MAX + 1)];
  if (workspace != nullptr) {
    size_t units = 0;
    while (workspace[units] != 0) ++units;
    if (units > ZEL_SEARCH_WORKSPACE_MAX) return ZEL_TK_BAD_INPUTS;
    if (wstr_to_str(workspace_text, reinterpret_cast<const WCHAR*>(workspace)) == nullptr) return ZEL_TK_BAD_INPUTS;
  }
  const char* workspace_native = workspace != nullptr ? workspace_text : nullptr;
  PeerChannelAddress* address = nullptr;
  int status = 0;
  if (!find_session_address(host_id, display, user, workspace_native, allow_random, random_choice, &address,
                            &status)) {
    // Several sessions may be one that is going away: ask once more.
    if (status != ZEL_TK_E_AMBIGUOUS ||
        !find_session_address(host_id, display, user, workspace_native, allow_random, random_choice, &address,
                              &status))
      return status;
  }
  if (mask & 1) {
    std::printf("Foreign program : [ZelvoConnectWS] (Running)\n");
    std::fflush(stdout);
  }
  if (mask & 2) connect_trace_arguments(host_id, display, user, workspace, text_path, allow_random, timeout_sec);
  clear_user_initialize_status();
  status = connect_zelvo_session(*address, 0, text_path, timeout_sec, handle);
  if (mask & 2) connect_trace_result(status, *random_choice, *address, status == 0 ? *handle : kNoPeer);
  // A session start that the session's callback refused is the result.
  if (user_initialize_status() != 0) status = user_initialize_status();
  delete address;
  if (mask & 1) {
    std::printf("Foreign program : [ZelvoConnectWS] (Done)\n----------------------------------------------\n");
    std::fflush(stdout);
  }
  return status;
}

extern "C" int qsvConnectSession(const char* host_id, const char* display, const char* user, const char* text_path,
                                 int allow_random, int timeout_sec, int* random_choice, peer_handle* handle) {
  return ZelvoConnectWS(host_id, display, user, nullptr, text_path, allow_random, timeout_sec, random_choice, handle);
}

extern "C" int qsvDisconnectSession(peer_handle handle, int timeout_sec) {
  if (!peer_handle_valid(handle)) return ZEL_TK_BAD_INPUTS;
  void* header = nullptr;
  void* result = nullptr;
  int status = -1;
  comm_call_final(handle, kConnectionType, kCloseFunction, 0, &header, &result, timeout_sec, 0, &status);
  if (status == 0 && peer_handle_valid(handle)) invalidate_peer(handle);
  return disconnect_call_status(status);
}
