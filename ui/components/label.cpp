// The Label: a caption (text, image or both) laid out and drawn by the
// caption services, optionally one of several named entries of which one
// is selected; its mnemonic moves to the field it labels.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "comp_common.h"
#include "label_internal.h"
#include "uicomponents/label.h"
#include "uicomponents/layout.h"
#include "uicomponents/superclass.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/devices.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uiplatform/textutil.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/key_table.h"

using comp::get;
using comp::has;
using comp::path;
using comp::put;

namespace {

// The font class label_key_created stores on a Label that sits in a menu.
constexpr int kMenuFont = 1;
using comp::kNoKey;
using comp::kZeroSize;

// The superclass's handler, read from the method table during class set-up and shared by every
// Label. It stays null until _ui_label_get_methods has run, so label_unhandled tests it before the
// call.
int (*g_label_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
// Held as the generic ui_method type; label_paint casts it back to the six-argument form it calls.
// While it is null, label_paint asks the kernel to draw the parent's background instead.
ui_method g_label_super_draw_background = nullptr;

// clang-format off
const ui_attr_default kLabelDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_help_text_Attr, 0}, {UI_sensitive_Attr, 1}, {UI_cursor_Attr, 0}, {UI_font_class_Attr, 0},
    {UI_font_Attr, kNoKey}, {UI_font_name_Attr, 0}, {UI_font_style_Attr, 0},
    {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kZeroSize)}, {UI_foreground_color_Attr, 21},
    {UI_background_color_Attr, 255}, {UI_label_Attr, 0}, {UI_rich_text_Attr, 0},
    {UI_bitmap_Attr, 0}, {UI_image_fg_Attr, -1}, {UI_image_bg_Attr, -1}, {UI_names_Attr, 0},
    {UI_labels_Attr, 0}, {UI_item_image_Attr, 0}, {UI_item_image_fg_Attr, 0},
    {UI_item_image_bg_Attr, 0}, {UI_selected_names_Attr, 0}, {UI_symbol_names_Attr, 0},
    {UI_symbol_images_Attr, 0}, {UI_token_start_Attr, 60}, {UI_token_end_Attr, 62},
    {UI_button_alignment_Attr, 0}, {UI_alignment_Attr, 2}, {UI_wrap_Attr, 0},
    {UI_truncate_label_Attr, 1}, {UI_columns_Attr, 0}, {UI_max_columns_Attr, 0}, {UI_focus_Attr, 0},
    {UI_highlight_Attr, 0}, {UI_resizeable_Attr, 0}, {UI_decorated_Attr, 0},
    {UI_use_standard_height_Attr, 1}, {UI_always_available_Attr, 1}, {UI_no_op_command_Attr, 0},
    {UI_no_op_command_id_Attr, 0}, {UI_ATTR_LIST_END, 0},
};

// The attributes handed to add_class_records beside the defaults. The assertion below pins the
// length, so adding or removing an entry means changing the 48 there as well.
const int kLabelApplAttrs[] = {
    UI_width_group_Attr, UI_height_group_Attr, UI_help_text_Attr, UI_visible_Attr,
    UI_sensitive_Attr, UI_cursor_Attr, UI_comp_style_Attr, UI_style_aware_Attr, UI_font_class_Attr,
    UI_font_name_Attr, UI_font_style_Attr, UI_font_size_Attr, UI_foreground_color_Attr,
    UI_background_color_Attr, UI_user_data_Attr, UI_valid_drop_site_Attr, UI_valid_drop_types_Attr,
    UI_label_Attr, UI_rich_text_Attr, UI_bitmap_Attr, UI_image_fg_Attr, UI_image_bg_Attr,
    UI_names_Attr, UI_labels_Attr, UI_item_image_Attr, UI_item_image_fg_Attr, UI_item_image_bg_Attr,
    UI_selected_names_Attr, UI_selected_items_Attr, UI_selected_name_Attr, UI_selected_item_Attr,
    UI_symbol_names_Attr, UI_symbol_images_Attr, UI_token_start_Attr, UI_token_end_Attr,
    UI_alignment_Attr, UI_wrap_Attr, UI_truncate_label_Attr, UI_columns_Attr, UI_max_columns_Attr,
    UI_focus_Attr, UI_button_alignment_Attr, UI_resizeable_Attr, UI_decorated_Attr, UI_mapped_Attr,
    UI_use_standard_height_Attr, UI_always_available_Attr, UI_no_op_command_id_Attr};
// clang-format on
static_assert(std::size(kLabelApplAttrs) == 48);
// Registered as trail actions at class set-up; if that registration fails, the whole set-up
// returns -1.
const int kLabelTrailActions[] = {UI_DragEnter_Action, UI_DragOver_Action, UI_DragLeave_Action,
                                  UI_Drop_Action};

// Array attributes as pointer and count.
template <typename T>
int array_of(DBHandle c, int id, T** out) {
  // An attribute the component lacks yields a null pointer and a count of 0, so callers can loop
  // on the count without testing the pointer.
  void* p = nullptr;
  const int n = has(c, id) ? _ui_attr_retrieve(c, id, &p) : 0;
  *out = static_cast<T*>(p);
  // A failed retrieval comes back negative; turning it into 0 makes it look like an empty array to
  // the callers.
  return n < 0 ? 0 : n;
}

bool in_menu(DBHandle c, DBHandle* menu) { return _ui_krn_in_menu(c, menu) == 1; }

int part_named(const char* name) { return _ui_style_part_by_name(name); }

}  // namespace

// ---- Caption ---------------------------------------------------------------------------------

int label_caption_setup(DBHandle label, ui_caption_t* cap) {
  // Everything that measures or draws a Label starts here, so size and painting rest on the same
  // part, margins, wrap width and flags. The shared fill comes first and the Label's own choices
  // then override it; the return value is the flag word that must accompany this caption to the
  // layout or draw call.
  comp::fill_caption(label, cap);
  if (cap->alignment_code == 0) {
    // Only a caption without an alignment code of its own falls back on Alignment: 1 gives 661, 2
    // (the class default) gives 551 and any other value 441.
    const int a = get(label, UI_alignment_Attr);
    cap->alignment_code = a == 1 ? 661 : a == 2 ? 551 : 441;
  }
  DBHandle menu = DB_HANDLE_ERROR;
  const bool menu_item = in_menu(label, &menu);
  int flags = 4097;
  if (menu_item) {
    int* pos = nullptr;
    const int n = array_of(menu, UI_menu_pos_Attr, &pos);
    // At most three menu positions are copied; a fourth serves as the wrap width, and only while
    // Wrap is set. With positions {4, 20, 90, 150} and Wrap on, menu_pos becomes 4, 20, 90 and
    // wrap_width 150.
    for (int i = 0; i < std::min(n, 3); ++i) cap->menu_pos[i] = pos[i];
    if (n > 3 && get(label, UI_wrap_Attr) != 0) cap->wrap_width = pos[3];
    flags = 4105;
  }
  // A menu takes precedence over Decorated, so a decorated Label in a menu still uses the menu
  // part.
  const char* part = menu_item                            ? "MenuButton"
                     : get(label, UI_decorated_Attr) != 0 ? "Status"
                                                          : "ToolButton";
  cap->part = part_named(part);
  // A ToolButton caption keeps the margins it already has; the other two parts take theirs from
  // the style.
  if (std::strcmp(part, "ToolButton") != 0) _ui_style_get_margins(cap->style, cap->part, cap->margins);
  cap->state = get(label, UI_sensitive_Attr, 1) != 0 ? 0 : 4;
  // Outside a menu MaxColumns sets the wrap width, in character widths of the font: 20 columns of
  // a 7-pixel font wrap at 140. Menu items skip this because it would overwrite the width taken
  // from the menu's positions.
  if (!menu_item) {
    const int max_columns = get(label, UI_max_columns_Attr);
    if (max_columns > 0) {
      DBHandle font = cap->font;
      if (has(label, UI_comp_style_Attr) && comp::text(label, UI_comp_style_Attr) != nullptr &&
          *comp::text(label, UI_comp_style_Attr) != 0) {
        // With a non-empty component style, the style may supply another font for the part, and
        // the columns are then counted in that font's character width.
        font = _ui_style_get_metric(cap->style, cap->part, font);
      }
      cap->wrap_width = max_columns * _ui_font_char_width(font);
    } else {
      // Zero or a negative MaxColumns is passed on unchanged rather than multiplied.
      cap->wrap_width = max_columns;
    }
  }
  if (get(label, UI_truncate_label_Attr, 1) == 0) flags |= 0x20;
  const int rich = get(label, UI_rich_text_Attr);
  if (rich == 2) flags |= 2048;
  if (rich == 1) flags |= 512;
  // Set only when both low bits of the display flags are clear; either one alone suppresses it.
  if ((get(label, UI_display_flags_Attr) & 3) == 0) flags |= 256;
  return flags;
}

namespace {

void lay_out(ui_caption_t* cap, int flags, int* w, int* h) {
  // A caption with neither text nor image is laid out without a style part. This changes the
  // caption itself, so one that went through here must not be reused for another entry.
  if ((cap->label == nullptr || cap->label[0] == 0) && (cap->image == nullptr || cap->image[0] == 0)) cap->part = -1;
  _ui_caption_layout(cap, flags);
  *w = cap->width;
  *h = cap->height;
}

}  // namespace

// The size is the maximum over the current caption and all named entries, so that selecting
// another entry does not need a larger Label. Width and height are maximised separately and may
// come from different entries.
int label_get_size(DBHandle label, int* size, const void* minimum_out) {
  ui_caption_t cap{};
  const int flags = label_caption_setup(label, &cap);
  int w = 0, h = 0;
  lay_out(&cap, flags, &w, &h);
  const int columns = get(label, UI_columns_Attr);
  // Columns is a lower bound only: 10 columns of a 7-pixel font widen a 52-pixel caption to 70 but
  // leave a 90-pixel one alone.
  if (columns > 0) w = std::max(w, columns * _ui_font_char_width(cap.font));
  char** names = nullptr;
  const int n = array_of(label, UI_names_Attr, &names);
  if (n > 0) {
    char16_t** texts = nullptr;
    char** images = nullptr;
    const int nt = array_of(label, UI_labels_Attr, &texts),
              ni = array_of(label, UI_item_image_Attr, &images);
    for (int i = 0; i < n; ++i) {
      // Each entry gets a fresh caption, since lay_out may clear the part and the layout writes
      // its results into the structure. An entry past the end of the text or image array is
      // measured without that piece.
      ui_caption_t entry{};
      const int f = label_caption_setup(label, &entry);
      entry.label = i < nt ? texts[i] : nullptr;
      entry.image = i < ni ? images[i] : nullptr;
      int ew = 0, eh = 0;
      lay_out(&entry, f, &ew, &eh);
      w = std::max(w, ew);
      h = std::max(h, eh);
    }
  }
  // In a menu the Label is never smaller than the check mark's width and height; the bar metric is
  // fetched but plays no part in the size.
  if (in_menu(label, nullptr)) {
    int bar = 0, check_w = 0, check_h = 0;
    _ui_get_menu_metrics(&bar, &check_w, &check_h);
    w = std::max(w, check_w);
    h = std::max(h, check_h);
  }
  size[0] = w;
  size[1] = h;
  // The minimum is written through this pointer in spite of its const type, so a caller must hand
  // in writable room for two ints, or null. It always equals the size.
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = w;
    m[1] = h;
  }
  return 0;
}

int label_refit(DBHandle label) {
  // Without Resizeable the Label keeps its size whatever its caption becomes.
  if (get(label, UI_resizeable_Attr) == 0) return 0;
  int size[2] = {}, minimum[2] = {};
  label_get_size(label, size, minimum);
  // An unchanged size stops here, so the parent is not told about a change that did not happen.
  if (size[0] == get(label, UI_width_Attr) && size[1] == get(label, UI_height_Attr)) return 0;
  _ui_set_component_size(label, size[0], size[1]);
  // The initial and minimum sizes follow the new size before the parent hears of the change, so
  // that anything it reads from the Label then is already up to date.
  put(label, UI_init_width_Attr, size[0]);
  put(label, UI_init_height_Attr, size[1]);
  put(label, UI_min_width_Attr, size[0]);
  put(label, UI_min_height_Attr, size[1]);
  return _ui_krn_child_changed(label);
}

int label_paint(DBHandle label, const int* rect, void* gc, int background) {
  ui_caption_t cap{};
  const int flags = label_caption_setup(label, &cap);
  std::copy(rect, rect + 4, cap.rect);
  // The background is skipped when the caption's style part is defined for this state and its part
  // flag is set; in all other cases a non-zero background argument gets it drawn before the
  // caption.
  if (background != 0 && !(cap.part != -1 && _ui_style_defines_part(cap.style, cap.part, cap.state) != 0 &&
                           _ui_style_part_flag(cap.style, cap.part, cap.state) != 0)) {
    // Asked of the Label itself: its own BackgroundColor, or what its
    // parent shows behind it when it has none (255).
    const int origin[2] = {rect[0], rect[1]};
    if (g_label_super_draw_background != nullptr) {
      // The call must match this exact signature, because the stored type says nothing about the
      // arguments. The Label is passed as both components, and the origin is the corner of the
      // rectangle being painted.
      reinterpret_cast<int (*)(DBHandle, DBHandle, const int*, void*, const int*, void*)>(
          reinterpret_cast<void (*)()>(g_label_super_draw_background))(label, label, rect, nullptr, origin, gc);
    } else {
      _ui_krn_parent_draw_background(label, rect, nullptr, origin, gc);
    }
  }
  return _ui_caption_draw(gc, &cap, flags);
}

// ---- Mnemonics -------------------------------------------------------------------------------

void label_update_mnemonic(DBHandle c, int add) {
  // Bit 0 of the alignment tells whether the text is shown; an image-only Label has no mnemonic to
  // add or remove. The character is worked out from the stored Label text on each call, so a
  // removal must run while the old text and alignment are still in place.
  if ((_ui_genclass_label_alignment(c) & 1) == 0) return;
  const char16_t* text = comp::wtext(c, UI_label_Attr);
  char16_t ch = 0;
  if (text == nullptr || _ui_mnemonic_index(text, &ch) < 0 || ch == 0) return;
  if (add != 0) {
    _ui_krn_set_mnemonic(c, ch);
  } else {
    _ui_krn_remove_mnemonic(c, ch);
  }
}

namespace {

int label_mnemonic(DBHandle label, int key) {
  // Focus names the component that receives the key, looked up in the Label's own device. An empty
  // name, an unknown component or one without a mnemonic method all give 0; otherwise the target's
  // answer is returned.
  const char* name = comp::text(label, UI_focus_Attr);
  if (name == nullptr || *name == 0) return 0;
  const DBHandle target = _ui_krn_find_in_device(_ui_krn_get_device(label), name);
  if (target == DB_HANDLE_ERROR) return 0;
  const ui_instance_methods* m = _ui_krn_get_methods(target);
  return m != nullptr && m->mnemonic != nullptr ? m->mnemonic(target, key) : 0;
}

int label_modified_op(DBHandle label, int id) {
  // Without a platform row or its modified entry the change counts as done and 0 is returned.
  const label_ops* ops = label_platform();
  return ops != nullptr && ops->modified != nullptr ? ops->modified(label, id) : 0;
}

// A frame change of the watched image repaints the Label.
int label_frame_changed(void* data, void* /*unused*/) {
  // The handle travels inside the pointer-sized callback data, so it is checked before use: the
  // Label may be gone by the time the callback runs.
  const auto label = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  if (db_key_is_valid(label) != 0) label_modified_op(label, UI_image_fg_Attr);
  return 1;
}

void label_follow_image(DBHandle label) { comp::follow_image(label, label_frame_changed); }

// ---- Entries ---------------------------------------------------------------------------------

const int kEntryArrays[] = {UI_labels_Attr, UI_item_image_Attr, UI_item_image_fg_Attr,
                            UI_item_image_bg_Attr};

// Runs when the component's record is initialised: it checks the per-entry arrays against Names,
// selects the first entry and copies its text and image into Label and Bitmap, then applies the
// menu look. A mismatch returns -1 before anything is changed.
int label_key_created(DBHandle label, DBHandle /*source*/) {
  char** names = nullptr;
  const int n = array_of(label, UI_names_Attr, &names);
  for (int id : kEntryArrays) {
    void* p = nullptr;
    const int count = has(label, id) ? _ui_attr_retrieve(label, id, &p) : 0;
    // An array may be left out altogether, but one that is given needs an element for each name:
    // with three names, two labels fail while none pass.
    if (count > 0 && count != n) {
      _ui_msg_error(UI_MSG_USER, "Number of: %s does not match number of Names for Label: %s",
                    _ui_krn_attr_name(label, id), db_key_name(label));
      return -1;
    }
  }
  if (n > 0) {
    _ui_attr_modify(label, UI_selected_names_Attr, names, 1);
    char16_t** texts = nullptr;
    char** images = nullptr;
    if (array_of(label, UI_labels_Attr, &texts) > 0 && texts[0] != nullptr)
      put(label, UI_label_Attr, reinterpret_cast<intptr_t>(texts[0]));
    if (array_of(label, UI_item_image_Attr, &images) > 0) {
      if (images[0] != nullptr) put(label, UI_bitmap_Attr, reinterpret_cast<intptr_t>(images[0]));
      for (int id : {UI_item_image_fg_Attr, UI_item_image_bg_Attr}) {
        int* colors = nullptr;
        if (array_of(label, id, &colors) == 0) {
          // Missing image colours are filled with -1 for each name, so these arrays match Names in
          // length; -1 is also what apply_selection uses for an entry without a colour.
          std::vector<int> none(static_cast<size_t>(n), -1);
          _ui_attr_modify(label, id, none.data(), n);
        }
      }
    }
  }
  if (in_menu(label, nullptr)) {
    put(label, UI_font_class_Attr, kMenuFont);
    // Only the particular values 21 and 20 are replaced by the menu's 25 and 24; other colours
    // stay. The class default background is 255, so it is left as it is.
    if (get(label, UI_foreground_color_Attr) == 21) put(label, UI_foreground_color_Attr, 25);
    if (get(label, UI_background_color_Attr) == 20) put(label, UI_background_color_Attr, 24);
  }
  return 0;
}

using label_check_step = int (*)(DBHandle label, int id, const void* value, int count);

int label_check_label(DBHandle label, int /*id*/, const void* /*value*/, int /*count*/) {
  // This check refuses nothing; it removes the old mnemonic while the old text and alignment can
  // still be read. label_post_modify registers the new one after the change.
  label_update_mnemonic(label, 0);
  return 0;
}

int label_check_decorated(DBHandle label, int id, const void* /*value*/, int /*count*/) {
  // The decoration selects the style part and its margins, and it can be changed only until the
  // Label is managed.
  if (_ui_krn_is_managed(label) == 1) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s after managing : %s",
                  _ui_krn_attr_name(label, id), path(label));
    return -1;
  }
  return 0;
}

int label_check_names(DBHandle label, int id, const void* value, int count) {
  const auto* names = static_cast<char* const*>(value);
  int result = 0;
  // The loop goes on after a null name, so each bad position is reported before the -1 is
  // returned.
  for (int i = 0; i < count; ++i) {
    if (names == nullptr || names[i] == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s #%d is NULL modifying Label: %s",
                    _ui_krn_attr_name(label, id), i, path(label));
      result = -1;
    }
  }
  return result;
}

int label_check_item_count(DBHandle label, int id, const void* /*value*/, int count) {
  char** names = nullptr;
  // The count is compared with the Names stored now, so to change the number of entries, Names has
  // to be set before the arrays that go with it.
  if (count != array_of(label, UI_names_Attr, &names)) {
    _ui_msg_error(
        UI_MSG_APPLICATION, "Number of: %s, does not match number of: %s, modifying Label: %s",
        _ui_krn_attr_name(label, id), _ui_krn_attr_name(label, UI_names_Attr), path(label));
    return -1;
  }
  return 0;
}

int label_check_selected_names(DBHandle label, int /*id*/, const void* value, int count) {
  // The selection is an array attribute, but a Label accepts exactly one non-empty name, and it
  // must be among the current Names.
  if (count != 1) {
    _ui_msg_error(UI_MSG_APPLICATION,
                  "Attempt to select %d labels(s) in Label: %s (single select only)", count,
                  path(label));
    return -1;
  }
  const char* name = static_cast<char* const*>(value)[0];
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "No name found, modifying selection for Label: %s",
                  path(label));
    return -1;
  }
  char** names = nullptr;
  const int n = array_of(label, UI_names_Attr, &names);
  if (n == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to select %s in empty Label: %s", name, path(label));
    return -1;
  }
  if (names == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - NULL names retrieved from Label: %s", "label_validate",
                  path(label));
    return -1;
  }
  for (int i = 0; i < n; ++i) {
    if (names[i] != nullptr && std::strcmp(names[i], name) == 0) return 0;
  }
  _ui_msg_error(UI_MSG_APPLICATION, "Attempt to select non-existent entry: %s, in Label: %s", name,
                path(label));
  return -1;
}

// clang-format off
#define UI_LABEL_CHECKS(X) \
  X(UI_label_Attr, label_check_label) \
  X(UI_button_alignment_Attr, label_check_label) \
  X(UI_decorated_Attr, label_check_decorated) \
  X(UI_names_Attr, label_check_names) \
  X(UI_labels_Attr, label_check_item_count) \
  X(UI_item_image_Attr, label_check_item_count) \
  X(UI_item_image_fg_Attr, label_check_item_count) \
  X(UI_item_image_bg_Attr, label_check_item_count) \
  X(UI_selected_names_Attr, label_check_selected_names)
// clang-format on
UI_ATTR_STEPS_DEFINE(kLabelChecks, label_check_step, UI_LABEL_CHECKS);

int label_validate(DBHandle label, int id, const void* value, int count) {
  // Attributes without a row in the table are accepted unchecked.
  const label_check_step step = _ui_attr_step_of(kLabelChecks, id);
  return step != nullptr ? step(label, id, value, count) : 0;
}

// Makes the selected entry visible: finds its index in Names, copies its text, image and colours
// into the single-caption attributes and refits a managed Label. A Label without names is left
// alone with 0; a selection that is not among the names is reported and gives -1.
int apply_selection(DBHandle label) {
  char** selected = nullptr;
  char** names = nullptr;
  const int n = array_of(label, UI_names_Attr, &names);
  if (n == 0) return 0;  // no entries: nothing to show
  const char* want = array_of(label, UI_selected_names_Attr, &selected) > 0 ? selected[0] : nullptr;
  int index = -1;
  for (int i = 0; want != nullptr && i < n; ++i) {
    // The search does not stop at the first match, so with duplicate names the last one wins: "a"
    // in {"a", "b", "a"} gives index 2.
    if (names[i] != nullptr && std::strcmp(names[i], want) == 0) index = i;
  }
  if (index < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to find label of selection for Label: %s", "label_modify", path(label));
    return -1;
  }
  char16_t** texts = nullptr;
  char** images = nullptr;
  int* fg = nullptr;
  int* bg = nullptr;
  // Each array is tested against its own length, because just after Names has changed the others
  // may still be empty or shorter. A missing element becomes null, or -1 for a colour.
  const char16_t* text = index < array_of(label, UI_labels_Attr, &texts) ? texts[index] : nullptr;
  const char* image =
      index < array_of(label, UI_item_image_Attr, &images) ? images[index] : nullptr;
  const int image_fg = index < array_of(label, UI_item_image_fg_Attr, &fg) ? fg[index] : -1;
  const int image_bg = index < array_of(label, UI_item_image_bg_Attr, &bg) ? bg[index] : -1;
  if (text != nullptr) {
    // The old mnemonic goes before the text is replaced and the new one is added afterwards; in
    // the other order the old character could no longer be found and would stay registered.
    label_update_mnemonic(label, 0);
    const std::u16string copy = text;  // the array may move when Label changes
    put(label, UI_label_Attr, reinterpret_cast<intptr_t>(copy.c_str()));
    label_update_mnemonic(label, 1);
  }
  if (image != nullptr && *image != 0) {
    // The colours are stored first, so they are already in place when the Bitmap change below acts
    // on the image.
    put(label, UI_image_fg_Attr, image_fg);
    put(label, UI_image_bg_Attr, image_bg);
    const std::string copy = image;
    const ui_instance_methods* m = _ui_krn_get_methods(label);
    // Bitmap goes through the modify method rather than put, so that the image watch is moved and
    // the Label refitted as for any other change of Bitmap. The name is copied first, as the array
    // it came from may move.
    if (m != nullptr && m->modify != nullptr) m->modify(label, UI_bitmap_Attr, copy.c_str(), 0);
  } else if (_ui_krn_is_realized(label) == 1) {
    // Without an image there is no Bitmap change to show the entry, so a realized Label is told
    // directly that its text has changed.
    label_modified_op(label, UI_label_Attr);
  }
  if (_ui_krn_is_managed(label) == 1) label_refit(label);
  return 0;
}

int label_pre_modify(DBHandle label, int id, const void* /*value*/, int /*count*/) {
  // The watch must end while Bitmap still names the old image; label_post_modify starts one for
  // the new image if it needs watching.
  if (id == UI_bitmap_Attr && comp::watches_image(label))
    comp::unwatch_image(label, label_frame_changed);
  return 0;
}

int label_post_modify(DBHandle label, int id) {
  const bool managed = _ui_krn_is_managed(label) == 1;
  // Changes that can alter the caption's size lead to a refit, and visibility changes to the image
  // watch or the window; entry changes are all handled by apply_selection. Refits and visibility
  // apply only to a managed Label.
  switch (id) {
    case UI_bitmap_Attr:
      if (managed) label_refit(label);
      if (comp::watches_image(label)) comp::watch_image(label, label_frame_changed);
      return 0;
    case UI_sensitive_Attr: label_follow_image(label); return 0;
    case UI_label_Attr:
    // Completes the pair begun in label_check_label, then falls into the refit, because text and
    // alignment also affect the size.
    case UI_button_alignment_Attr: label_update_mnemonic(label, 1); [[fallthrough]];
    case UI_style_aware_Attr:
    case UI_token_start_Attr:
    case UI_token_end_Attr:
    case UI_symbol_images_Attr:
    case UI_font_name_Attr:
    case UI_font_style_Attr:
    case UI_font_size_Attr:
    case UI_max_columns_Attr:
    case UI_font_class_Attr:
    case UI_comp_style_Attr:
      if (managed) label_refit(label);
      return 0;
    case UI_visible_Attr:
      label_follow_image(label);
      if (managed) _ui_genclass_apply_visibility(label, id);
      return 0;
    case UI_mapped_Attr:
      if (managed) _ui_genclass_apply_visibility(label, id);
      return 0;
    case UI_names_Attr: {
      char** names = nullptr;
      // New names make the old selection meaningless, so the first name becomes the selected one
      // and is shown. When Names is emptied, the caption last shown stays.
      if (array_of(label, UI_names_Attr, &names) > 0) {
        _ui_attr_modify(label, UI_selected_names_Attr, names, 1);
        return apply_selection(label);
      }
      return 0;
    }
    case UI_labels_Attr:
    case UI_selected_names_Attr:
    case UI_item_image_bg_Attr:
    case UI_item_image_fg_Attr:
    case UI_item_image_Attr: return apply_selection(label);
    default: return 0;
  }
}

int label_modify(DBHandle label, int id, const void* value, int count) {
  // The order matters: validation can refuse the value and removes the old mnemonic, the pre step
  // drops the image watch, and the post step reads the new value.
  return _ui_genclass_modify(label, id, value, count, label_validate, label_pre_modify,
                             label_post_modify, label_modified_op);
}

// ---- Operations --------------------------------------------------------------------------------

int measure(DBHandle label, const char* image, const char16_t* text, int* out) {
  // Measures a given image or text in the Label's own style and font without touching its
  // attributes. If an image is given its size is returned, even when there is a text too.
  ui_caption_t cap{};
  const int flags = label_caption_setup(label, &cap);
  cap.alignment_code = 551;
  cap.label = text;
  cap.image = image;
  DBHandle menu = DB_HANDLE_ERROR;
  const bool menu_item = in_menu(label, &menu);
  // Outside a menu the text is measured unwrapped; a menu item keeps the wrap width its menu
  // dictates.
  if (text != nullptr && !menu_item) cap.wrap_width = 0;
  _ui_caption_layout(&cap, flags);
  if (image != nullptr) {
    out[0] = cap.image_width;
    out[1] = cap.image_height;
    return 0;
  }
  out[0] = cap.text_width;
  out[1] = cap.text_height;
  if (menu_item) {
    int margins[4] = {};
    _ui_style_get_margins(cap.style, part_named("MenuButton"), margins);
    // Only the width grows, by the first and third margin: a 40-pixel text with margins {6, 2, 8,
    // 2} gives 54.
    out[0] += margins[0] + margins[2];
  }
  return 0;
}

// A new font: a managed Label fits it, a realized one shows it.
void label_font_changed(DBHandle label) {
  if (_ui_krn_is_managed(label) == 1) label_refit(label);
  if (_ui_krn_is_realized(label) == 1) label_modified_op(label, UI_font_Attr);
}

int label_get_image_size(DBHandle label, int operation, ui_arg_cursor* args) {
  // Serves both the image and the string size operation; the shared helper gets the operation
  // number and calls back into measure.
  return comp::size_operation(label, operation, args, measure);
}

int label_set_font(DBHandle label, int /*operation*/, ui_arg_cursor* args) {
  return comp::set_font_operation(label, args, label_font_changed);
}

int label_unhandled(DBHandle label, int operation, ui_arg_cursor* args) {
  return g_label_super_do_operation != nullptr
             ? g_label_super_do_operation(label, operation, args)
             : -1;
}

// clang-format off
#define UI_LABEL_OPERATIONS(X) \
  X(UI_get_image_size_Op, label_get_image_size) \
  X(UI_get_string_size_Op, label_get_image_size) \
  X(UI_set_font_Op, label_set_font)
// No operation belongs to this group, but the table definition below takes both lists, so the
// empty one has to exist.
#define UI_LABEL_UNLISTED_OPERATIONS(X)
// clang-format on

UI_OP_TABLE_DEFINE(kLabelOps, UI_LABEL_OPERATIONS, UI_LABEL_UNLISTED_OPERATIONS)

int label_do_operation(DBHandle label, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kLabelOps_rows, label_unhandled, label, operation, args);
}

// ---- Life cycle ------------------------------------------------------------------------------------

int label_resize(DBHandle label) {
  const label_ops* ops = label_platform();
  // The window is made on the first resize, not at creation, so by then the geometry is known. A
  // failed creation returns -1 and the next resize tries again.
  if (_ui_krn_is_realized(label) != 1 && ops != nullptr && ops->create != nullptr) {
    if (ops->create(_ui_krn_get_parent(label), label, db_key_name(label)) != 0) return -1;
  }
  // Asked again because there may be no platform row, or creation may not have realized the Label;
  // then there is nothing to place and 0 is returned.
  if (_ui_krn_is_realized(label) != 1 || ops == nullptr || ops->set_geometry == nullptr) return 0;
  const int r = ops->set_geometry(label, get(label, UI_x_Attr), get(label, UI_y_Attr),
                                  get(label, UI_width_Attr), get(label, UI_height_Attr));
  if (comp::watches_image(label)) comp::watch_image(label, label_frame_changed);
  return r;
}

int label_unrealize(DBHandle label) {
  if (_ui_krn_is_realized(label) != 1) return 0;
  // The watch ends before the window is destroyed, so no frame change can ask for a repaint of a
  // window that is gone. The class parts are cleared last, after the platform's destroy has had
  // its chance to use them.
  comp::unwatch_image(label, label_frame_changed);
  if (const label_ops* ops = label_platform(); ops != nullptr && ops->destroy != nullptr) ops->destroy(label);
  _ui_attr_modify_value(label, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

void label_unload(DBHandle c, const char* name) {
  if (name != nullptr && *name != 0) uigc_image_unload(c, name);
}

int label_destroy(DBHandle label) {
  // The window goes before the images it shows are unloaded. The groups unloaded here mirror those
  // loaded by label_create_hook, and the mnemonic is removed before the final destroy because its
  // character comes from the stored text.
  label_unrealize(label);
  label_unload(label, comp::text(label, UI_cursor_Attr));
  label_unload(label, comp::text(label, UI_bitmap_Attr));
  char** images = nullptr;
  for (int i = 0, n = array_of(label, UI_item_image_Attr, &images); i < n; ++i)
    label_unload(label, images[i]);
  for (int i = 0, n = array_of(label, UI_symbol_images_Attr, &images); i < n; ++i)
    label_unload(label, images[i]);
  label_update_mnemonic(label, 0);
  return _ui_genclass_destroy(label);
}

int label_draw_foreground(DBHandle label, void* gc, const void* area) {
  // A background of 255 means the Label has no colour of its own, so none is painted here. The
  // result of the drawing is ignored.
  label_paint(label, static_cast<const int*>(area), gc,
              get(label, UI_background_color_Attr) != 255 ? 1 : 0);
  return 0;
}

int label_setup_hook(DBHandle /*parent*/, DBHandle label, const char* /*name*/) {
  // Style and font are settled before the mnemonic is registered. From here on label_check_label
  // and label_post_modify keep the mnemonic in step with the text.
  uigc_comp_load_style(label);
  uigc_comp_reset_font(label);
  label_update_mnemonic(label, 1);
  return 0;
}

void load(DBHandle c, const char* name, int kind) {
  if (name != nullptr && *name != 0) uigc_image_load(c, name, kind);
}

int label_create_hook(DBHandle /*parent*/, DBHandle label, const char* /*name*/) {
  // The cursor is loaded as kind 1 and all other images as kind 0; empty names are skipped by
  // load.
  load(label, comp::text(label, UI_cursor_Attr), 1);
  load(label, comp::text(label, UI_bitmap_Attr), 0);
  char** images = nullptr;
  for (int i = 0, n = array_of(label, UI_item_image_Attr, &images); i < n; ++i)
    load(label, images[i], 0);
  for (int i = 0, n = array_of(label, UI_symbol_images_Attr, &images); i < n; ++i)
    load(label, images[i], 0);
  return 0;
}

}  // namespace

// Expects m to hold the superclass's methods already and replaces only those the Label handles
// itself; the rest stay inherited. Failure to add the class records or the trail actions returns
// -1 before any method is replaced.
int _ui_label_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  static const char* const fn = "_ui_label_get_methods";
  if (comp::add_class_records(class_key, fn, kLabelDefaults, kLabelApplAttrs,
                              static_cast<int>(std::size(kLabelApplAttrs))) != 0) {
    return -1;
  }
  _ui_krn_add_action_attrs(class_key, kLabelOps_listed,
                           static_cast<int>(std::size(kLabelOps_listed)));
  if (_ui_krn_add_trail_actions(class_key, kLabelTrailActions,
                                static_cast<int>(std::size(kLabelTrailActions))) != 0)
    return -1;
  // Ties the per-entry arrays to Names, whose length label_check_item_count compares theirs with.
  _ui_krn_add_attr_dependency(class_key, UI_names_Attr, UI_labels_Attr, 1);
  for (int id : {UI_item_image_Attr, UI_item_image_fg_Attr, UI_item_image_bg_Attr})
    _ui_krn_add_attr_dependency(class_key, UI_names_Attr, id, 0);
  // Saved before m->do_operation is replaced below; saved afterwards, label_unhandled would call
  // the Label's own handler and never return.
  g_label_super_do_operation = m->do_operation;
  g_label_super_draw_background = m->parent_draw_background;
  a->init_component = label_key_created;
  b->init_instance = label_setup_hook;
  b->create_instance = label_create_hook;
  m->modify = label_modify;
  m->do_operation = label_do_operation;
  m->destroy = label_destroy;
  m->resize = label_resize;
  m->mnemonic = label_mnemonic;
  m->get_size = label_get_size;
  m->unrealize = label_unrealize;
  m->draw_foreground = label_draw_foreground;
  return 0;
}
