// Coded file bodies: the mark 1D 9F A5 A6 followed by the body passed
// through the Twofish block routines. Coded, not encrypted: the copy hands
// every chunk to the cipher with a length of zero bits, so the bytes after
// the mark are the plain body and only the mark tells a coded body apart.
// Readers of coded bodies live outside this layer; its own read path stops
// at the mark.
//
// A party that supplies a substitute object (event 4 of "ctzfa") and wants
// the body coded at close attaches a ZfaCodedBody to the serving object:
// zfa_close then writes the mark and the serving object's bytes to target.
#pragma once

#include "fileaccess/zfa.h"

constexpr unsigned char ZFA_CODED_MARK[4] = {0x1D, 0x9F, 0xA5, 0xA6};
/// ZfaCodedBody flag: code the body into target at close.
constexpr int ZFA_CODED_AT_CLOSE = 0x2;

struct ZfaCodedBody {
  Zfa* source;
  Zfa* target;
  int flags;
  char mode[8];  // the open mode text
};

/// The attachment type of coded-body records (registered on first use; the
/// record is freed with the object).
int zfa_coded_body_kind();
/// Attaches a copy of body to the serving object (replacing one there);
/// 11 for an invalid object, 6 without memory.
int zfa_attach_coded_body(Zfa* serving, const ZfaCodedBody& body);
/// The record attached to z, or null.
ZfaCodedBody* zfa_coded_body_of(Zfa* z);

/// Copies the rest of source's body into target through the block
/// routines, 16,384 bytes a chunk; direction 0 enciphers, any other
/// deciphers. 11 unless both are valid and open, 21 unless both were opened
/// as raw bytes, 1 when the cipher cannot be set up; stops at the first
/// failed read or write and answers its status (ZFA_ERR_FAIL for a short
/// write). The two ints are not used.
int zfa_and_copy(Zfa* source, Zfa* target, int unused1, int unused2, int direction);

/// Writes the coded body of a substitute object's serving object at close
/// (the mark, then the serving object's bytes from its start) into a copy of
/// body's target; answers the first failure of opening, writing, copying or
/// closing, or 0.
int zfa_write_coded_body(Zfa* serving, const ZfaCodedBody& body);
