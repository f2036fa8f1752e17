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

// Argument records of the older calls whose rows print them, members in the
// order they travel.

/// The diagram item: its type and id.
struct Zeldgm_item {
  int32_t type;
  int32_t id;
};
/// "\t%s : Zeldgm_item (struct)\n" under the title, then its fields.
void print_dgm_item(const void* record, const char* title);

struct zeldgm_set_parameters_in {
  uint32_t p_diagram;
  Zeldgm_item* p_item;  // optional
  char16_t node_name[32];
  int32_t num_params;
  Zel_parameter_info* params;  // num_params of them
};
void print_dgm_node_params(const void* record, const char* field);

struct zeldb_designate_param_in {
  uint32_t p_model;
  char16_t param_name[32];
  int32_t designate_type;
};
void print_param_designation(const void* record, const char* field);

struct zeldb_feats_merged_at_surf_in {
  uint32_t p_part;
  int32_t surf_id;
};
void print_part_surface(const void* record, const char* field);

struct zelcbl_get_cable_geom_in {
  uint32_t cable_harness;
  char16_t* cable_name;
};
void print_cable(const void* record, const char* field);

struct zelmenu_mode_on_button_in {
  char* item_name;
  int32_t zelvo_mode;
  uint32_t pre_func_id;
  uint32_t post_func_id;
};
void print_menu_item_mode(const void* record, const char* field);

struct zeldim_get_dimension_in {
  uint32_t p_object;
  int32_t dim_id;
  int32_t dim_type;
};
void print_dim_ref(const void* record, const char* field);

struct zelgr_set_color_map_in {
  int32_t id;
  double red;
  double green;
  double blue;
};
void print_color_entry(const void* record, const char* field);

struct zel_open_object_window_in {
  char16_t* name;
  char16_t* type;
};
void print_name_type(const void* record, const char* field);
