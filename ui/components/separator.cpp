// The Separator: its size from its length in characters and its part's
// thickness, its drawing and its refused late changes.
#include <algorithm>

#include "comp_common.h"
#include "separator_internal.h"
#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "uicomponents/separator.h"
#include "uicomponents/superclass.h"
#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uiresources/genclass_methods.h"

using comp::get;
using comp::path;
using comp::put;

namespace {

using comp::kNoKey;
using comp::kZeroSize;

int (*g_separator_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

// clang-format off
const ui_attr_default kSeparatorDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 1}, {UI_attach_right_Attr, 1}, {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_horz_offset_Attr, 0}, {UI_vert_offset_Attr, 0},
    {UI_cursor_Attr, 0}, {UI_font_class_Attr, 0}, {UI_font_Attr, kNoKey}, {UI_font_name_Attr, 0},
    {UI_font_style_Attr, 0}, {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kZeroSize)},
    {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 255}, {UI_orientation_Attr, 0},
    {UI_length_Attr, 0}, {UI_use_offsets_Attr, 0}, {UI_ATTR_LIST_END, 0},
};
const int kSeparatorApplAttrs[] = {
    UI_cursor_Attr, UI_visible_Attr, UI_comp_style_Attr, UI_style_aware_Attr, UI_font_class_Attr,
    UI_font_name_Attr, UI_font_style_Attr, UI_font_size_Attr, UI_foreground_color_Attr,
    UI_background_color_Attr, UI_valid_drop_site_Attr, UI_valid_drop_types_Attr,
    UI_orientation_Attr, UI_length_Attr, UI_modal_overide_Attr, UI_user_data_Attr, UI_mapped_Attr};
// clang-format on
static_assert(std::size(kSeparatorApplAttrs) == 17);
const int kSeparatorOperations[] = {UI_set_font_Op};
const int kSeparatorTrailActions[] = {UI_DragEnter_Action, UI_DragOver_Action, UI_DragLeave_Action,
                                      UI_Drop_Action};

bool in_menu(DBHandle c) { return _ui_krn_in_menu(c, nullptr) == 1; }
using comp::managed;
DBHandle font_of(DBHandle c) {
  return static_cast<DBHandle>(get(c, UI_font_Attr, static_cast<int>(DB_HANDLE_ERROR)));
}

void part_size(DBHandle c, int* size) {
  size[0] = size[1] = 0;
  if (_ui_style_get_part_size(get(c, UI_style_id_Attr), separator_style_part(c), size) != 0)
    size[0] = size[1] = 0;
}

// ---- Methods --------------------------------------------------------------------------------------

int separator_get_size(DBHandle c, int* size, const void* minimum_out) {
  part_size(c, size);
  const int length = get(c, UI_length_Attr) * _ui_font_char_width(font_of(c));
  if (get(c, UI_orientation_Attr) == 1) {
    size[1] = length;
  } else {
    size[0] = length;
    if (_ui_krn_in_popup(c) == 1) size[1] += _ui_font_height(font_of(c)) / 2;
  }
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = size[0];
    m[1] = size[1];
  }
  return 0;
}

}  // namespace

int separator_draw(DBHandle c, void* gc, const void* area) {
  const auto* r = static_cast<const int*>(area);
  const int color = get(c, UI_background_color_Attr);
  if (color != 255) {
    _ui_gr_set_foreground(static_cast<ui_gc_t*>(gc), color);
    _ui_gr_fill_rectangle(static_cast<ui_gc_t*>(gc), 0, r[0], r[1], r[2], r[3]);
  }
  int part[2] = {};
  part_size(c, part);
  int band[4] = {r[0], r[1], r[2], r[3]};
  if (get(c, UI_orientation_Attr) == 1) {
    band[0] = r[0] + (r[2] - part[0]) / 2;
    band[2] = part[0];
  } else {
    band[1] = r[1] + (r[3] - part[1]) / 2;
    band[3] = part[1];
  }
  return _ui_style_draw_part(gc, get(c, UI_style_id_Attr), separator_style_part(c), 0, band,
                             nullptr, nullptr);
}

namespace {

int separator_key_created(DBHandle c, DBHandle /*source*/) {
  if (in_menu(c)) {
    if (get(c, UI_foreground_color_Attr) == 21) put(c, UI_foreground_color_Attr, 25);
    if (get(c, UI_background_color_Attr) == 20) put(c, UI_background_color_Attr, 24);
    if (get(c, UI_font_class_Attr) == 0) put(c, UI_font_class_Attr, 1);
    put(c, UI_orientation_Attr, 0);
  }
  if (get(c, UI_use_offsets_Attr) == 0) {
    const int horizontal = get(c, UI_orientation_Attr) == 0 ? 1 : 0;
    put(c, UI_attach_left_Attr, horizontal);
    put(c, UI_attach_right_Attr, horizontal);
    put(c, UI_attach_top_Attr, 1 - horizontal);
    put(c, UI_attach_bottom_Attr, 1 - horizontal);
  }
  put(c, UI_can_reduce_width_Attr, 1);
  put(c, UI_can_reduce_height_Attr, 1);
  return 0;
}

int separator_validate(DBHandle c, int id, const void* /*value*/, int /*count*/) {
  if (id == UI_orientation_Attr && in_menu(c)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s of a Separator within a MenuPane: %s", _ui_krn_attr_name(c, id),
                  path(c));
    return -1;
  }
  if ((id == UI_length_Attr || id == UI_font_name_Attr || id == UI_font_style_Attr ||
       id == UI_font_size_Attr || id == UI_font_class_Attr) &&
      managed(c)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s after managing Separator: %s", _ui_krn_attr_name(c, id),
                  path(c));
    return -1;
  }
  return 0;
}

int separator_post_modify(DBHandle c, int id) {
  if (id != UI_visible_Attr && id != UI_mapped_Attr) return 0;
  const int other = id == UI_visible_Attr ? UI_mapped_Attr : UI_visible_Attr;
  if (get(c, id) != 0 && get(c, other) == 0) {
    int size[2] = {};
    separator_get_size(c, size, nullptr);
    _ui_set_component_size(c, size[0], size[1]);
  }
  return _ui_genclass_apply_visibility(c, id);
}

int separator_modified_op(DBHandle c, int id) {
  const separator_ops* ops = separator_platform();
  return ops != nullptr ? ops->modified(c, id) : 0;
}

int separator_modify(DBHandle c, int id, const void* value, int count) {
  return _ui_genclass_modify(c, id, value, count, separator_validate, nullptr,
                             separator_post_modify, separator_modified_op);
}

int separator_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  if (operation != UI_set_font_Op)
    return g_separator_super_do_operation != nullptr
               ? g_separator_super_do_operation(c, operation, args)
               : -1;
  if (managed(c)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot change the font after managing Separator: %s", path(c));
    return -1;
  }
  return comp::set_font_operation(c, args, nullptr);
}

int separator_resize(DBHandle c) {
  const separator_ops* ops = separator_platform();
  if (ops == nullptr) return 0;
  if (_ui_krn_is_realized(c) != 1 && ops->create(_ui_krn_get_parent(c), c, db_key_name(c)) != 0) return -1;
  if (_ui_krn_is_realized(c) != 1) return 0;
  return ops->set_geometry(c, get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr),
                           get(c, UI_height_Attr));
}

int separator_unrealize(DBHandle c) {
  if (const separator_ops* ops = separator_platform(); ops != nullptr && _ui_krn_is_realized(c) == 1) ops->destroy(c);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

int separator_destroy(DBHandle c) {
  if (const separator_ops* ops = separator_platform(); ops != nullptr && _ui_krn_is_realized(c) == 1) ops->destroy(c);
  const char* cursor = comp::text(c, UI_cursor_Attr);
  if (cursor != nullptr && *cursor != 0) uigc_image_unload(c, cursor);
  return _ui_genclass_destroy(c);
}

int separator_setup(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  uigc_comp_load_style(c);
  uigc_comp_reset_font(c);
  return 0;
}

int separator_create(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  const char* cursor = comp::text(c, UI_cursor_Attr);
  if (cursor != nullptr && *cursor != 0) uigc_image_load(c, cursor, 1);
  return 0;
}

}  // namespace

int separator_style_part(DBHandle c) {
  const int parent = _ui_krn_get_class_id(_ui_krn_get_parent(c));
  const char* name = nullptr;
  if (get(c, UI_orientation_Attr) == 1) {
    name = parent == UI_ToolBar_Class ? "ToolBarVertSeparator" : "SeparatorVert";
  } else {
    name = parent == UI_MenuPane_Class  ? "MenuSeparator"
           : parent == UI_ToolBar_Class ? "ToolBarHorzSeparator"
                                        : "SeparatorHorz";
  }
  return _ui_style_part_by_name(name);
}

int _ui_separator_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  static const char* const fn = "_ui_separator_get_methods";
  if (comp::add_class_records(class_key, fn, kSeparatorDefaults, kSeparatorApplAttrs,
                              static_cast<int>(std::size(kSeparatorApplAttrs))) != 0) {
    return -1;
  }
  _ui_krn_add_action_attrs(class_key, kSeparatorOperations, 1);
  if (_ui_krn_add_trail_actions(class_key, kSeparatorTrailActions,
                                static_cast<int>(std::size(kSeparatorTrailActions))) != 0)
    return -1;
  g_separator_super_do_operation = m->do_operation;
  a->init_component = separator_key_created;
  b->init_instance = separator_setup;
  b->create_instance = separator_create;
  m->modify = separator_modify;
  m->do_operation = separator_do_operation;
  m->destroy = separator_destroy;
  m->resize = separator_resize;
  m->get_size = separator_get_size;
  m->unrealize = separator_unrealize;
  m->draw_foreground = separator_draw;
  return 0;
}
