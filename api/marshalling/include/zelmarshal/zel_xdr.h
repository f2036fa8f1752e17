// Field routines of the API's XDR records: the common failure, the release
// number and transcode switch that choose byte layouts, the string routines,
// the array shapes, optional references and the fixed vectors of the older
// records. Every routine takes the stream and a pointer to the field and
// honours the stream's three directions (encode, decode, free); it returns 1,
// or 0 after xdr_zeldev_fail.
//
// Memory: decoding allocates from the memory manager (getmem, extensible
// arrays) and the free direction releases there; xdr_char_str_alloc and
// xdr_char_array_str use malloc and free. libtirpc's own xdr_reference and
// xdr_pointer use calloc and free.
//
// Fields that travel as 4 bytes are kept 4 bytes wide (int32_t, uint32_t).
// Wide text is UTF-16 (char16_t); its units travel low byte first.
#pragma once

#include <cstdint>

#include "zelmarshal/zel_xdr_stream.h"

/// A record or element routine: (stream, pointer to the record) -> 1 or 0.
using zel_xdr_proc = int (*)(XDR* xdrs, void* record);

// ---- the common failure -----------------------------------------------------

/// Reports "Got a bad xdr call." to the crash reporter and returns 0.
int xdr_zeldev_fail();

// ---- release number and transcode switch ------------------------------------

/// This client's release: the build's date code plus 330000000, computed once;
/// set_cur_frnpgm_version replaces it for the version-gated layouts.
int get_cur_frnpgm_version();
/// The same value; the free direction reads it here.
int get_cur_frnpgm_version_wrap();
/// Sets the release the gates compare and returns the previous one.
int set_cur_frnpgm_version(int release);
/// 1 when narrow text is converted to and from the legacy code page: 0 in
/// this client; set_cur_frnpgm_transcode changes it (a peer that converts).
int get_cur_frnpgm_transcode();
int set_cur_frnpgm_transcode(int transcode);

/// The release bound under "get_cur_frnpgm_version" in the named-function
/// registry: 0 (oldest layouts) until the name is bound, looked up again on
/// every call until then; once found the function is kept.
int zel_xdr_registered_release();
/// The same rule for "get_cur_frnpgm_transcode".
int zel_xdr_registered_transcode();

/// When 1, a text that does not convert travels (or arrives) empty and the
/// routine goes on; when 0 (the start) the routine fails.
void set_xdr_lenient_strings(int lenient);
int get_xdr_lenient_strings();

// ---- strings ----------------------------------------------------------------

/// Wide text in a buffer of the record holding `capacity` characters (the
/// whole buffer is readable: the text is measured in blocks):
/// releases above 282006280 send the count and the UTF-16 units, older ones
/// the count and 80-character narrow chunks. A received count above the
/// capacity fails before anything is written.
int xdr_wchar_str_new_n(XDR* xdrs, char16_t* buffer, int capacity);
/// The same for a path-sized buffer (260 characters).
int xdr_wchar_str_new(XDR* xdrs, char16_t* buffer);
/// A pointer to an allocated wide string (registered release, 282006391 and
/// above: UTF-16; else chunks). Decoding allocates count units from the
/// memory manager; a string the record already holds must be such a block
/// (an earlier decode's), whose size then bounds the text. Buffers of the
/// record itself go through xdr_wchar_str_alloc_into.
int xdr_wchar_str_alloc(XDR* xdrs, char16_t** text);
/// xdr_wchar_str_alloc into a record's own buffer of `capacity` characters
/// (the in-place wide strings of the older records).
int xdr_wchar_str_alloc_into(XDR* xdrs, char16_t* buffer, int capacity);
/// Wide text in a record buffer of `capacity` characters (32, 81 or 260):
/// above 240000000 as xdr_wchar_str_new, else one 16-bit unit at a time.
int xdr_ZelPath_n(XDR* xdrs, char16_t* buffer, int capacity);
int xdr_ZelPath(XDR* xdrs, char16_t* buffer);

/// Narrow buffer of n bytes: up to release 252002190 n XDR chars; above, n at
/// most 260 and the text as xdr_char_str_transcode with byte n-1 forced to NUL.
int xdr_char_buf(XDR* xdrs, char* buffer, int n);
/// Narrow buffer of `capacity` bytes: u_int length with the NUL, then bytes.
int xdr_char_str_transcode_n(XDR* xdrs, char* buffer, uint32_t capacity);
int xdr_char_str_transcode(XDR* xdrs, char* buffer);
/// Allocated narrow string (malloc): u_int length without the NUL, bytes; a
/// length above maximum (unsigned; -1 bounds nothing) fails.
int xdr_char_str_alloc(XDR* xdrs, char** text, int maximum);
int xdr_char_str_any(XDR* xdrs, char** text);
/// Allocated narrow string (malloc): u_int length with the NUL, then the
/// XDR array of chars (the length again); at most 100000.
int xdr_char_array_str(XDR* xdrs, char** text);
/// Allocated narrow string (memory manager): int length with the NUL, then
/// bytes (byte form) or XDR chars (char form) by release.
int xdr_char_str_dyn(XDR* xdrs, char** text);
/// Narrow command string: byte form, char form or xdr_char_array_str by release.
int xdr_ZelCmdString(XDR* xdrs, char** text);
/// int presence: 1 when encoding or freeing and *pointer is set; decoding
/// reads it into *flag.
int xdr_presence_flag(XDR* xdrs, void* pointer, int* flag);

// ---- older records' field routines --------------------------------------------

/// An API handle as a 32-bit unsigned word.
int xdr_opaque_handle(XDR* xdrs, uint32_t* handle);
/// The same word under the name some older records call.
int xdr_opaque_handle2(XDR* xdrs, uint32_t* handle);
/// One character of a fixed wide buffer in the old form: four XDR chars
/// holding the character's native multibyte form.
int xdr_wchar16_vector(XDR* xdrs, char16_t* unit);
/// Fixed wide buffer of n characters: above 252002190 at most n-1 characters
/// as xdr_wchar_str_new (n at most 260), else n units of 16 bytes.
int xdr_wchar_buf(XDR* xdrs, char16_t* buffer, int n);
/// Allocated wide string (xdr_wchar_str_alloc) with its own failure report.
int xdr_wstring(XDR* xdrs, char16_t** text);
/// Three doubles; a 4 x 4 matrix of doubles, row by row.
int xdr_ZelPoint3d(XDR* xdrs, double* point);
int xdr_ZelMatrix(XDR* xdrs, double (*matrix)[4]);

// ---- shared records -----------------------------------------------------------

/// The model item: enum type, int identifier, handle owner.
struct ZelModelitem {
  int32_t type;
  int32_t id;
  uint32_t owner;
};
int xdr_ZelModelitem(XDR* xdrs, ZelModelitem* item);
/// A name of 32 wide characters (xdr_wchar_buf).
int xdr_ZelName(XDR* xdrs, char16_t* name);
/// A path of 260 wide characters (xdr_wchar_buf of the callback layer's path size).
int xdr_ZelPathBuf(XDR* xdrs, char16_t* path);
/// The callback layer's path size: 260.
int zel_callback_path_size();
/// A path text of 260 characters (xdr_ZelPath).
int xdr_ZelPathArg(XDR* xdrs, char16_t* path);
/// A path buffer of 260 characters of which at most 259 travel; the record's
/// text is left as it was.
int xdr_ZelPathMax(XDR* xdrs, char16_t* path);

// ---- arrays, optional references, doubles -----------------------------------

/// Largest count taken as given by the count-from-header family.
constexpr int ZEL_XDR_GIVEN_MAX = 125000;
/// Largest array a received count may size, in element bytes.
constexpr int64_t ZEL_XDR_ARRAY_MAX_BYTES = 2048000;

/// Count through count_proc, then each element; a null array with a count
/// above 0 is reported and sent as 0. Decoding allocates count x size.
int xdr_array_vrq(XDR* xdrs, void** array, void* count, int size, zel_xdr_proc count_proc,
                  zel_xdr_proc element);
int xdr_array_vrq_counted(XDR* xdrs, void** array, uint32_t* count, int size,
                          zel_xdr_proc element);
/// The extensible-array core: see the family below.
int xdr_dyn_array_core(XDR* xdrs, void** array, int rows, int size, zel_xdr_proc count_proc,
                       zel_xdr_proc element, int given, int release_rule, int pointer_slots,
                       int in_place);
/// int count (-1 for no array), then the elements; decoding makes an
/// extensible array (an empty one only above release 302009450).
int xdr_dyn_array(XDR* xdrs, void** array, int size, zel_xdr_proc element, int given);
int xdr_dyn_array2(XDR* xdrs, void** array, int rows, int size, zel_xdr_proc element, int given);
int xdr_dyn_array_plain(XDR* xdrs, void** array, int size, zel_xdr_proc element, int given);
/// Slots pointing at optional objects of `size` bytes.
int xdr_dyn_ptr_array(XDR* xdrs, void** array, int size, zel_xdr_proc element, int given);
/// Pointer-sized slots marshalled in place by the element routine.
int xdr_dyn_ref_array(XDR* xdrs, void** array, int slot_size, zel_xdr_proc element, int given);
/// int count (0 for none), then the elements; decoding makes a new array, or
/// (extend) appends to the one the record holds.
int xdr_tagged_array(XDR* xdrs, void** array, int size, zel_xdr_proc element, int given);
int xdr_tagged_array_extend(XDR* xdrs, void** array, int size, zel_xdr_proc element, int given);
/// int count, then each slot through xdr_pointer (libtirpc, calloc) or
/// xdr_pointer_zeroed (memory manager).
int xdr_ptr_array(XDR* xdrs, void** array, int size, zel_xdr_proc element, int given);
int xdr_ref_ptr_array(XDR* xdrs, void** array, int size, zel_xdr_proc element, int given);
/// int count, then each element of the huge array at *har.
int xdr_growable_array(XDR* xdrs, void** har, int size, zel_xdr_proc element, int given);
/// XDR bool presence, then the object (or, without routine, counted bytes).
int xdr_opt_ref(XDR* xdrs, void** slot, int size, zel_xdr_proc object);
int xdr_opt_ref_ex(XDR* xdrs, void** slot, int size, int in_place, zel_xdr_proc object);
/// A vector of count elements behind a pointer, allocated on decode.
int xdr_ref2vector(XDR* xdrs, void** pointer, int count, int size, zel_xdr_proc element);
int xdr_opt_ref2vector(XDR* xdrs, void** pointer, int count, int size, zel_xdr_proc element);
/// An object behind a pointer (decode allocates it zeroed), and its optional form.
int xdr_reference_zeroed(XDR* xdrs, void** pointer, int size, zel_xdr_proc object);
int xdr_pointer_zeroed(XDR* xdrs, void** pointer, int size, zel_xdr_proc object);

/// libtirpc's primitives as record routines: int32_t, uint32_t, double,
/// float, an enum or a bool (int32_t), short and unsigned short, char and
/// unsigned char (each in four bytes; encoding leaves the value as it is).
int zel_xdr_int(XDR* xdrs, void* value);
int zel_xdr_u_int(XDR* xdrs, void* value);
int zel_xdr_double(XDR* xdrs, void* value);
int zel_xdr_float(XDR* xdrs, void* value);
int zel_xdr_enum(XDR* xdrs, void* value);
int zel_xdr_bool(XDR* xdrs, void* value);
int zel_xdr_short(XDR* xdrs, void* value);
int zel_xdr_u_short(XDR* xdrs, void* value);
int zel_xdr_char(XDR* xdrs, void* value);
int zel_xdr_u_char(XDR* xdrs, void* value);
/// An API handle as an element (xdr_opaque_handle).
int zel_xdr_elem_handle(XDR* xdrs, void* value);
/// Groups of doubles as elements: a point (xdr_ZelPoint3d), a pair, four,
/// and a 4 x 4 matrix (xdr_ZelMatrix).
int zel_xdr_elem_pnt3(XDR* xdrs, void* value);
int zel_xdr_elem_uv(XDR* xdrs, void* value);
int zel_xdr_elem_doubles4(XDR* xdrs, void* value);
int zel_xdr_elem_matrix(XDR* xdrs, void* value);
/// count elements of size bytes through element: runs of the primitives
/// above that travel as words (char, short and their unsigned kin aside)
/// and of the groups of doubles go through room the stream lends, with the
/// same bytes.
int zel_xdr_run(XDR* xdrs, void* elements, int count, int size, zel_xdr_proc element);
/// count bytes as they are, padded to four on the wire.
int zel_xdr_opaque(XDR* xdrs, void* bytes, uint32_t count);
/// A counted byte block of at most max bytes; decoding into a null *bytes
/// allocates it with malloc, and the free direction frees it.
int zel_xdr_bytes(XDR* xdrs, char** bytes, uint32_t* count, uint32_t max);
/// An optional object of size bytes (a presence flag, then the object
/// through object); decoding allocates it, the free direction frees it.
int zel_xdr_pointer(XDR* xdrs, char** object, uint32_t size, zel_xdr_proc proc);
/// The stream's next bytes in place (a multiple of four), or null when the
/// stream cannot lend them: the caller then goes field by field.
int32_t* zel_xdr_inline(XDR* xdrs, uint32_t bytes);
