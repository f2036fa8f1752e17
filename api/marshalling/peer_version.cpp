// The peer's version texts and code, and the version-skew check that looks
// this client's week markers up among a module's exported functions.
#include "zelmarshal/zel_peer_version.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "coreservices/buildinfo.h"
#include "coreservices/dbg.h"
#include "plat/module.h"
#include "zelmarshal/zel_xdr.h"

namespace {

constexpr int kInitialCode = 180000;
constexpr int kMajorUnit = 10000000;
constexpr int kVersionMismatch = -96;
constexpr int kNewVersion = -98;
constexpr int kTextChars = 80;
constexpr int kMarkers[] = {0, 222, 223, 224, 253};

int g_peer_code = kInitialCode;
char g_peer_version[12] = {};
char g_peer_build[12] = {};

// Texts of at most 10 characters, cut where longer.
void keep_text(char* field, const char* text) {
  std::snprintf(field, 11, "%s", text != nullptr ? text : "");
}

// The decimal value at the start of a text, 0 for none (no overflow).
long long leading_number(const char* text) { return text != nullptr ? std::strtoll(text, nullptr, 10) : 0; }

// "release|build", then the detail behind its terminator, both within the
// caller's 80 characters.
void skew_text(char16_t* text, int client_major, int detail) {
  const char* release = zel_release_name(static_cast<unsigned>(client_major));
  const char* build = zel_release_code_for_date(detail);
  char first[kTextChars];
  if (release != nullptr) {
    std::snprintf(first, sizeof first, "%s|%s", release, build);
  } else {
    std::snprintf(first, sizeof first, "%d|%s", client_major, build);
  }
  char second[16];
  std::snprintf(second, sizeof second, "%d", detail);
  int at = 0;
  for (const char* part : {static_cast<const char*>(first), static_cast<const char*>(second)}) {
    for (const char* c = part; *c != 0 && at < kTextChars - 1; ++c) {
      text[at++] = static_cast<unsigned char>(*c);
    }
    if (at < kTextChars) text[at++] = 0;
  }
}

void export_marker_body() {}

// The module that holds this check: the program when the API is linked into
// it, the session module when that carries the API. Its markers are looked
// up there, not in a program that exports none of them.
HMODULE own_module() {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(reinterpret_cast<LPCVOID>(&tk_uinit_VersionSkewCheck), &info, sizeof info) == 0) return nullptr;
  return static_cast<HMODULE>(info.AllocationBase);
}

}  // namespace

extern "C" {
void i_am_332012120_000() { export_marker_body(); }
void i_am_332013030_000() { export_marker_body(); }
void i_am_332013180_000() { export_marker_body(); }
void dont_ever_call_me_000() { export_marker_body(); }
void dont_ever_call_me_k03_000() { export_marker_body(); }
void dont_ever_call_me_l01_000() { export_marker_body(); }
void dont_ever_call_me_l03_000() { export_marker_body(); }
}

int parse_version_info(const char* version, const char* build) {
  const char* v = version != nullptr ? version : "";
  long long major = std::strstr(v, "G-03") != nullptr || std::strstr(v, "17.") != nullptr ? 17 : leading_number(v);
  // Texts of ten digits would overflow the code: it is held within an int.
  long long code = major * kMajorUnit + leading_number(build);
  g_peer_code = static_cast<int>(std::clamp<long long>(code, INT_MIN, INT_MAX));
  return 0;
}

int version_info_code() { return g_peer_code; }

int store_peer_version_text(const char* version, const char* build) {
  keep_text(g_peer_version, version);
  keep_text(g_peer_build, build);
  parse_version_info(g_peer_version, g_peer_build);
  return 1;
}

int get_peer_version_text(char* version, char* build) {
  std::memcpy(version, g_peer_version, sizeof g_peer_version);
  std::memcpy(build, g_peer_build, sizeof g_peer_build);
  return 1;
}

int tk_uinit_VersionSkewCheck(const char* path, const char16_t* name, char16_t* text) {
  const char* who = "tk_uinit_VersionSkewCheck";
  const int client = get_cur_frnpgm_version();
  const int peer = version_info_code();
  if (client <= peer) return 0;
  int result = 0;
  int detail = 0;
  const int client_major = client / kMajorUnit;
  if (client_major > peer / kMajorUnit) {
    result = kNewVersion;
  } else {
    HMODULE module = path != nullptr ? LoadLibraryA(path) : own_module();
    if (module == nullptr) {
      dbg_order_debug_msg(who, "couldn't open %s for version info\n", path != nullptr ? path : "");
      result = kVersionMismatch;
    } else {
      int v = client - client % 10;
      while (v > peer) {
        if (v % 1000 == 990) v -= 470;
        bool found = false;
        for (int k : kMarkers) {
          char marker[32];
          std::snprintf(marker, sizeof marker, "i_am_%09d_%03d", v, k);
          if (GetProcAddress(module, marker) != nullptr) {
            found = true;
            break;
          }
        }
        if (found) break;
        v -= 10;
      }
      if (v > peer) {
        result = kVersionMismatch;
        detail = v % kMajorUnit;
      }
      if (path != nullptr && !FreeLibrary(module)) {
        char library[128] = {};
        for (int i = 0; name != nullptr && name[i] != 0 && i < 127; ++i) library[i] = static_cast<char>(name[i]);
        dbg_order_debug_msg(who, "couldn't release %s\n", library);
      }
    }
  }
  if (result != 0) skew_text(text, client_major, detail);
  return result;
}
