// Owners and groups over stat/chown and the password and group databases.
#include "plat/owner.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "file_internal.h"
#include "plat/dir.h"
#include "plat/error.h"
#include "plat/text.h"

namespace {

// First sub-authority of the SIDs built here; the second is the uid or gid. Zero is left free,
// because kind_of and LookupAccountNameW use it for no match.
constexpr DWORD kUserKind = 1;
constexpr DWORD kGroupKind = 2;
constexpr SECURITY_INFORMATION kOffered = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION;

// User 1000 becomes S-1-22-1-1000 and group 1000 becomes S-1-22-2-1000, so equal uid and gid
// numbers stay distinct. kind_of must accept exactly this shape.
SID make_sid(DWORD kind, DWORD id) { return SID{1, 2, {0, 0, 0, 0, 0, 22}, {kind, id}}; }

// The kind (user or group) of one of our SIDs, 0 for any other.
DWORD kind_of(const void* p) {
  if (p == nullptr) return 0;
  const auto* s = static_cast<const SID*>(p);
  static const BYTE authority[6] = {0, 0, 0, 0, 0, 22};
  if (s->Revision != 1 || s->SubAuthorityCount != 2 || std::memcmp(s->IdentifierAuthority, authority, 6) != 0)
    return 0;
  return s->SubAuthority[0] == kUserKind || s->SubAuthority[0] == kGroupKind ? s->SubAuthority[0] : 0;
}

// Checks for null and the revision only, and sets the last error itself, so callers just return
// FALSE.
SECURITY_DESCRIPTOR* valid_descriptor(PSECURITY_DESCRIPTOR sd) {
  auto* d = static_cast<SECURITY_DESCRIPTOR*>(sd);
  if (d == nullptr || d->Revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return nullptr;
  }
  return d;
}

std::string machine_name() {
  char host[256] = {};
  // One byte is held back because gethostname need not terminate a truncated name; the zeroed
  // array then ends it.
  if (gethostname(host, sizeof host - 1) != 0) return "localhost";
  return host;
}

// Name of a user or group id; false when the database has none.
bool account_name(DWORD kind, DWORD id, std::string& out) {
  std::vector<char> buffer(16384);
  if (kind == kUserKind) {
    passwd entry{}, *found = nullptr;
    // A missing entry is reported as return value 0 with found null, so both are tested. The name
    // lies in buffer and must be copied out before returning.
    if (getpwuid_r(id, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return false;
    out = found->pw_name;
  } else {
    group entry{}, *found = nullptr;
    if (getgrgid_r(id, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return false;
    out = found->gr_name;
  }
  return true;
}

// The reverse of account_name; id is written only on success.
bool account_id(DWORD kind, const std::string& name, DWORD& id) {
  std::vector<char> buffer(16384);
  if (kind == kUserKind) {
    passwd entry{}, *found = nullptr;
    if (getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return false;
    id = found->pw_uid;
  } else {
    group entry{}, *found = nullptr;
    if (getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return false;
    id = found->gr_gid;
  }
  return true;
}

bool same_nocase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // Compares byte by byte. The casts matter because tolower is undefined for negative char values,
  // which UTF-8 bytes can be.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Copies text into a buffer of *length units, or says the size needed.
bool fits(const std::u16string& text, LPWSTR buffer, LPDWORD length) {
  return buffer != nullptr && length != nullptr && *length >= text.size() + 1;
}

BOOL give_names(const std::u16string& name, LPWSTR name_out, LPDWORD name_length, const std::u16string& domain,
                LPWSTR domain_out, LPDWORD domain_length) {
  if (name_length == nullptr || domain_length == nullptr) return plat_fail(ERROR_INVALID_PARAMETER);
  // Both buffers are checked before either is written, so one short buffer leaves both texts
  // untouched and reports both sizes, terminators included: "root" on host "box" asks for 5 and 4.
  if (!fits(name, name_out, name_length) || !fits(domain, domain_out, domain_length)) {
    *name_length = static_cast<DWORD>(name.size() + 1);
    *domain_length = static_cast<DWORD>(domain.size() + 1);
    return plat_fail(ERROR_INSUFFICIENT_BUFFER);
  }
  *name_length = plat_copy_or_size(name, name_out, *name_length);
  *domain_length = plat_copy_or_size(domain, domain_out, *domain_length);
  return TRUE;
}

bool local_system(LPCWSTR system) { return system == nullptr || system[0] == 0; }

}  // namespace

// Fills one caller-supplied block: the descriptor, then a SID for each part asked for. Owner and
// Group point into that same block, so a bytewise copy of it would still refer to the original.
BOOL GetFileSecurityW(LPCWSTR path, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR sd, DWORD length,
                      LPDWORD needed) {
  std::optional<std::string> p = plat_path_from_wide(path);
  if (!p) return FALSE;
  if (needed == nullptr) return plat_fail(ERROR_INVALID_PARAMETER);
  if ((info & ~kOffered) != 0) return plat_fail(ERROR_NOT_SUPPORTED);
  struct stat st;
  if (stat(p->c_str(), &st) != 0) return plat_fail_errno(*p);
  const bool owner = info & OWNER_SECURITY_INFORMATION, group = info & GROUP_SECURITY_INFORMATION;
  const DWORD size = static_cast<DWORD>(sizeof(SECURITY_DESCRIPTOR) + (owner ? sizeof(SID) : 0) +
                                        (group ? sizeof(SID) : 0));
  *needed = size;
  // The size is already stored, so a caller can pass a null sd first to learn how much to
  // allocate.
  if (sd == nullptr || length < size) return plat_fail(ERROR_INSUFFICIENT_BUFFER);
  auto* d = static_cast<SECURITY_DESCRIPTOR*>(sd);
  *d = SECURITY_DESCRIPTOR{SECURITY_DESCRIPTOR_REVISION, 0, 0, nullptr, nullptr, nullptr, nullptr};
  // Next free SID slot. The owner takes the first if requested; otherwise the group does.
  auto* next = reinterpret_cast<SID*>(d + 1);
  if (owner) {
    *next = make_sid(kUserKind, st.st_uid);
    d->Owner = next++;
  }
  if (group) {
    *next = make_sid(kGroupKind, st.st_gid);
    d->Group = next;
  }
  return TRUE;
}

BOOL SetFileSecurityW(LPCWSTR path, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR sd) {
  std::optional<std::string> p = plat_path_from_wide(path);
  if (!p) return FALSE;
  SECURITY_DESCRIPTOR* d = valid_descriptor(sd);
  if (d == nullptr) return FALSE;
  if ((info & ~kOffered) != 0) return plat_fail(ERROR_NOT_SUPPORTED);
  // An id of -1 tells chown to leave that part unchanged: with only the group requested and gid
  // 100, the call is chown(path, -1, 100).
  uid_t uid = static_cast<uid_t>(-1);
  gid_t gid = static_cast<gid_t>(-1);
  if (info & OWNER_SECURITY_INFORMATION) {
    // kind_of gives 0 for null, so a descriptor without an owner is refused here, as is a group
    // SID. Both parts are checked before the single chown, so a bad group does not leave the owner
    // changed.
    if (kind_of(d->Owner) != kUserKind) return plat_fail(ERROR_INVALID_OWNER);
    uid = static_cast<const SID*>(d->Owner)->SubAuthority[1];
  }
  if (info & GROUP_SECURITY_INFORMATION) {
    if (kind_of(d->Group) != kGroupKind) return plat_fail(ERROR_INVALID_PRIMARY_GROUP);
    gid = static_cast<const SID*>(d->Group)->SubAuthority[1];
  }
  if (chown(p->c_str(), uid, gid) != 0) return plat_fail_errno(*p);
  return TRUE;
}

// Hands out the descriptor's own pointer, not a copy; it is null when no owner was set.
BOOL GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR sd, PSID* owner, LPBOOL defaulted) {
  SECURITY_DESCRIPTOR* d = valid_descriptor(sd);
  if (d == nullptr) return FALSE;
  if (owner == nullptr) return plat_fail(ERROR_INVALID_PARAMETER);
  *owner = d->Owner;
  if (defaulted != nullptr) *defaulted = FALSE;
  return TRUE;
}

BOOL GetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR sd, PSID* group, LPBOOL defaulted) {
  SECURITY_DESCRIPTOR* d = valid_descriptor(sd);
  if (d == nullptr) return FALSE;
  if (group == nullptr) return plat_fail(ERROR_INVALID_PARAMETER);
  *group = d->Group;
  if (defaulted != nullptr) *defaulted = FALSE;
  return TRUE;
}

// Stores only the pointer, so the SID must outlive the use of the descriptor. Its kind is not
// checked until SetFileSecurityW.
BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR sd, PSID owner, BOOL) {
  SECURITY_DESCRIPTOR* d = valid_descriptor(sd);
  if (d == nullptr) return FALSE;
  d->Owner = owner;
  return TRUE;
}

BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR sd, PSID group, BOOL) {
  SECURITY_DESCRIPTOR* d = valid_descriptor(sd);
  if (d == nullptr) return FALSE;
  d->Group = group;
  return TRUE;
}

BOOL LookupAccountSidW(LPCWSTR system, PSID sid, LPWSTR name, LPDWORD name_length, LPWSTR domain,
                       LPDWORD domain_length, PSID_NAME_USE use) {
  if (!local_system(system)) return plat_fail(ERROR_NOT_SUPPORTED);
  const DWORD kind = kind_of(sid);
  // A SID of another shape is invalid; one of ours whose id has no account gives ERROR_NONE_MAPPED
  // instead.
  if (kind == 0) return plat_fail(ERROR_INVALID_SID);
  std::string account;
  if (!account_name(kind, static_cast<const SID*>(sid)->SubAuthority[1], account)) return plat_fail(ERROR_NONE_MAPPED);
  if (!give_names(plat::to_utf16(account), name, name_length, plat::to_utf16(machine_name()), domain, domain_length))
    return FALSE;
  if (use != nullptr) *use = kind == kUserKind ? SidTypeUser : SidTypeGroup;
  return TRUE;
}

BOOL LookupAccountNameW(LPCWSTR system, LPCWSTR account, PSID sid, LPDWORD sid_size, LPWSTR domain,
                        LPDWORD domain_length, PSID_NAME_USE use) {
  if (!local_system(system)) return plat_fail(ERROR_NOT_SUPPORTED);
  // The sid and domain buffers may be null for a size query, but their length pointers may not.
  if (account == nullptr || sid_size == nullptr || domain_length == nullptr) return plat_fail(ERROR_INVALID_PARAMETER);
  std::string name;
  if (!plat::utf16_to_utf8(account, name)) return plat_fail(ERROR_NONE_MAPPED);
  // A qualifier narrows the search: "Unix Group\staff" looks up "staff" among groups only. The
  // machine name or no qualifier leaves both open.
  bool users = true, groups = true;
  const size_t slash = name.find('\\');
  if (slash != std::string::npos) {
    const std::string qualifier = name.substr(0, slash);
    name.erase(0, slash + 1);
    if (same_nocase(qualifier, "Unix User")) groups = false;
    else if (same_nocase(qualifier, "Unix Group")) users = false;
    else if (!same_nocase(qualifier, machine_name())) return plat_fail(ERROR_NONE_MAPPED);
  }
  DWORD id = 0, kind = 0;
  // Users come first, so a bare name shared by a user and a group gives the user; "Unix Group\" in
  // front reaches the group.
  if (users && account_id(kUserKind, name, id)) kind = kUserKind;
  else if (groups && account_id(kGroupKind, name, id)) kind = kGroupKind;
  // The test is on kind, not id, because id 0 is a valid account (root).
  if (kind == 0) return plat_fail(ERROR_NONE_MAPPED);
  const std::u16string host = plat::to_utf16(machine_name());
  // Nothing is copied unless both the SID and the domain fit; otherwise both needed sizes are
  // reported. The account was resolved first, so an unknown name fails with ERROR_NONE_MAPPED even
  // in a size query.
  if (sid == nullptr || *sid_size < sizeof(SID) || !fits(host, domain, domain_length)) {
    *sid_size = sizeof(SID);
    *domain_length = static_cast<DWORD>(host.size() + 1);
    return plat_fail(ERROR_INSUFFICIENT_BUFFER);
  }
  *static_cast<SID*>(sid) = make_sid(kind, id);
  *sid_size = sizeof(SID);
  *domain_length = plat_copy_or_size(host, domain, *domain_length);
  if (use != nullptr) *use = kind == kUserKind ? SidTypeUser : SidTypeGroup;
  return TRUE;
}
