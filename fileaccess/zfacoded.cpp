// Coded bodies: the copy through the block routines and the close path of
// a substitute stream that carries a coded-body record.
#include "fileaccess/zfacoded.h"

#include <cstring>

#include "coreservices/attach.h"
#include "coreservices/dbg.h"
#include "fileaccess/twofish.h"
#include "fileaccess/zfaio.h"
#include "rtlcore/memmgr.h"
#include "zfa_internal.h"

namespace {

constexpr int kChunk = 16384;

// The process-wide key of coded bodies. No key is stored in this system;
// the words stay zero until a program fills them at run time.
uint32_t g_coded_key[8] = {};

void free_body(void* value) { freemem(value); }

int g_coded_kind = -1;

bool raw_stream(Zfa* z) { return z->stream != nullptr && z->stream->raw != 0; }

}  // namespace

int zfa_coded_body_kind() {
  once_init_check(free_body, nullptr, nullptr, &g_coded_kind);
  return g_coded_kind;
}

int zfa_attach_coded_body(Zfa* serving, const ZfaCodedBody& body) {
  if (!zfa_valid(serving)) return ZFA_ERR_INVALID;
  void** slot = zel_attachment_slot(&serving->attachments, zfa_coded_body_kind(), 1);
  if (slot == nullptr) return ZFA_ERR_NO_MEMORY;
  auto* record = static_cast<ZfaCodedBody*>(*slot);
  if (record == nullptr) record = static_cast<ZfaCodedBody*>(getmem_null(sizeof(ZfaCodedBody)));
  if (record == nullptr) return ZFA_ERR_NO_MEMORY;
  *record = body;
  record->mode[sizeof record->mode - 1] = '\0';
  *slot = record;
  return ZFA_OK;
}

ZfaCodedBody* zfa_coded_body_of(Zfa* z) {
  if (!zfa_valid(z)) return nullptr;
  void** slot = zel_attachment_slot(&z->attachments, zfa_coded_body_kind(), 0);
  return slot != nullptr ? static_cast<ZfaCodedBody*>(*slot) : nullptr;
}

int zfa_and_copy(Zfa* source, Zfa* target, int, int, int direction) {
  const char* fn = "zfa_and_copy";
  if (!zfa_valid(source) || !zfa_valid(target) || !zfa_is_open(source) || !zfa_is_open(target))
    return ZFA_ERR_INVALID;
  if (!raw_stream(source) || !raw_stream(target)) return ZFA_ERR_NO_STREAM;

  keyInstance key{};
  cipherInstance cipher{};
  const uint8_t way = direction == 0 ? TF_DIR_ENCRYPT : TF_DIR_DECRYPT;
  makeKey(&key, way, 256, nullptr);
  std::memcpy(key.key32, g_coded_key, sizeof key.key32);
  reKey(&key);
  if (cipherInit(&cipher, TF_MODE_ECB, nullptr) != TF_OK) return ZFA_ERR_FAIL;

  // From the heap per copy: a per-thread buffer would sit in every thread's
  // initial storage, cleared at each thread's start and the program's.
  struct Chunk {
    char* bytes = static_cast<char*>(getmem_null(kChunk));
    ~Chunk() {
      if (bytes != nullptr) freemem(bytes);
    }
  } buffer;
  char* chunk = buffer.bytes;
  if (chunk == nullptr) return ZFA_ERR_FAIL;
  bool short_before = false;
  for (;;) {
    int got = 0;
    int status = zfa_read_file(source, kChunk, &got, chunk);
    if (status == ZFA_EOF) break;
    if (status != ZFA_OK) {
      dbg_err_crash(fn, "read problem");
      return status;
    }
    if (got == 0) break;
    if (short_before) dbg_err_crash(fn, "read size problem");
    short_before = got < kChunk;
    // Zero bits: the bytes pass unchanged (see zfacoded.h).
    auto* bytes = reinterpret_cast<uint8_t*>(chunk);
    if (way == TF_DIR_ENCRYPT) blockEncrypt(&cipher, &key, bytes, 0, bytes);
    else blockDecrypt(&cipher, &key, bytes, 0, bytes);
    status = zfa_write_file(target, got, chunk);
    if (status != ZFA_OK) {
      dbg_err_crash(fn, "write problem");
      return status;
    }
  }
  return ZFA_OK;
}

int zfa_write_coded_body(Zfa* serving, const ZfaCodedBody& body) {
  Zfa* coded = zfa_duplicate(body.target);
  if (coded == nullptr) return ZFA_ERR_INVALID;
  int status = zfa_put_encode(coded, ZFA_ENC_RAW);
  if (status == ZFA_OK) status = zfa_fopen(coded, 0, "wb");
  if (status != ZFA_OK) {
    zfa_free_zel_file(&coded);
    return status;
  }
  status = zfa_write_file(coded, 4, reinterpret_cast<const char*>(ZFA_CODED_MARK));
  if (status == ZFA_OK) status = zfa_rewind_file(serving);
  if (status == ZFA_OK) status = zfa_and_copy(serving, coded, 0, 0, 0);
  int closed = zfa_dispose(&coded);
  if (closed != ZFA_OK) zfa_free_zel_file(&coded);
  return status != ZFA_OK ? status : closed;
}
