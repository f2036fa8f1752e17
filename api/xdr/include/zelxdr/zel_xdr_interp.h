// The record interpreter: one routine that runs a record's constant list of
// field descriptors in travel order, in the stream's direction, and stops at
// the first field that fails (xdr_zeldev_fail, 0). Every generated record
// routine xdr_<Name>_in / xdr_<Name>_out is a wrapper handing its list here.
//
// A list is flat: a condition or a version gate is an entry followed by its
// comparison terms and then the entries it governs (their count in the
// entry), so a record is one constant array and no code of its own.
#pragma once

#include <cstdint>

#include "zelmarshal/zel_xdr.h"

/// Field operations. Members are addressed by byte offset in the record.
enum zel_fop : uint8_t {
  ZEL_F_NONE,
  ZEL_F_INT,     // xdr_int
  ZEL_F_ENUM,    // xdr_enum
  ZEL_F_BOOL,    // xdr_bool
  ZEL_F_UINT,    // xdr_u_int
  ZEL_F_HANDLE,  // xdr_opaque_handle
  ZEL_F_SHORT,
  ZEL_F_USHORT,
  ZEL_F_CHAR,
  ZEL_F_UCHAR,
  ZEL_F_FLOAT,
  ZEL_F_DOUBLE,     // the marshalling core's word order
  ZEL_F_DOUBLES,    // n doubles (points, pairs, matrices)
  ZEL_F_ITEM,       // xdr_ZelModelitem
  ZEL_F_COMPATH,    // xdr_ZelAsmcomppath
  ZEL_F_WCHAR_BUF,  // xdr_wchar_buf, n characters
  ZEL_F_PATH,       // xdr_ZelPath_n, n characters
  ZEL_F_WTEXT,      // xdr_wchar_str_new_n, n characters
  ZEL_F_WSTR,       // xdr_wchar_str_alloc
  ZEL_F_CSTR,       // xdr_char_str_dyn
  ZEL_F_CHARBUF,    // xdr_char_str_transcode_n, n bytes
  ZEL_F_TEXT,       // xdr_char_buf, n bytes
  ZEL_F_NAMED,      // proc on the member
  ZEL_F_VECTOR,     // n elements of size bytes through proc, no count
  ZEL_F_ARRAY,      // xdr_dyn_array; aux: the count member when has_aux
  ZEL_F_ARRAY2,     // xdr_dyn_array2 of rows of n
  ZEL_F_TAGGED,     // xdr_tagged_array
  ZEL_F_TAGGED_EXTEND,
  ZEL_F_COUNTED,  // xdr_array_vrq_counted; aux: the count member
  ZEL_F_POINTER,  // xdr_pointer (presence flag, object)
  ZEL_F_OPTREF,   // xdr_opt_ref
  ZEL_F_REF,      // the pointer as a handle, then the object at aux
  ZEL_F_AGAIN,    // the int member at aux travels again
  ZEL_F_INPLACE,  // xdr_wchar_str_alloc_into a buffer of n characters
  ZEL_F_STRING,   // xdr_char_str_alloc, at most n bytes (-1: unbounded)
  ZEL_F_DEFAULT,  // nothing travels; decoding sets the int member to n
  ZEL_F_XARRAY,   // xdr_older_array: count member at aux, maximum n, style in terms
  ZEL_F_RUN,      // xdr_older_run: int count member at aux, style in terms
  ZEL_F_RUN_COUNT,  // a sentinel list's count; aux: the list's storage member
  ZEL_F_XREF,     // xdr_reference: always present, allocated on decode
  ZEL_F_BYTES,    // xdr_bytes; aux: the uint32_t length member
  ZEL_F_OPAQUE,   // n raw bytes
  ZEL_F_PTRS,     // xdr_ptr_array; aux: the count member when has_aux
  ZEL_F_DYN_PTRS,  // xdr_dyn_ptr_array; aux: the count member when has_aux
  // As many elements as the int member at aux says, into the record's own
  // table of n elements: a count above n is refused.
  ZEL_F_VECTOR_N,
  ZEL_F_GROWABLE,  // xdr_growable_array; aux: the count member when has_aux
  // xdr_ZelExtdataOpaque: the type is the int member at aux, the size the
  // int member at offset n.
  ZEL_F_EXTDATA,
  ZEL_F_COND,     // terms: comparisons of members; n: entries governed
  ZEL_F_GATE,     // terms: comparisons of the release; n / offset: the two arms
  ZEL_F_TERM,
};

enum zel_cmp : uint8_t { ZEL_CMP_GT, ZEL_CMP_GE, ZEL_CMP_LT, ZEL_CMP_LE, ZEL_CMP_EQ, ZEL_CMP_NE };
enum zel_join : uint8_t { ZEL_JOIN_AND, ZEL_JOIN_OR };

/// Field flags.
constexpr uint8_t ZEL_FF_FREED = 1;  // released after a successful encode
// A count the record already holds from an earlier field: decoding must
// bring the same value, or the field fails (a block sized by one count and
// walked by another would be overrun when it is freed).
constexpr uint8_t ZEL_FF_CHECK = 2;

/// One descriptor entry.
struct zel_field {
  uint8_t op;
  uint8_t flags;    // ZEL_FF_*; a term: its comparison
  uint8_t has_aux;  // 1 when aux is a member's offset; a gate's term: its join
  uint8_t terms;    // a condition or gate: the terms that follow it
  int32_t n;        // size, count, rows; a term: the value; cond, gate: entries of arm A
  uint32_t offset;  // the member; a gate: entries of arm B
  uint32_t aux;
  uint32_t size;  // element or object size
  zel_xdr_proc proc;
};

/// Record flags.
constexpr uint8_t ZEL_RF_FREE_ALL = 1;   // the whole record released after encoding
constexpr uint8_t ZEL_RF_FREE_SOME = 2;  // the fields flagged FREED released after encoding
constexpr uint8_t ZEL_RF_NO_FREE = 4;    // the free direction succeeds without touching it
constexpr uint8_t ZEL_RF_GATED = 8;      // reads the client's release once per call
// Decoding first releases what an earlier decode left in the record.
constexpr uint8_t ZEL_RF_FREE_FIRST = 16;
// The fields flagged FREED belong to a process-wide pair holding the last
// decoded array: the next decode releases it, the free direction leaves it.
constexpr uint8_t ZEL_RF_KEEP_LAST = 32;

struct zel_record_desc {
  const zel_field* fields;
  uint32_t count;
  uint8_t flags;
};

/// Runs a record in the stream's direction: 1, or 0 after xdr_zeldev_fail.
int zel_xdr_record(XDR* xdrs, void* record, const zel_record_desc* desc);
/// Releases what a decode left in a record, also one whose routine does
/// nothing in the free direction (x_op): the side that decoded it owns it.
void zel_xdr_record_free(void* record, const zel_record_desc* desc);

// Element routines of the array forms (record routine signature); the
// primitives', the handle's and the doubles' groups are the marshalling
// core's (zel_xdr_int, zel_xdr_elem_handle, zel_xdr_elem_pnt3, ...).
int zel_xdr_elem_item(XDR* xdrs, void* value);
int zel_xdr_elem_compath(XDR* xdrs, void* value);
int zel_xdr_elem_name(XDR* xdrs, void* value);
int zel_xdr_elem_path(XDR* xdrs, void* value);
int zel_xdr_elem_path81(XDR* xdrs, void* value);  // a path buffer of 81
int zel_xdr_elem_path_text(XDR* xdrs, void* value);
int zel_xdr_elem_text32(XDR* xdrs, void* value);
// wide texts in buffers of 40, 180 and 216 characters; narrow ones of 32 and 81
int zel_xdr_elem_text40(XDR* xdrs, void* value);
int zel_xdr_elem_text180(XDR* xdrs, void* value);
int zel_xdr_elem_text216(XDR* xdrs, void* value);
int zel_xdr_elem_charbuf32(XDR* xdrs, void* value);
int zel_xdr_elem_charbuf81(XDR* xdrs, void* value);
int zel_xdr_elem_wstr(XDR* xdrs, void* value);
int zel_xdr_elem_cstr(XDR* xdrs, void* value);
int zel_xdr_elem_string(XDR* xdrs, void* value);   // xdr_char_str_any
int zel_xdr_elem_wchar80(XDR* xdrs, void* value);  // xdr_wchar_buf of 80
int zel_xdr_elem_doubles6(XDR* xdrs, void* value);
