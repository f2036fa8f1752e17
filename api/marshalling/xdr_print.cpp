// Field printers of the marshalling trace. They are for people reading the
// trace; nothing parses their lines.
#include <cstdint>
#include <cstring>

#include "coreservices/dbg.h"
#include "intl/utf8.h"
#include "rtlcore/memmgr.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_print.h"

namespace {

// The wide-text line, with the text as UTF-8.
void print_wide(const char* field, const char16_t* text) {
  char* utf8 = nullptr;
  if (text != nullptr && btk_wide_to_utf8_alloc(&utf8, nullptr, text, -1) != 0) utf8 = nullptr;
  stdio_redirect_printf("\t%s (wchar_t*) : [%s]\n", field, utf8 != nullptr ? utf8 : "");
  freemem(utf8);
}

template <typename T>
T read_as(const void* record) {
  T value;
  std::memcpy(&value, record, sizeof value);
  return value;
}

}  // namespace

void print_field_error(const char* text) { stdio_redirect_printf("ERROR : [%s]\n", text); }

void print_field_charptr(const void* record, const char* field) {
  const char* text = read_as<const char*>(record);
  stdio_redirect_printf("\t %s (char*) : [%s]\n", field, text != nullptr ? text : "");
}

void print_field_wcharptr(const void* record, const char* field) {
  print_wide(field, read_as<const char16_t*>(record));
}

void print_field_wchars(const void* record, const char* field) {
  print_wide(field, static_cast<const char16_t*>(record));
}

void print_field_int(const void* record, const char* field) {
  stdio_redirect_printf("\t%s (int) : [%d]\n", field, read_as<int32_t>(record));
}

void print_field_double(const void* record, const char* field) {
  stdio_redirect_printf("\t%s (double) : [%lf]\n", field, read_as<double>(record));
}

void print_field_objid(const void* record, const char* field) {
  stdio_redirect_printf("\t%s (Obj_id) : [%ld]\n", field,
                        static_cast<long>(read_as<uint32_t>(record)));
}

void print_field_uint(uint32_t value, const char* field) {
  stdio_redirect_printf("\t%s (u_int) : [%u]\n", field, value);
}

void print_field_array(const void* array, int count, const char* element_name,
                       zel_element_print element, int element_size) {
  if (array == nullptr) {
    stdio_redirect_printf("\tpointer to (%s) is NULL, with (%d)\n", element_name, count);
    return;
  }
  stdio_redirect_printf("\tArray of (%s) with (%d) size\n", element_name, count);
  const auto* bytes = static_cast<const unsigned char*>(array);
  for (int i = 0; i < count; ++i) {
    stdio_redirect_printf("Index (%d) of %s\n", i, element_name);
    element(bytes + static_cast<int64_t>(i) * element_size, "");
  }
}

void print_param_info(const void* record, const char* /*field*/) {
  const auto* info = static_cast<const Zel_parameter_info*>(record);
  print_field_wchars(info->name, "name");
  print_field_int(&info->param_type, "param_type");
  print_field_int(&info->value_type, "value_type");
  switch (info->value_type) {
    case 1: print_field_int(&info->value.int_value, "value"); break;
    case 2: print_field_double(&info->value.double_value, "value"); break;
    case 3: print_field_wchars(info->value.text, "value"); break;
    default: print_field_error("error in data->value_type"); break;
  }
}

void print_int_range(const void* record, const char* /*field*/) {
  const auto* range = read_as<const int32_t*>(record);
  if (range == nullptr) return;
  print_field_int(&range[0], "lower_limit");
  print_field_int(&range[1], "upper_limit");
}

void print_double_range(const void* record, const char* /*field*/) {
  const auto* range = read_as<const double*>(record);
  if (range == nullptr) return;
  print_field_double(&range[0], "lower_limit");
  print_field_double(&range[1], "upper_limit");
}

void print_object_info(const void* record, const char* title) {
  const auto* info = static_cast<const Zel_object_info*>(record);
  stdio_redirect_printf("%s : Zel_object_info (struct)\n", title);
  print_field_wchars(info->name, "\tname");
  print_field_wchars(info->type, "\ttype");
  print_field_wchars(info->path, "\tpath");
  print_field_wchars(info->device, "\tdevice");
  print_field_wchars(info->host, "\thost");
  print_field_int(&info->version, "\tversion");
  if (get_cur_frnpgm_version() > 140000) print_field_int(&info->subclass, "\tsubclass");
  stdio_redirect_printf("end of struct Zel_object_info\n");
}

void print_dgm_item(const void* record, const char* title) {
  const auto* item = static_cast<const Zeldgm_item*>(record);
  stdio_redirect_printf("\t%s : Zeldgm_item (struct)\n", title);
  print_field_int(&item->type, "\ttype(enum)");
  print_field_int(&item->id, "\tid");
  stdio_redirect_printf("\tend of struct Zeldgm_item\n");
}

void print_dgm_node_params(const void* record, const char* /*field*/) {
  const auto* args = static_cast<const zeldgm_set_parameters_in*>(record);
  print_field_objid(&args->p_diagram, "p_diagram");
  // The item is optional: an absent one has no block.
  if (args->p_item != nullptr) print_dgm_item(args->p_item, "p_item");
  print_field_wchars(args->node_name, "node_name");
  print_field_int(&args->num_params, "num_params");
  print_field_array(args->params, args->num_params, "Zel_parameter_info", print_param_info,
                    sizeof(Zel_parameter_info));
}

void print_param_designation(const void* record, const char* /*field*/) {
  const auto* args = static_cast<const zeldb_designate_param_in*>(record);
  print_field_objid(&args->p_model, "p_model");
  print_field_wchars(args->param_name, "param_name");
  print_field_int(&args->designate_type, "designate_type(enum)");
}

void print_part_surface(const void* record, const char* /*field*/) {
  const auto* args = static_cast<const zeldb_feats_merged_at_surf_in*>(record);
  print_field_objid(&args->p_part, "p_part");
  print_field_int(&args->surf_id, "surf_id");
}

void print_cable(const void* record, const char* /*field*/) {
  const auto* args = static_cast<const zelcbl_get_cable_geom_in*>(record);
  print_field_objid(&args->cable_harness, "cable harness");
  print_field_wcharptr(&args->cable_name, "cable_name");
}

void print_menu_item_mode(const void* record, const char* /*field*/) {
  const auto* args = static_cast<const zelmenu_mode_on_button_in*>(record);
  print_field_charptr(&args->item_name, "item name");
  print_field_int(&args->zelvo_mode, "zelvo mode(enum)(enum)");
  print_field_uint(args->pre_func_id, "pre func id");
  print_field_uint(args->post_func_id, "post func id");
}

void print_dim_ref(const void* record, const char* /*field*/) {
  const auto* args = static_cast<const zeldim_get_dimension_in*>(record);
  print_field_objid(&args->p_object, "p_object");
  print_field_int(&args->dim_id, "dim_id");
  print_field_int(&args->dim_type, "dim_type");
}

void print_color_entry(const void* record, const char* /*field*/) {
  const auto* args = static_cast<const zelgr_set_color_map_in*>(record);
  print_field_int(&args->id, "id");
  print_field_double(&args->red, "Red");
  print_field_double(&args->green, "Green");
  print_field_double(&args->blue, "Blue");
}

void print_name_type(const void* record, const char* /*field*/) {
  const auto* args = static_cast<const zel_open_object_window_in*>(record);
  print_field_wcharptr(&args->name, "Name");
  print_field_wcharptr(&args->type, "Type");
}
