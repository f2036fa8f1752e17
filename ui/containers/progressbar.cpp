// The ProgressBar's class: its records, the checks of changes and what
// follows them, its operations, its size, its drawing and the animation of
// a pulse or a marquee.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>

#include "container_common.h"
#include "progressbar_internal.h"
#include "uicomponents/superclass.h"
#include "uicontainers/progressbar.h"
#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/fonts.h"
#include "uiplatform/text.h"
#include "uiplatform/timers.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uistyles/styles.h"
#include "value_common.h"

namespace pbar {

using vals::get;
using vals::path;
using vals::put;

namespace {

constexpr int kUnset = 65535;
using vals::kDefaultMax, vals::kDefaultMin;
// ProgressStyle: the text in the low four bits, the bar's look in bits 4-5.
constexpr int kNoValue = 0, kValue = 1, kPercentage = 2, kInterval = 3;
// Milliseconds between the steps of a pulse or a marquee piece; pixels a
// single piece moves each step.
constexpr int kTick = 20, kSingleStep = 4;

bool vertical(DBHandle c) { return get(c, UI_orientation_Attr) != 0; }
bool infinite(DBHandle c) { return get(c, UI_infinite_range_Attr) != 0; }
int text_kind(DBHandle c) { return get(c, UI_progress_style_Attr) & 0xF; }
int style_of(DBHandle c) { return get(c, UI_style_id_Attr); }

// The parts of the bar's orientation.
struct parts {
  int track, bar, chunk_bar, pulse, marquee;
};
parts parts_of(DBHandle c) {
  const bool v = vertical(c);
  const int plain = vals::part(v ? "ProgressVert" : "ProgressHorz");
  const int chunk = vals::part(v ? "ProgressVertChunk" : "ProgressHorzChunk");
  const int look = (get(c, UI_progress_style_Attr) >> 4) & 3;
  const int track = infinite(c) || text_kind(c) == kInterval ? chunk : plain;
  return {track, track + 1 + look, chunk + 1, vals::part(v ? "ProgressVertPulse" : "ProgressHorzPulse"),
          vals::part(v ? "ProgressVertMarquee" : "ProgressHorzMarquee")};
}

// A part's natural length along the bar; 0 when the style gives none.
int length_of(DBHandle c, int part) {
  int size[2] = {};
  if (_ui_style_get_part_size(style_of(c), part, size) != 0) return 0;
  return vertical(c) ? size[1] : size[0];
}

// The rectangle inside the part's margins.
void inner_of(DBHandle c, int part, const int* rect, int* inner) {
  int m[4] = {};
  _ui_style_get_margins(style_of(c), part, m);
  inner[0] = rect[0] + m[0];
  inner[1] = rect[1] + m[1];
  inner[2] = rect[2] - m[0] - m[2];
  inner[3] = rect[3] - m[1] - m[3];
}

// The share of the range Integer has reached, as scale; 0 over an empty
// range (bounds a resource made equal).
int64_t share(DBHandle c, int64_t scale) {
  const int64_t min = get(c, UI_min_integer_Attr), max = get(c, UI_max_integer_Attr);
  if (max == min) return 0;
  const int64_t v = std::clamp<int64_t>(get(c, UI_integer_Attr), std::min(min, max),
                                        std::max(min, max));
  return scale * (v - min) / (max - min);
}

// Pieces of the animation: count pieces of size, clipped to clip.
void draw_pieces(DBHandle c, ui_gc_t* gc, int part, int size, int count, const int* clip) {
  const int frames = get(c, UI_progress_frames_Attr);
  if (frames <= 0 || size <= 0) return;
  const int offset = get(c, UI_progress_frame_Attr) % frames;
  put(c, UI_progress_frame_Attr, offset);
  const int back = count == 1 ? size - 1 : 0;
  const bool v = vertical(c);
  const int length = v ? clip[3] : clip[2];
  if (length <= 0) return;
  for (int i = 0; i < count; ++i) {
    int at = offset - back + i * size;
    // Wrapped to the start when it would begin past the end.
    if (at >= length) at -= ((at - 0) / length) * length;
    int r[4] = {};
    if (v) {
      const int bottom = clip[1] + clip[3];
      r[0] = clip[0], r[1] = bottom - at - size, r[2] = clip[2], r[3] = size;
    } else {
      r[0] = clip[0] + at, r[1] = clip[1], r[2] = size, r[3] = clip[3];
    }
    _ui_style_draw_part(gc, style_of(c), part, 0, r, clip, nullptr);
  }
}

}  // namespace

std::string text_of(DBHandle c) {
  char out[32] = "";
  switch (text_kind(c)) {
    case kValue: std::snprintf(out, sizeof out, "%d", get(c, UI_integer_Attr)); break;
    case kPercentage:
      std::snprintf(out, sizeof out, "%d%%", static_cast<int>(share(c, 100)));
      break;
    default: break;
  }
  return out;
}

std::map<DBHandle, std::string>& drawn_texts() {
  static std::map<DBHandle, std::string> texts;
  return texts;
}

namespace {

// The label layout's flag for text centred in its box.
constexpr int kCentred = 0x1000000;

void draw_text(DBHandle c, ui_gc_t* gc, int bar, const int* inner, bool full) {
  const std::string t = text_of(c);
  if (full) drawn_texts()[c] = t;
  if (t.empty()) return;
  const std::u16string wide(t.begin(), t.end());
  const auto* w = reinterpret_cast<const WCHAR*>(wide.c_str());
  SIZE size{};
  if (_ui_text_extent(w, -1, 0, vals::font_of(c), &size) != 0) return;
  const POINT at{inner[0] + (inner[2] - size.cx) / 2, inner[1] + (inner[3] - size.cy) / 2};
  _ui_gr_set_foreground(gc, _ui_style_get_text_color(style_of(c), bar, 0));
  _ui_gr_set_background(gc, _ui_style_get_background_color(style_of(c), bar, 0));
  // Exclusive or: the text shows inverted over the fill. The bar part's
  // label layout adds what the style gives its text (a shadow, a font).
  _ui_gr_set_function(gc, 4);
  const ui_rect_t box{at.x, at.y, size.cx, size.cy};
  _ui_style_draw_label(gc, style_of(c), bar, 0, vals::font_of(c), w, kCentred, &box);
  _ui_gr_set_function(gc, 0);
}

}  // namespace

int fill_of(DBHandle c, int length) {
  if (infinite(c)) return -1;
  int fill = static_cast<int>(share(c, std::max(length, 0)));
  if (text_kind(c) == kInterval && fill < length) {
    int chunk = length_of(c, parts_of(c).chunk_bar);
    if (chunk <= 0) chunk = _ui_font_char_width(vals::font_of(c));
    if (chunk > 0) fill -= fill % chunk;
  }
  return fill;
}

void draw(DBHandle c, ui_gc_t* gc, const int* rect, bool full) {
  const parts p = parts_of(c);
  const int style = style_of(c);
  if (full && _ui_style_part_flag(style, p.track, 0) == 0) {
    const int origin[2] = {rect[0], rect[1]};
    _ui_krn_parent_draw_background(c, rect, nullptr, origin, gc);
  }
  _ui_style_draw_part(gc, style, p.track, 0, rect, nullptr, nullptr);
  int inner[4] = {};
  inner_of(c, p.track, rect, inner);
  const bool v = vertical(c);
  int length = -1, fill = -1;
  if (infinite(c)) {
    int size = length_of(c, p.marquee);
    int count = 1, part = p.marquee;
    if (size <= 0) {
      const int chunk = length_of(c, p.chunk_bar);
      if (chunk > 1) size = chunk, count = 5, part = p.chunk_bar;
    }
    draw_pieces(c, gc, part, size, count, inner);
  } else {
    length = std::max(0, v ? inner[3] : inner[2]);
    fill = fill_of(c, length);
    int bar[4] = {inner[0], inner[1], fill, inner[3]};
    if (v) bar[0] = inner[0], bar[1] = inner[1] + inner[3] - fill, bar[2] = inner[2], bar[3] = fill;
    if (fill > 0) {
      _ui_style_draw_part(gc, style, p.bar, 0, bar, nullptr, nullptr);
      if (const int pulse = length_of(c, p.pulse); pulse > 0)
        draw_pieces(c, gc, p.pulse, pulse, 1, bar);
    }
    draw_text(c, gc, p.bar, inner, full);
  }
  if (full) {
    put(c, UI_progress_size_Attr, length);
    put(c, UI_progress_position_Attr, fill);
  }
}

void draw_full(DBHandle c, ui_gc_t* gc, const int* rect) { draw(c, gc, rect, true); }

namespace {

constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
const double kNoFontSize = 0.0;

int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

const ui_class_attr_name kPrivate[] = {{UI_progress_frame_Attr, "_ProgressFrame"},
                                       {UI_progress_frames_Attr, "_ProgressFrames"},
                                       {UI_progress_frame_size_Attr, "_ProgressFrameSize"},
                                       {UI_progress_size_Attr, "_ProgressSize"},
                                       {UI_progress_position_Attr, "_ProgressPosition"},
                                       {UI_progress_timer_Attr, "_ProgressTimer"},
                                       {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_help_text_Attr, 0}, {UI_cursor_Attr, 0}, {UI_font_class_Attr, 0}, {UI_font_Attr, kNoKey},
    {UI_font_name_Attr, 0}, {UI_font_style_Attr, 0},
    {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kNoFontSize)}, {UI_foreground_color_Attr, 26},
    {UI_background_color_Attr, 27}, {UI_integer_Attr, kUnset}, {UI_min_integer_Attr, kDefaultMin},
    {UI_max_integer_Attr, kDefaultMax}, {UI_infinite_range_Attr, 0}, {UI_integer_base_Attr, 10},
    {UI_progress_style_Attr, 2}, {UI_orientation_Attr, 0}, {UI_length_Attr, 8},
    {UI_progress_frame_Attr, 0}, {UI_progress_frames_Attr, 0}, {UI_progress_frame_size_Attr, 0},
    {UI_progress_size_Attr, -1}, {UI_progress_position_Attr, -1}, {UI_progress_timer_Attr, 0},
    {UI_ATTR_LIST_END, 0},
};
const int kApplAttrs[] = {
    UI_width_group_Attr, UI_height_group_Attr, UI_help_text_Attr, UI_visible_Attr, UI_comp_style_Attr,
    UI_style_aware_Attr, UI_font_class_Attr, UI_font_name_Attr, UI_font_style_Attr, UI_font_size_Attr,
    UI_foreground_color_Attr, UI_background_color_Attr, UI_valid_drop_site_Attr, UI_valid_drop_types_Attr,
    UI_integer_Attr, UI_min_integer_Attr, UI_max_integer_Attr, UI_infinite_range_Attr,
    UI_progress_style_Attr, UI_orientation_Attr, UI_length_Attr, UI_user_data_Attr, UI_cursor_Attr,
    UI_mapped_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 24);
const int kTrailActions[] = {UI_DragEnter_Action, UI_DragOver_Action, UI_DragLeave_Action,
                             UI_Drop_Action};

const char* const kOutOfRange =
    "%s - integer value specified is outside of the current range for progressbar: %s";

// Integer limited to the bounds in either order; the unset mark passes.
int clamp(DBHandle c, int value) {
  if (value == kUnset) return value;
  const int a = get(c, UI_min_integer_Attr), b = get(c, UI_max_integer_Attr);
  return std::clamp(value, std::min(a, b), std::max(a, b));
}

int modified_op(DBHandle c, int id) {
  const vals::ops* o = pbar::platform();
  return o != nullptr && vals::realized(c) ? o->modified(c, id) : 0;
}

int timer_tick(void* data, void* /*argument*/) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  if (!vals::alive(c)) return 0;
  put(c, UI_progress_frame_Attr, get(c, UI_progress_frame_Attr) + get(c, UI_progress_frame_size_Attr));
  modified_op(c, UI_comp_style_Attr);
  return 1;
}

// The pulse or marquee laid out for a bar of width by height, its timer
// started when there is something to move.
void setup_animation(DBHandle c, int width, int height) {
  _ui_value_kill_timer(c, UI_progress_timer_Attr);
  const bool v = get(c, UI_orientation_Attr) != 0;
  const int style = get(c, UI_style_id_Attr);
  auto along = [&](const char* horz, const char* vert) {
    int size[2] = {};
    if (_ui_style_get_part_size(style, vals::part(v ? vert : horz), size) != 0) return 0;
    return v ? size[1] : size[0];
  };
  int size = 0, count = 1;
  if (get(c, UI_infinite_range_Attr) != 0) {
    size = along("ProgressHorzMarquee", "ProgressVertMarquee");
    if (size <= 0) {
      const int chunk = along("ProgressHorzChunkBar", "ProgressVertChunkBar");
      if (chunk > 1) {
        size = chunk, count = 5;
      } else {
        size = 5 * _ui_font_char_width(vals::font_of(c));
        if (size <= 0) size = 128;
      }
    }
  } else {
    size = along("ProgressHorzPulse", "ProgressVertPulse");
  }
  if (size <= 0) {
    put(c, UI_progress_frame_Attr, 0);
    put(c, UI_progress_frames_Attr, 0);
    put(c, UI_progress_frame_size_Attr, 0);
    return;
  }
  const int step = count == 1 ? kSingleStep : size;
  const int track = vals::part(v ? "ProgressVert" : "ProgressHorz");
  int m[4] = {};
  _ui_style_get_margins(style, track, m);
  const int content = v ? height - m[1] - m[3] : width - m[0] - m[2];
  int period = content + (count == 1 ? size - 1 : 0);
  if (period > 0) period = (period + step - 1) / step * step;
  put(c, UI_progress_frames_Attr, std::max(period, 0));
  put(c, UI_progress_frame_size_Attr, step);
  if (period <= 0) return;
  put(c, UI_progress_frame_Attr, get(c, UI_progress_frame_Attr) % period);
  _ui_value_start_timer(c, UI_progress_timer_Attr, count * 20, timer_tick, 0);
}

// ---- Set-up ---------------------------------------------------------------------------------

int pb_instance_created(DBHandle c, DBHandle /*source*/) {
  const int value = get(c, UI_integer_Attr);
  if (const int v = clamp(c, value); v != value) put(c, UI_integer_Attr, v);
  return 0;
}

int pb_create(DBHandle /*device*/, DBHandle c, const char* /*name*/) {
  vals::load_cursor(c);
  if (get(c, UI_integer_Attr) == kUnset) put(c, UI_integer_Attr, vals::start_value(c));
  return 0;
}

// ---- Changes --------------------------------------------------------------------------------

int pb_validate(DBHandle c, int id, const void* value, int /*count*/) {
  static const char* const fn = "progressbar_validate";
  const int v = static_cast<int>(reinterpret_cast<intptr_t>(value));
  if (vals::fixed_when_managed(id)) return vals::refuse_when_managed(c, id, "ProgressBar");
  switch (id) {
    case UI_integer_Attr:
      if (clamp(c, v) == v && v != kUnset) return 0;
      // The unset mark is no value unless the range holds it.
      if (v == kUnset && clamp(c, v - 1) == v - 1 &&
          std::max(get(c, UI_min_integer_Attr), get(c, UI_max_integer_Attr)) >= kUnset)
        return 0;
      _ui_msg_error(UI_MSG_INTERNAL, kOutOfRange, fn, path(c));
      return -1;
    case UI_min_integer_Attr:
    case UI_max_integer_Attr: return vals::check_bound(c, id, v, fn, kDefaultMin, kDefaultMax);
    default: return 0;
  }
}

void redraw(DBHandle c) { modified_op(c, UI_comp_style_Attr); }

using pb_after_step = int (*)(DBHandle c, int id);

int pb_after_visible(DBHandle c, int id) {
  vals::visibility_changed(c, id);
  return 0;
}

int pb_after_integer(DBHandle c, int /*id*/) {
  if (!vals::realized(c)) return 0;
  // A fill the last full draw already shows needs no redraw.
  const int length = get(c, UI_progress_size_Attr), fill = get(c, UI_progress_position_Attr);
  // The shown number may change with the fill unchanged.
  const auto drawn = drawn_texts().find(c);
  if (length >= 0 && fill >= 0 && fill_of(c, length) == fill && drawn != drawn_texts().end() &&
      drawn->second == text_of(c))
    return 0;
  redraw(c);
  return 0;
}

int pb_after_min_integer(DBHandle c, int /*id*/) {
  const int value = get(c, UI_integer_Attr);
  if (const int v = clamp(c, value); v != value) {
    intptr_t words[] = {UI_integer_Attr, v, 0};
    ui_arg_cursor list(words);
    _ui_krn_vmodify(c, &list);
  }
  return 0;
}

int pb_after_progress_style(DBHandle c, int /*id*/) {
  if (vals::realized(c)) redraw(c);
  return 0;
}

int pb_after_infinite_range(DBHandle c, int /*id*/) {
  if (!vals::realized(c)) return 0;
  setup_animation(c, get(c, UI_width_Attr), get(c, UI_height_Attr));
  redraw(c);
  return 0;
}

// clang-format off
#define UI_PROGRESSBAR_AFTER_MODIFY(X) \
  X(UI_visible_Attr, pb_after_visible) \
  X(UI_mapped_Attr, pb_after_visible) \
  X(UI_integer_Attr, pb_after_integer) \
  X(UI_min_integer_Attr, pb_after_min_integer) \
  X(UI_max_integer_Attr, pb_after_min_integer) \
  X(UI_progress_style_Attr, pb_after_progress_style) \
  X(UI_infinite_range_Attr, pb_after_infinite_range)
// clang-format on
UI_ATTR_STEPS_DEFINE(kProgressAfterModify, pb_after_step, UI_PROGRESSBAR_AFTER_MODIFY);

int pb_post_modify(DBHandle c, int id) {
  const pb_after_step step = _ui_attr_step_of(kProgressAfterModify, id);
  return step != nullptr ? step(c, id) : 0;
}

int pb_modify(DBHandle c, int id, const void* value, int count) {
  return _ui_genclass_modify(c, id, value, count, pb_validate, nullptr, pb_post_modify, modified_op);
}

// ---- Operations -----------------------------------------------------------------------------

// What the class leaves to its superclass.
int pb_super(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

int pb_increment_integer(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int value = get(c, UI_integer_Attr);
  const int delta = args->next_int();
  if (value == kUnset) return 0;
  const int next = clamp(c, _ui_clamp_to_int_range(static_cast<int64_t>(value) + delta));
  intptr_t words[] = {UI_integer_Attr, next, 0};
  ui_arg_cursor list(words);
  return _ui_krn_vmodify(c, &list);
}

int pb_set_font(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return vals::set_font(c, args, "ProgressBar");
}

// clang-format off
#define UI_PROGRESSBAR_OPERATIONS(X) \
  X(UI_increment_integer_Op, pb_increment_integer) \
  X(UI_set_font_Op, pb_set_font)
#define UI_PROGRESSBAR_UNLISTED_OPERATIONS(X)
// clang-format on

UI_OP_TABLE_DEFINE(kProgressBarOps, UI_PROGRESSBAR_OPERATIONS, UI_PROGRESSBAR_UNLISTED_OPERATIONS)

int pb_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kProgressBarOps_rows, pb_super, c, operation, args);
}

// ---- Life -----------------------------------------------------------------------------------

int pb_unrealize(DBHandle c) {
  _ui_value_kill_timer(c, UI_progress_timer_Attr);
  if (const vals::ops* o = pbar::platform(); o != nullptr && vals::realized(c)) o->destroy(c);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

int pb_destroy(DBHandle c) {
  pb_unrealize(c);
  drawn_texts().erase(c);
  const char* cursor = vals::text(c, UI_cursor_Attr);
  if (cursor != nullptr && *cursor != 0) uigc_image_unload(c, cursor);
  return _ui_genclass_destroy(c);
}

int pb_resize(DBHandle c) {
  const vals::ops* o = pbar::platform();
  if (o == nullptr) return 0;
  if (!vals::realized(c) && o->create(_ui_krn_get_parent(c), c, db_key_name(c)) != 0) return -1;
  if (!vals::realized(c)) return 0;
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  setup_animation(c, w, h);
  return o->set_geometry(c, get(c, UI_x_Attr), get(c, UI_y_Attr), w, h);
}

int pb_get_size(DBHandle c, int* size, const void* minimum_out) {
  const DBHandle font = vals::font_of(c);
  const int cw = _ui_font_char_width(font), ch = _ui_font_height(font);
  const int along = cw * get(c, UI_length_Attr) + 8;
  if (get(c, UI_orientation_Attr) == 0) {
    size[0] = along;
    size[1] = ch + 8;
  } else {
    int across = ch;
    auto width = [&](const char* t) {
      const std::u16string wide(t, t + std::char_traits<char>::length(t));
      return _ui_text_width(reinterpret_cast<const WCHAR*>(wide.c_str()), -1, 0, font);
    };
    char a[16], b[16];
    switch (get(c, UI_progress_style_Attr) & 0xF) {
      case 1:
        std::snprintf(a, sizeof a, "%d", get(c, UI_min_integer_Attr));
        std::snprintf(b, sizeof b, "%d", get(c, UI_max_integer_Attr));
        across = std::max(width(a), width(b));
        break;
      case 2: across = width("100%"); break;
      default: break;
    }
    size[0] = 8 + across;
    size[1] = along;
  }
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = size[0];
    m[1] = size[1];
  }
  return 0;
}

int pb_draw_foreground(DBHandle c, void* gc, const void* area) {
  draw(c, static_cast<ui_gc_t*>(gc), static_cast<const int*>(area), false);
  return 0;
}

}  // namespace
int get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                                ui_instance_methods* m) {
  static const char* const fn = "_ui_progressbar_get_methods";
  if (ctnr::add_class_records(class_key, {fn, UI_ProgressBar_Class, kPrivate, kDefaults, kApplAttrs,
                                          kProgressBarOps_listed, {}, {}, kTrailActions}) != 0)
    return -1;
  g_super_do_operation = m->do_operation;
  a->init_component = pb_instance_created;
  b->init_instance = vals::setup;
  b->create_instance = pb_create;
  m->modify = pb_modify;
  m->do_operation = pb_do_operation;
  m->destroy = pb_destroy;
  m->resize = pb_resize;
  m->get_size = pb_get_size;
  m->unrealize = pb_unrealize;
  m->draw_foreground = pb_draw_foreground;
  return 0;
}

}  // namespace pbar

int _ui_progressbar_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                                ui_instance_methods* m) {
  return pbar::get_methods(class_key, a, b, m);
}
