// The random source of the UUIDs: the system's random bytes (the kernel's,
// where Windows has its cryptographic provider) mixed with a running MD5 of
// the time, a counter and rand(), so that the bytes stay unpredictable even
// when the system source is missing.
//
// The process keeps one shared record of the system source in the library
// context; each generator falls back to probing the source itself.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "baselib/eventcore.h"
#include "baselib/sysinfo.h"
#include "baselib/uuid.h"
#include "plat/process.h"
#include "plat/random.h"
#include "plat/sync.h"
#include "rtlcore/rtlcore.h"
#include "uuid_internal.h"

namespace {

// {reserved, use count, source}: the source is 1 once the system answered,
// -1 until then.
struct SharedSource {
  LONG reserved;
  LONG users;
  LONG source;
};

std::mutex g_start_lock;  // the module start and stop of this module
int g_started = 0;        // this module's own uses

btk_rtl_ref g_ref = {btk_uuid_module_start, btk_uuid_module_stop, BTK_E_NOT_INITIALIZED};

SharedSource* shared_record() {
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  if (ctx == nullptr || ctx->root == nullptr) return nullptr;
  return static_cast<SharedSource*>(ctx->root->reserved[BTK_CTX_WORD_UUID]);
}

// The system source: whether it answers at all.
LONG acquire_source() {
  unsigned char probe;
  return plat::random_bytes(&probe, 1) ? 1 : -1;
}

bool fill_from_source(uint8_t* buffer, int n) { return plat::random_bytes(buffer, static_cast<size_t>(n)); }

}  // namespace

int btk_uuid_module_start() {
  int status = rtlcore_acquire();
  if (status != BTK_E_OK) return status;
  std::lock_guard<std::mutex> guard(g_start_lock);
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  btk_libs_ctx* root = ctx != nullptr ? ctx->root : nullptr;
  if (root == nullptr) {
    rtlcore_release();
    return BTK_E_INTERNAL_ERROR;
  }
  auto* record = static_cast<SharedSource*>(root->reserved[BTK_CTX_WORD_UUID]);
  if (record == nullptr) {
    record = static_cast<SharedSource*>(btk_pvtheap_alloc(sizeof(SharedSource)));
    if (record == nullptr) {
      rtlcore_release();
      return BTK_E_NO_MEMORY;
    }
    *record = SharedSource{0, 1, -1};
    root->reserved[BTK_CTX_WORD_UUID] = record;
  } else if (g_started == 0) {
    // Another module's record: this module becomes one more user.
    InterlockedIncrement(&record->users);
  }
  ++g_started;
  if (record->source == -1) record->source = acquire_source();
  return BTK_E_OK;
}

void btk_uuid_module_stop() {
  {
    std::lock_guard<std::mutex> guard(g_start_lock);
    if (g_started == 0) return;
    if (--g_started == 0) {
      btk_libs_ctx* ctx = btk_get_libs_ctx();
      btk_libs_ctx* root = ctx != nullptr ? ctx->root : nullptr;
      auto* record = root != nullptr ? static_cast<SharedSource*>(root->reserved[BTK_CTX_WORD_UUID]) : nullptr;
      if (record != nullptr && InterlockedDecrement(&record->users) == 0) {
        root->reserved[BTK_CTX_WORD_UUID] = nullptr;
        btk_pvtheap_free(record);
      }
    }
  }
  rtlcore_release();
}

bool btk_uuid_shared_source_ready() {
  SharedSource* record = shared_record();
  return record != nullptr && record->source != -1;
}

namespace btk_uuid {

int random_create(Random** out) {
  *out = nullptr;
  auto* r = static_cast<Random*>(btk_alloc(sizeof(Random)));
  if (r == nullptr) return kNoMemory;
  r->source = -1;
  r->fd = -1;
  r->counter = 0;
  r->md5 = static_cast<btk_md5_ctx*>(btk_alloc(sizeof(btk_md5_ctx)));
  if (r->md5 == nullptr) {
    btk_free(r);
    return kNoMemory;
  }
  btk_md5_reset(r->md5);
  uint32_t t[2];
  btk_gettimeofday(t);
  uint32_t p = GetCurrentProcessId();
  std::srand((p << 16) ^ p ^ t[0] ^ t[1]);
  for (uint32_t i = 0, n = (t[0] ^ t[1]) & 0x1F; i < n; ++i) (void)std::rand();
  *out = r;
  return kOk;
}

void random_destroy(Random* r) {
  if (r == nullptr) return;
  // Neither the generator's own source nor a descriptor holds anything to
  // release on this system.
  btk_free(r->md5);
  btk_free(r);
}

int random_bytes(Random* r, uint8_t* buffer, int n) {
  if (r == nullptr || buffer == nullptr || n < 0) return kBadArgument;
  btk_rtl_ref_ensure(&g_ref);
  SharedSource* shared = shared_record();
  bool filled = false;
  if (shared != nullptr && shared->source != -1) {
    filled = fill_from_source(buffer, n);
  } else {
    if (r->source == -1) r->source = acquire_source();
    if (r->source != -1) filled = fill_from_source(buffer, n);
  }
  (void)filled;  // the mix below runs either way
  if (r->md5 == nullptr) return kSystemError;
  for (int done = 0; done < n;) {
    uint32_t t[2];
    btk_gettimeofday(t);
    uint32_t entropy[4] = {t[0], t[1], r->counter++, static_cast<uint32_t>(std::rand())};
    btk_md5_input(r->md5, entropy, sizeof entropy);
    btk_md5_ctx copy = *r->md5;
    uint8_t digest[BTK_MD5_SIZE];
    btk_md5_result(&copy, digest);
    for (int i = 0; i < BTK_MD5_SIZE && done < n; ++i) buffer[done++] ^= digest[i];
  }
  return kOk;
}

}  // namespace btk_uuid
