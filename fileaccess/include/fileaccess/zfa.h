// The file object of the file-access layer.
//
// A Zfa names a file, a directory or a stream somewhere (a file system,
// standard I/O ...), remembers what kind of object it is and which version,
// and, while open, carries the stream through which it is read and written.
// The whole name is one text with the boundaries of its six components
// (loc1, loc2, loc3, name, ext, iter), so a component can be read, compared
// or replaced without parsing the name again. What the location components
// mean, and how the object is opened and listed, is supplied by its location
// type (fileaccess/zfaloc.h).
//
// Every operation first checks the object's magic and answers 11 (or the
// getter's null, -1 or 0) for anything that is not a live record.
//
//   Zfa* z = zfa_new_from_name("/work/part.prt.3");
//   char name[ZFA_NAME_SIZE];
//   zfa_get_full_name(z, name);
//   zfa_free_zel_file(&z);
#pragma once

#include <cstdint>

#include "baselib/btkfsentry.h"
#include "coreservices/attach.h"
#include "plat/types.h"

struct ZfaStream;

// ---- sizes and markers ------------------------------------------------------

constexpr uint16_t ZFA_MAGIC = 0x886A;
/// Name buffers: at most 259 characters and a terminator.
constexpr int ZFA_NAME_SIZE = 260;
/// Host and device buffers.
constexpr int ZFA_PART_SIZE = 32;

/// Component indices.
constexpr int ZFA_LOC1 = 0;
constexpr int ZFA_LOC2 = 1;
constexpr int ZFA_LOC3 = 2;
constexpr int ZFA_NAME = 3;
constexpr int ZFA_EXT = 4;
constexpr int ZFA_ITER = 5;
constexpr int ZFA_COMPONENTS = 6;

/// Object types beside those of the object-type table.
constexpr int32_t ZFA_TYPE_UNDECIDED = -4;
constexpr int32_t ZFA_TYPE_DIR = -5;
constexpr int32_t ZFA_TYPE_UNKNOWN = -6;

/// Encodings the object starts with (the full list is the transcoder's).
constexpr int32_t ZFA_ENC_UNDETERMINED = -4;
constexpr int32_t ZFA_ENC_RAW = -3;

/// Flags.
constexpr uint32_t ZFA_F_OPEN = 0x100;
constexpr uint32_t ZFA_F_BORROWED_STREAM = 0x200;  // directory stream lent by a cache entry
constexpr uint32_t ZFA_F_STREAM_LENT = 0x400;      // cached directory whose stream is out
constexpr uint32_t ZFA_F_REMOTE_COUNTED = 0x800;
constexpr uint32_t ZFA_F_INSTANCE = 0x2000;        // name is instance<generic>
constexpr uint32_t ZFA_F_EXACT_CASE = 0x4000;      // name case as listed: never folded
constexpr uint32_t ZFA_F_SUBSTITUTE = 0x10000;     // the stream is served by another Zfa
constexpr uint32_t ZFA_F_HIDDEN = 0x20000;         // a listed entry that is hidden
constexpr uint32_t ZFA_F_KIND_CHECKED = 0x100000;

// ---- status codes -----------------------------------------------------------

constexpr int ZFA_OK = 0;
constexpr int ZFA_ERR_FAIL = 1;             // conversion failed, nothing claimed, refused
constexpr int ZFA_ERR_ABSENT = 2;           // component or data absent
constexpr int ZFA_ERR_CANT_OPEN = 3;
constexpr int ZFA_ERR_NO_LOCATION = 4;      // location string unavailable, path too long
constexpr int ZFA_EOF = 5;
constexpr int ZFA_ERR_NO_MEMORY = 6;
constexpr int ZFA_ERR_NOT_PERMITTED = 7;
constexpr int ZFA_ERR_BUSY = 8;
constexpr int ZFA_ERR_BAD_NAME = 9;
constexpr int ZFA_ERR_NOT_OPEN = 10;
constexpr int ZFA_ERR_INVALID = 11;
constexpr int ZFA_ERR_HAS_REVISION = 12;
constexpr int ZFA_ERR_NOT_USABLE = 14;      // relative where absolute needed, above the root
constexpr int ZFA_ERR_INSTANCE_DIFFERS = 17;
constexpr int ZFA_DIR_CACHED_AUTO = 19;     // counts as success
constexpr int ZFA_PIVOT_WAITING = 20;
constexpr int ZFA_ERR_NO_STREAM = 21;
constexpr int ZFA_RETRY_RAW = 22;
constexpr int ZFA_NO_METHOD = -1;           // the location type lacks the method

// ---- the records ------------------------------------------------------------

/// A component: characters [start, end) of the name.
struct ZfaRange {
  int16_t start;
  int16_t end;
};

/// The file object. Allocated only through zfa_alloc_zel_file.
struct Zfa {
  uint16_t magic;                      // ZFA_MAGIC while valid, 0 after release
  char name[ZFA_NAME_SIZE];            // the whole name, native text
  ZfaRange components[ZFA_COMPONENTS]; // loc1, loc2, loc3, name, ext, iter in this order
  int32_t obj_type;                    // -4 undecided, -5 directory, -6 unknown, or a table type
  int16_t version;                     // 0: none
  uint32_t flags;                      // ZFA_F_*
  int32_t encoding;                    // requested text encoding
  int32_t location_type;               // 1..16
  ZfaStream* stream;                   // open-stream record while open
  zel_attachment* attachments;         // typed attachments
};

/// The open-stream record, made at open and freed at close. The transcoder
/// owns the conversion fields; the dispatch reads only the handle.
struct ZfaStream {
  void* handle;             // the location's stream, or the serving Zfa of a substitute
  void* file_converter;     // file encoding <-> UTF-16, null when not transcoding
  void* native_converter;   // UTF-16 <-> native text
  int32_t set_up;           // 1 once the encoding is decided
  int32_t encoding;         // the decided encoding
  int32_t converter_options;
  int32_t raw;              // the open mode held 'b'
  int32_t direction;        // 15 neutral, 18 reading, 21 writing
  int32_t mark_length;      // bytes of the byte-order mark
  int32_t pivot_position;   // file offset of the first raw byte behind the pivot
  int32_t raw_consumed;
  WCHAR* pivot;             // 1025 units while reading with converters
  char* leftover_start;
  char* leftover_end;
  int32_t* offsets;         // 1025 entries while reading with converters
  WCHAR* pivot_read;
  WCHAR* pivot_write;
  WCHAR* pivot_end;
  int32_t read_method;      // 18 or 20
  char leftover[8];
};

// ---- path style of the layer ------------------------------------------------

/// The style in which the layer writes native names and delimiters: native
/// ('/', no drives; the default) or windows (drives, UNC names and '\', kept
/// so that those rules stay testable as text).
btkPathStyle zfa_path_style();
void zfa_set_path_style(btkPathStyle style);

// ---- life cycle -------------------------------------------------------------

/// A new object in *out: 11 for a null out, 6 without memory. The first call
/// registers the location types and creates the record pool.
int zfa_alloc_zel_file(Zfa** out);
/// Allocates when *z is null, else releases (when valid) and initialises
/// the object again. 11 for a null address.
int zfa_recycle_zel_file(Zfa** z);
/// Lets the location free its data (ZfaFree), releases the attachments and
/// invalidates the record. 11 when invalid.
int zfa_release(Zfa* z);
/// Frees the object and clears *z. 11 for a null address, a null or invalid
/// object; 8 for an open object; 9 for the shared current-directory object.
int zfa_free_zel_file(Zfa** z);
/// Releases to and copies the whole record from into it, closed and without
/// a stream, with its own copy of the attachments. 11 unless both are valid.
int zfa_copy(Zfa* from, Zfa* to);
/// A new object copied from z; null when z is invalid or memory runs out.
Zfa* zfa_duplicate(Zfa* z);

/// The allocation registry (off at start): on allocation and free calls
/// while switched on it tracks every object.
void zfa_mem_debug(Zfa* z, int allocating);
/// Switches the registry on (emptied) or off.
void zfa_mem_debug_switch(int on);

// ---- constructors -----------------------------------------------------------
//
// Each allocates, parses the path in the given directory mode and returns
// the object, or null (freeing it again) when parsing fails. Directory
// modes: 0 never a directory; -1 a directory when the location says the
// name is a folder; 1 always a directory.

Zfa* zfa_new_from_name(const char* path);        // -1
Zfa* zfa_new_from_name_exact(const char* path);  // 0
/// Null for a null path or one that does not convert to 260 native bytes.
Zfa* zfa_new_from_wname(const WCHAR* path);
/// Null for a null or empty path.
Zfa* zfa_new_from_wname_exact(const WCHAR* path);
Zfa* zfa_new_from_wname_rel(Zfa* reference, const WCHAR* path);
/// Only the standard file-system type may claim; no environment, home or
/// reference expansion.
Zfa* zfa_new_from_wname_std(const WCHAR* path);
/// A '/' is added to the path first.
Zfa* zfa_new_from_dir_name(const char* path);
Zfa* zfa_new_from_dir_wname(const WCHAR* path);
/// Directory mode -1; an open kind of 4 becomes 0 when the name carries a
/// version, 2 for a mode beginning with 'w', else 1.
Zfa* zfa_new_for_mode(const char* path, const char* mode, int* open_kind);

// ---- accessors --------------------------------------------------------------

int zfa_get_obj_type(Zfa* z);   // -1 invalid
int zfa_get_version(Zfa* z);    // -1 invalid
/// The encoding decided on the open stream, else the requested one; -1 invalid.
int zfa_get_encode(Zfa* z);
/// Copies the revision (iter) into a 260-byte buffer: 2 when absent, 9 for a
/// null buffer or an invalid object.
int zfa_get_string_version(Zfa* z, char* buffer);
int zfa_is_open(Zfa* z);
int zfa_is_dir_object(Zfa* z);
int zfa_is_location_type(Zfa* z, int type);
int zfa_is_instance(Zfa* z);
/// Sets or clears the instance flag; the previous value.
int zfa_set_instance(Zfa* z, int on);
/// The file-kind test's mark.
int zfa_kind_checked(Zfa* z);
void zfa_set_kind_checked(Zfa* z, int on);
/// The location's ZfaGetLocationString into a 260-byte buffer; the location
/// type into *type_out (may be null). -1 when the type lacks the method.
int zfa_get_location_string(Zfa* z, char* buffer, int* type_out);
/// The same through the location-string method in slot (ZfaGetLocationString
/// or ZfaGetNeutralLocation).
int zfa_get_location_string_low(Zfa* z, char* buffer, int* type_out, int slot);

// ---- name components --------------------------------------------------------

int zfa_component_length(Zfa* z, int i);
int zfa_component_present(Zfa* z, int i);
/// 0 with the character, 2 when absent, 11 invalid (or an index above 5).
int zfa_component_first_char(Zfa* z, int i, char* out);
int zfa_component_last_char(Zfa* z, int i, char* out);
/// Appends component i to buffer, whose current length is length; fails (9)
/// when the result would not fit in size - 1 characters.
int zfa_get_component(Zfa* z, int i, char* buffer, int length, int size);
/// Replaces component i with len characters of text (len < 0: all); with
/// drop set, the location's data and the attachments are released first.
/// 9 when the name would pass 259 characters.
int zfa_put_component(Zfa* z, int i, const char* text, int len, int drop);
int zfa_append_component(Zfa* z, int i, const char* text);
/// Difference of lengths when they differ, else a byte comparison.
int zfa_compare_component(Zfa* z, int i, const char* text, int len);
int zfa_compare_component_nocase(Zfa* z, int i, const char* text, int len);
int zfa_compare_components(Zfa* a, Zfa* b, int i);
int zfa_compare_components_nocase(Zfa* a, Zfa* b, int i);
int zfa_copy_component(Zfa* from, Zfa* to, int i);
/// True when component i of b begins with that of a (or either is empty).
int zfa_component_is_prefix(Zfa* a, Zfa* b, int i);
/// Components 0 to 2 and the location type.
int zfa_copy_location(Zfa* from, Zfa* to);
/// As zfa_copy_location for an object that is not open (1 when it is), then
/// clears versions the new location does not keep.
int zfa_inherit_location(Zfa* from, Zfa* to);

/// Prints the used fields of z through the message output.
void zfa_dump(Zfa* z, Zfa* cur_dir);
