// The transport registry: URL schemes to transports. Entries sit in a
// bucket chosen by the scheme's first two characters, in the list of every
// kind set their mask covers, and in a map by id. A lock keeps lookups
// from different threads safe, although registration is a start-up affair.
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "asyncore/btkcomm.h"
#include "asyncore/btkmsgtp.h"
#include "baselib/btkurl.h"
#include "srcmsgtpimpl/commobject.h"

namespace {

// Keeps one entry per scheme and answers which transport serves a url. Registering files an entry
// in three indexes, and removal has to take it out of the same three before freeing it, so both
// must follow the same rules for bucket and kinds. Lookups go through the bucket, then compare the
// full scheme, then test kinds and version. The registry owns its entries but not the transports,
// which it returns as bare pointers. Opening an acceptor or connector adds argument checks and
// slot handling around the transport's own Create calls.
struct btkTPEntry {
  uint32_t id;
  btkString scheme;
  int kinds;
  int version;
  uint32_t flags;
  btkCommTransport* transport;
};

struct TPRegistry {
  std::mutex lock;
  std::map<uint32_t, std::vector<btkTPEntry*>> buckets;  // key: first two characters
  std::vector<btkTPEntry*> kind_lists[15];                // kind set k at k - 1
  std::map<uint32_t, btkTPEntry*> by_id;
  std::atomic<uint32_t> last_id{0};
};

TPRegistry* g_tp_registry = nullptr;
std::mutex g_tp_registry_make;

// Lookups pass false and so never create the registry; a null result means that nothing was
// registered yet. The separate mutex guards only the creation, while the entries have the
// registry's own lock.
TPRegistry* tp_registry(bool make) {
  std::lock_guard<std::mutex> guard(g_tp_registry_make);
  if (g_tp_registry == nullptr && make) g_tp_registry = new (std::nothrow) TPRegistry;
  return g_tp_registry;
}

uint32_t tp_bucket_of(const char* scheme) {
  // Seven bits of each character: "net" gives (110 << 7) | 101 = 14181. "new" lands in the same
  // bucket, which is why callers still compare the whole scheme.
  return (static_cast<uint32_t>(scheme[0] & 0x7F) << 7) | static_cast<uint32_t>(scheme[1] & 0x7F);
}

template <class T>
void tp_erase_one(std::vector<T>& v, const T& item) {
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (*it == item) {
      // Erasing invalidates the iterator, so the loop must end here.
      v.erase(it);
      return;
    }
  }
}

// TPRegistry lock held.
btkCommTransport* tp_remove_entry(TPRegistry* r, uint32_t id) {
  auto found = r->by_id.find(id);
  if (found == r->by_id.end()) return nullptr;
  btkTPEntry* e = found->second;
  r->by_id.erase(found);
  for (int k = 1; k <= 15; ++k) {
    // The same subset test as at registration. Kinds 5 sits in the lists for 1, 4 and 5, and
    // missing one would leave a dangling pointer there.
    if ((e->kinds & k) == k) tp_erase_one(r->kind_lists[k - 1], e);
  }
  // Has to come before the delete, since the bucket is worked out from the entry's own scheme.
  tp_erase_one(r->buckets[tp_bucket_of(e->scheme.Text())], e);
  btkCommTransport* t = e->transport;
  delete e;
  return t;
}

// Two characters are the minimum because the bucket is made from both.
bool tp_scheme_ok(const char* scheme) { return scheme != nullptr && scheme[0] != 0 && scheme[1] != 0; }

}  // namespace

int btkRegisterTransport(uint32_t* id, btkCommTransport* transport, const char* scheme, int kinds, int version,
                         uint32_t flags) {
  if (!tp_scheme_ok(scheme) || kinds < 0 || kinds > 15 || version < 0 || version > 3) return BTK_MTP_E_NULL;
  // Zero asks for the defaults, kinds 2 and version 1; btkFindTransport maps its zeros the same
  // way.
  if (kinds == 0) kinds = 2;
  if (version == 0) version = 1;
  TPRegistry* r = tp_registry(true);
  if (r == nullptr) return BTK_MTP_E_NO_MEMORY;
  std::lock_guard<std::mutex> lock(r->lock);
  // Ids begin at 1, which leaves 0 free to mean no registration.
  auto* e = new (std::nothrow) btkTPEntry{r->last_id.fetch_add(1) + 1, btkString(scheme), kinds, version, flags,
                                          transport};
  if (e == nullptr) return BTK_MTP_E_NO_MEMORY;
  std::vector<btkTPEntry*>& bucket = r->buckets[tp_bucket_of(scheme)];
  for (btkTPEntry* old : bucket) {
    if (std::strcmp(old->scheme.Text(), scheme) == 0) {
      tp_remove_entry(r, old->id);  // the new registration replaces it
      // The removal has just erased from the vector being walked, so the loop can't go on. One
      // match is enough, as a scheme has at most one entry. The replaced id is dead from here on,
      // and unregistering it returns null.
      break;
    }
  }
  r->by_id[e->id] = e;
  r->buckets[tp_bucket_of(scheme)].push_back(e);
  for (int k = 1; k <= 15; ++k) {
    if ((kinds & k) == k) r->kind_lists[k - 1].push_back(e);
  }
  if (id != nullptr) *id = e->id;
  return 0;
}

btkCommTransport* btkFindTransport(const char* scheme, int kinds, int min_version) {
  if (!tp_scheme_ok(scheme) || kinds >= 16 || kinds < -1 || min_version < -1 || min_version > 3) return nullptr;
  TPRegistry* r = tp_registry(false);
  if (r == nullptr) return nullptr;
  // Held only for the search. The transport comes back without a use being added, so it must stay
  // alive for as long as the caller works with it.
  std::lock_guard<std::mutex> lock(r->lock);
  auto bucket = r->buckets.find(tp_bucket_of(scheme));
  if (bucket == r->buckets.end()) return nullptr;
  for (btkTPEntry* e : bucket->second) {
    if (std::strcmp(e->scheme.Text(), scheme) != 0) continue;
    int want = kinds == 0 ? 2 : kinds;
    int version = min_version == 0 ? 1 : min_version;
    // Every requested kind must be present: asking for 3 from a transport of kinds 2 fails, as 3 &
    // 2 is 2. A value of -1 skips the test.
    bool kinds_fit = kinds == -1 || (want & e->kinds) == want;
    bool version_fits = min_version == -1 || version <= e->version;
    // Only the first entry of the scheme counts.
    return kinds_fit && version_fits ? e->transport : nullptr;
  }
  return nullptr;
}

btkCommTransport* btkResolveTransport(const char* address, int kinds, int min_version, btkString* canonical) {
  if (address == nullptr) return nullptr;
  btkString scheme, host, user, password, path;
  int port = -1;
  if (!btk_url_split(btkString(address), scheme, host, port, user, password, path)) return nullptr;
  btkCommTransport* t = btkFindTransport(scheme.Text(), kinds, min_version);
  // Written only when a transport was found; otherwise the caller's string keeps its old value.
  if (t != nullptr && canonical != nullptr) *canonical = t->AddressOf(btkString(address));
  return t;
}

btkCommTransport* btkUnregisterTransport(uint32_t id) {
  TPRegistry* r = tp_registry(false);
  // Rejects ids that were never given out without taking the lock. An id that was used and removed
  // passes here and is turned away by the map lookup.
  if (r == nullptr || id == 0 || id > r->last_id.load()) return nullptr;
  std::lock_guard<std::mutex> lock(r->lock);
  return tp_remove_entry(r, id);
}

int btkCreateEndpointFor(btkCommEndpoint** out, const char* address) {
  // The slot must be empty here, whereas the socket transport's CreateEndpoint would release what
  // it holds.
  if (out == nullptr || *out != nullptr || address == nullptr) return BTK_MTP_E_NULL;
  btkString scheme, host, user, password, path;
  int port = -1;
  if (!btk_url_split(btkString(address), scheme, host, port, user, password, path)) return BTK_MTP_E_STREAM;
  btkCommTransport* t = btkFindTransport(scheme.Text(), -1, -1);
  if (t == nullptr) return BTK_MTP_E_NO_LINK;
  return t->CreateEndpoint(out, address);
}

// ---- the transports' shared operations ---------------------------------------

int btkTransportImplBase::OpenAcceptor(btkAcceptorImpl** out, const char* text, void* arg, btkCommObjectImpl** face) {
  // A null arg is accepted only when the caller also asks for the face.
  if (out == nullptr || (arg == nullptr && face == nullptr)) return BTK_MTP_E_NULL;
  if (*out != nullptr) (*out)->Release();
  *out = nullptr;
  if (face != nullptr && *face != nullptr) (*face)->Release();
  if (face != nullptr) *face = nullptr;
  int status = CreateAcceptor(out, text, arg);
  if (status != 0) return status;
  // Both slots point to the same object, each with its own use, so the caller releases both.
  if (face != nullptr) {
    (*out)->AddRef();
    *face = *out;
  }
  return 0;
}

int btkTransportImplBase::OpenConnector(btkConnectorImpl** out, const char* text, void* arg,
                                        btkCommObjectImpl** face) {
  // Text is required here, unlike for an acceptor, which has a default address; the socket
  // connector parses it without a null check.
  if (out == nullptr || text == nullptr || (arg == nullptr && face == nullptr)) return BTK_MTP_E_NULL;
  if (*out != nullptr) (*out)->Release();
  *out = nullptr;
  if (face != nullptr && *face != nullptr) (*face)->Release();
  if (face != nullptr) *face = nullptr;
  // Both slots were emptied beforehand, so on failure the face is null rather than a released
  // object.
  int status = CreateConnector(out, text, arg);
  if (status != 0) return status;
  if (face != nullptr) {
    (*out)->AddRef();
    *face = *out;
  }
  return 0;
}
