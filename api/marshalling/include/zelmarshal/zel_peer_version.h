// The version bookkeeping of a session: the peer's version and build texts
// and its version code (major release x 10,000,000 + build number; 180000
// until a session sets it), and the check that refuses a peer older than
// this client (the release of get_cur_frnpgm_version).
#pragma once

/// Sets the peer's version code from its texts: major 17 when the version
/// text holds "G-03" or "17.", else its decimal value. 0.
int parse_version_info(const char* version, const char* build);
/// The peer's version code.
int version_info_code();
/// Keeps both texts (at most 10 characters each) and parses them. 1.
int store_peer_version_text(const char* version, const char* build);
/// Copies both texts out (buffers of at least 12 bytes). 1.
int get_peer_version_text(char* version, char* build);

/// 0 when the peer is not older than this client; -98 when its major
/// release is older; -96 when the module (the library at path, or the
/// program itself for null) uses functions of a week the peer lacks, or
/// cannot be loaded. On failure text (80 characters) receives
/// "<release>|<build>" and, behind its terminator, the detail number.
/// name names the library in the report of a failed release.
int tk_uinit_VersionSkewCheck(const char* path, const char16_t* name, char16_t* text);

/// The week markers every program that links the API exports: the skew
/// check looks them up by name.
extern "C" {
void i_am_332012120_000();
void i_am_332013030_000();
void i_am_332013180_000();
void dont_ever_call_me_000();
void dont_ever_call_me_k03_000();
void dont_ever_call_me_l01_000();
void dont_ever_call_me_l03_000();
}
