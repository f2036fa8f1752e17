// Model classes of the native model files, their size limits, the header
// text of such files, per-path answers and the solid-retrieval information
// attached to a model's handle.
#pragma once

#include "coreservices/attach.h"
#include "coreservices/color.h"

// ---- model classes ----------------------------------------------------------

/// The object type of the class's first row, or -1 (-2: a class without one).
int ugc_class_object_type(int class_number);
/// The class name of the class's first row, or null.
const char* ugc_class_name(int class_number);
/// The class of the first row named name, else of the first row whose name
/// is a prefix of name, else 0.
int ugc_class_of_name(const char* name);
/// The class of the first row of the object type, or 0.
int ugc_class_of_object_type(int object_type);
/// The largest class number. The first call has the object-type table
/// check its ugc column against ugc_class_of_object_type.
int ugc_class_max();
/// The second size limit of a class; 0 with a report for a number out of
/// range ("no type %d") or without a row ("bad type %d").
int get_long_term_comp_num_in(int class_number);
/// The first size limit of a class; 0 where the second gives 0.
int get_comp_num_in(int class_number);

// ---- header text ------------------------------------------------------------

constexpr int UGC_HEADER_SIZE = 1024;  // the header text, terminator included
constexpr int UGC_TEXT_SIZE = 256;     // each text field, terminator included
constexpr int UGC_COMMENT_SIZE = 1024;

/// What a header says. Texts are native narrow text.
struct ugc_header_info {
  int version;          // of "#UGC:<version>"
  char class_name[33];  // the second word of the first line
  int class_number;     // ugc_class_of_name of it
  int release;
  int values[7];        // the ints of the first line
  int value_count;
  unsigned long stamp;  // the 8-digit hexadecimal value (release 960 on)
  // Version 2 records; found has bit 1 << row for each row filled.
  unsigned found;
  char prod[UGC_TEXT_SIZE];
  int vers[2];
  char host[UGC_TEXT_SIZE];
  char link[UGC_TEXT_SIZE];
  char dbid[UGC_TEXT_SIZE];
  char revs[UGC_TEXT_SIZE];
  char rell[UGC_TEXT_SIZE];
  int uobj_id[3];
  char mach[UGC_TEXT_SIZE];
  char comment[UGC_COMMENT_SIZE];  // CMNM pieces, appended
};

/// Rows of the record table (bits of ugc_header_info::found).
enum ugc_header_row {
  UGC_PROD, UGC_VERS, UGC_HOST, UGC_LINK, UGC_DBID, UGC_REVS, UGC_RELL, UGC_UOBJ_ID, UGC_MACH, UGC_CMNM
};

/// Called with the model name the first line gives (after " @" and two
/// five-digit numbers, or made of the two words of other versions), the
/// class number and the two numbers.
using ugc_header_callback = void (*)(const char* name, int class_number, int first, int second, void* data);

/// Parses a header text (first line, and for version 2 the "#-" record
/// lines, at most 48 of 256 bytes) into info and calls callback (when
/// given). 1, or 0 when the first line is not a "#UGC:" header.
int ugc_header_parse(const char* header, ugc_header_info* info, ugc_header_callback callback, void* data);

/// What the data-file engine keeps of a header: the model name (at most 32
/// wide characters), the class, the two numbers of the first line and the
/// release.
constexpr int UGC_RECORD_NAME_MAX = 32;
struct ugc_header_record {
  WCHAR name[UGC_RECORD_NAME_MAX + 1];
  int class_number;
  int first;
  int second;
  int release;
};
/// Stores a name of at most 32 wide characters: 1, or 0 (nothing stored)
/// for a longer or null name or a null record.
int ugc_header_set_name(ugc_header_record* record, const WCHAR* name);
/// Stores value into field: 1, or 0 for a null field.
int ugc_header_set_int(int* field, int value);
/// Stores the release: 1, or 0 for a null record.
int ugc_header_set_release(ugc_header_record* record, int release);
/// A header callback (data: a ugc_header_record) that stores the name, the
/// class and the two numbers with the setters.
void ugc_header_fill_record(const char* name, int class_number, int first, int second, void* data);

// ---- per-path answers -------------------------------------------------------

struct path_answer_map;
path_answer_map* path_answer_map_new();
void path_answer_map_free(path_answer_map* map);
/// 1 when inserted, 0 when the path was there already (its answer stays).
int path_answer_set(path_answer_map* map, const char* path, const char* answer);
/// The answer stored for the path, or null.
const char* path_answer_get(path_answer_map* map, const char* path);

// ---- solid-retrieval information ----------------------------------------------

/// What a retrieved model keeps on its handle; colour is the model's
/// reference colour record.
struct zel_solid_retr_info {
  void* data[5];
  ref_color_record* colour;
};
/// Attaches info (taken over: freed with the handle's attachments) to the
/// list, replacing what was there. 1, or 0 for null arguments.
int zel_put_solid_retr_info(zel_attachment** list, zel_solid_retr_info* info);
/// The information on the list; null after the report "no solid retr info
/// in UGC".
zel_solid_retr_info* zel_get_solid_retr_info(zel_attachment** list);
/// The colour record of the information, or null.
ref_color_record* solid_retr_color(zel_attachment** list);
/// Copies the colour record of the source handle's information into
/// record (the default record when it has none): 1, 0 for a null record.
int ref_color_init(ref_color_record* record, void* unused, zel_attachment** source);
