// Owners and groups of files as security identifiers.
//
// A user is the SID S-1-22-1-<uid> and a group S-1-22-2-<gid>; accounts
// are the password and group databases of this machine, whose name is the
// domain. Only the owner and group parts of a file's security are offered
// (OWNER_SECURITY_INFORMATION, GROUP_SECURITY_INFORMATION); access lists
// are not.
#pragma once

#include "plat/security.h"
#include "plat/types.h"

using PSID = void*;

/// The identifier layout of the two kinds used here.
struct SID {
  BYTE Revision;                  // 1
  BYTE SubAuthorityCount;         // 2
  BYTE IdentifierAuthority[6];    // 0, 0, 0, 0, 0, 22
  DWORD SubAuthority[2];          // 1 user or 2 group, then the id
};
static_assert(sizeof(SID) == 16);

enum SID_NAME_USE : int { SidTypeUser = 1, SidTypeGroup = 2 };
using PSID_NAME_USE = SID_NAME_USE*;

constexpr DWORD ERROR_INVALID_OWNER = 1307;
constexpr DWORD ERROR_INVALID_PRIMARY_GROUP = 1308;
constexpr DWORD ERROR_NONE_MAPPED = 1332;
constexpr DWORD ERROR_INVALID_SID = 1337;

/// Owner and group of a file (a link is followed). The descriptor comes in
/// absolute form whose SIDs lie in the caller's buffer behind it, so the
/// buffer must stay where it is while they are used. A short buffer (or a
/// null one) gives ERROR_INSUFFICIENT_BUFFER with *needed the bytes wanted.
/// Other information bits give ERROR_NOT_SUPPORTED.
BOOL GetFileSecurityW(LPCWSTR path, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR sd, DWORD length,
                      LPDWORD needed);
/// Gives the file the descriptor's owner and/or group (chown; a link is
/// followed). The owner must be a user SID (ERROR_INVALID_OWNER), the
/// group a group SID (ERROR_INVALID_PRIMARY_GROUP); ERROR_ACCESS_DENIED when
/// this user may not. Access lists are not set.
BOOL SetFileSecurityW(LPCWSTR path, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR sd);

BOOL GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR sd, PSID* owner, LPBOOL defaulted);
BOOL GetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR sd, PSID* group, LPBOOL defaulted);
/// The descriptor keeps the pointer, not a copy.
BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR sd, PSID owner, BOOL defaulted);
BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR sd, PSID group, BOOL defaulted);

/// The account name of a user or group SID, and this machine's name as the
/// domain. Lengths in: buffer sizes; out: text lengths, or with
/// ERROR_INSUFFICIENT_BUFFER the sizes needed (terminators included).
/// ERROR_NONE_MAPPED for an id without an account, ERROR_INVALID_SID for
/// another kind of SID. `system` must be null or empty (this machine).
BOOL LookupAccountSidW(LPCWSTR system, PSID sid, LPWSTR name, LPDWORD name_length, LPWSTR domain,
                       LPDWORD domain_length, PSID_NAME_USE use);
/// The SID of an account: "name" is looked for among users, then groups;
/// "domain\name" with this machine's name as well; "Unix User\name" only
/// among users and "Unix Group\name" only among groups. Sizes as for
/// LookupAccountSidW (the SID size in bytes). ERROR_NONE_MAPPED when none.
BOOL LookupAccountNameW(LPCWSTR system, LPCWSTR account, PSID sid, LPDWORD sid_size, LPWSTR domain,
                        LPDWORD domain_length, PSID_NAME_USE use);
/// The same with UTF-8 texts and sizes in bytes.
BOOL LookupAccountSidA(LPCSTR system, PSID sid, LPSTR name, LPDWORD name_length, LPSTR domain, LPDWORD domain_length,
                       PSID_NAME_USE use);
BOOL LookupAccountNameA(LPCSTR system, LPCSTR account, PSID sid, LPDWORD sid_size, LPSTR domain,
                        LPDWORD domain_length, PSID_NAME_USE use);
