// Field printers of the marshalling trace: one line (or a few) per field,
// to the program's redirectable standard output. Wide text prints as UTF-8.
#pragma once

#include <cstdint>

/// "ERROR : [%s]\n".
void print_field_error(const char* text);
/// The record holds a char* (a char16_t*): "\t %s (char*) : [%s]\n",
/// "\t%s (wchar_t*) : [%ws]\n".
void print_field_charptr(const void* record, const char* field);
void print_field_wcharptr(const void* record, const char* field);
/// The record is the wide text itself.
void print_field_wchars(const void* record, const char* field);
/// An int32, a double, a 32-bit handle.
void print_field_int(const void* record, const char* field);
void print_field_double(const void* record, const char* field);
void print_field_objid(const void* record, const char* field);
void print_field_uint(uint32_t value, const char* field);

using zel_element_print = void (*)(const void* element, const char* field);
/// "\tArray of (%s) with (%d) size\n" and each element after
/// "Index (%d) of %s\n"; a null array prints only its null line.
void print_field_array(const void* array, int count, const char* element_name,
                       zel_element_print element, int element_size);

/// A parameter of the older records: value by value_type (1 and 5 int,
/// 2 double, 3 text, 6 a nested list).
struct Zel_parameter_info {
  char16_t name[32];
  int32_t param_type;
  int32_t value_type;
  union {
    int32_t int_value;
    double double_value;
    char16_t text[80];
    struct {
      int32_t count;
      Zel_parameter_info* items;
    } list;
  } value;
};
void print_param_info(const void* record, const char* field);

/// Two ints (doubles) at the pointer the record holds.
void print_int_range(const void* record, const char* field);
void print_double_range(const void* record, const char* field);

/// The object information record of the data-base notifications.
struct Zel_object_info {
  char16_t name[80];
  char16_t type[10];
  char16_t path[260];
  char16_t device[20];
  char16_t host[80];
  int32_t version;
  int32_t subclass;  // travels and prints from release 140001
};
/// The record under a title line; the subclass only above release 140000.
void print_object_info(const void* record, const char* title);
