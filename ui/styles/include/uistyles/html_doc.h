// The HTML display tree: what _ui_html_create makes of a text, measured by
// _ui_html_layout for a width and positioned by _ui_html_place. The tree
// owns its elements, their strings and arrays and the scaled images made
// for it. Main thread only.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/types.h"
#include "uiplatform/graphics.h"
#include "uikernel/db.h"
#include "uistyles/html.h"

/// Element kinds.
enum : int32_t {
  UI_HTML_TEXT = 1,
  UI_HTML_IMAGE = 2,
  UI_HTML_LINE_END = 3,
  UI_HTML_LINE_BREAK = 4,
  UI_HTML_RULE = 5,
  UI_HTML_QUOTE = 6,
  UI_HTML_PARAGRAPH = 7,
  UI_HTML_TABLE = 8,
  UI_HTML_ROW = 9,
  UI_HTML_CELL = 10,
  UI_HTML_LIST = 11,
  UI_HTML_ITEM = 12,
  UI_HTML_DLIST = 13,
  UI_HTML_TERM = 14,
  UI_HTML_DESC = 15,
  UI_HTML_DOCUMENT = 16,
};

struct ui_html_box_t {
  int32_t x, y, width, height;
};

/// An element's boxes: most elements have one, kept in place; more go to
/// the heap.
class ui_html_boxes_t {
 public:
  explicit ui_html_boxes_t(uint32_t count = 0) { resize(count); }
  ~ui_html_boxes_t() {
    if (cap_ > 1) delete[] many_;
  }
  ui_html_boxes_t(const ui_html_boxes_t&) = delete;
  ui_html_boxes_t& operator=(const ui_html_boxes_t&) = delete;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  ui_html_box_t& operator[](size_t i) { return data()[i]; }
  const ui_html_box_t& operator[](size_t i) const { return data()[i]; }
  ui_html_box_t* begin() { return data(); }
  ui_html_box_t* end() { return data() + size_; }
  const ui_html_box_t* begin() const { return data(); }
  const ui_html_box_t* end() const { return data() + size_; }
  void clear() { size_ = 0; }
  void push_back(const ui_html_box_t& box) {
    reserve(size_ + 1);
    data()[size_++] = box;
  }
  void assign(size_t count, const ui_html_box_t& box) {
    reserve(count);
    size_ = static_cast<uint32_t>(count);
    for (ui_html_box_t& b : *this) b = box;
  }
  void resize(size_t count) {
    reserve(count);
    for (size_t i = size_; i < count; ++i) data()[i] = ui_html_box_t{};
    size_ = static_cast<uint32_t>(count);
  }

 private:
  ui_html_box_t* data() { return cap_ > 1 ? many_ : &one_; }
  const ui_html_box_t* data() const { return cap_ > 1 ? many_ : &one_; }
  void reserve(size_t count) {
    if (count <= cap_) return;
    const size_t cap = std::max<size_t>(count, 2 * static_cast<size_t>(cap_));
    auto* more = new ui_html_box_t[cap];
    std::copy(begin(), end(), more);
    if (cap_ > 1) delete[] many_;
    many_ = more;
    cap_ = static_cast<uint32_t>(cap);
  }
  union {
    ui_html_box_t one_{};
    ui_html_box_t* many_;
  };
  uint32_t size_ = 0, cap_ = 1;
};

/// The store a tree's elements are made in; the root owns it.
struct ui_html_pool_t;

/// What a link or a script gives the elements inside it; most elements have
/// none, so it is made only when set.
struct ui_html_links_t {
  std::string id, name, href;
  std::u16string title;
  std::string onmousemove, onclick, oncontextmenu;
};

/// The data only some kinds have, made with the element for its kind: a
/// line break or a paragraph carries none of it.
struct ui_html_kind_data_t {
  virtual ~ui_html_kind_data_t() = default;
};

/// Text runs.
struct ui_html_run_t final : ui_html_kind_data_t {
  static bool of(int32_t kind) { return kind == UI_HTML_TEXT; }
  std::u16string text;
  int32_t line_thickness = 1;
  int32_t sel_start = -1, sel_end = -1;
  std::vector<int32_t> fragment_chars;
  /// The text measured once: the ends of its line-break segments and the
  /// width of the text up to each end; the text's height.
  std::vector<int32_t> break_ends, break_widths;
  int32_t text_height = -1;
  /// Preformatted text: each line feed ends a line (and is not drawn).
  int32_t preformatted = 0;
};

/// Images.
struct ui_html_picture_t final : ui_html_kind_data_t {
  static bool of(int32_t kind) { return kind == UI_HTML_IMAGE; }
  DBHandle image = DB_HANDLE_ERROR;
  int32_t img_width = 0, img_height = 0, hspace = 0, vspace = 0;
  int32_t anchor_side = 0, focus_side = 0;
};

/// Rules.
struct ui_html_rule_t final : ui_html_kind_data_t {
  static bool of(int32_t kind) { return kind == UI_HTML_RULE; }
  ui_color_t rule_color = -1;
  int32_t size = 0, shaded = 0;
  int32_t anchor_side = 0, focus_side = 0;
};

/// A background image and its copy at the page's scale.
struct ui_html_backdrop_t : ui_html_kind_data_t {
  DBHandle bg_image = DB_HANDLE_ERROR, scaled_bg_image = DB_HANDLE_ERROR;
};

/// Tables, rows and cells.
struct ui_html_grid_t final : ui_html_backdrop_t {
  static bool of(int32_t kind) {
    return kind == UI_HTML_TABLE || kind == UI_HTML_ROW || kind == UI_HTML_CELL;
  }
  ui_color_t dark = -1, light = -1;
  int32_t border = 0, rule_width = 0, spacing = -1, padding = -1;
  int32_t box_width = 0, box_height = 0;  // WIDTH, HEIGHT (negative: percent)
  int32_t rows = 0, cols = 0;
  std::vector<int32_t> row_heights, col_widths;
  int32_t first_col = 0, row_span = 1, col_span = 1;
  int32_t min_width = -1, max_width = -1, content_height = 0;
};

/// Lists and items.
struct ui_html_list_t final : ui_html_kind_data_t {
  static bool of(int32_t kind) { return kind == UI_HTML_LIST || kind == UI_HTML_ITEM; }
  int32_t marker_type = 0, item_count = 0, item_number = 0;
};

/// The document.
struct ui_html_page_t final : ui_html_backdrop_t {
  static bool of(int32_t kind) { return kind == UI_HTML_DOCUMENT; }
  ui_color_t link_color = -1;
  int32_t fixed = 0;
  int32_t margin[4] = {10, 10, 10, 10};
};

/// One element. What every kind may use is here; what only some kinds use
/// is in the record of its kind, reached through the accessor of that kind.
struct ui_html_doc_t {
  ui_html_doc_t* parent = nullptr;
  ui_html_pool_t* pool = nullptr;
  std::vector<ui_html_doc_t*> children;
  int32_t block = 1;
  int32_t float_side = -1;  // 0 left, 1 right, 2 centre, 4 clear (a BR)
  int32_t line_align = -1;  // 1 line middle, 3 top, else baseline
  int32_t descent = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  /// Link and script strings; null when the element has none.
  std::unique_ptr<ui_html_links_t> links;
  ui_html_boxes_t fragments{1};
  /// Per fragment: how far its line reaches left, above, right, below.
  ui_html_boxes_t line_boxes;
  int32_t index = 0;
  int32_t kind = 0;

  // Text runs, images, breaks, rules, items; tables, rows and cells take
  // the background, cells wrap, and paragraphs, cells and images align.
  int32_t style = -1, style_part = -1, style_state = -1;
  ui_color_t text_color = -1;
  ui_color_t background = -1;
  DBHandle font = DB_HANDLE_ERROR;
  uint32_t run_flags = 0;
  int32_t wrap = 1;
  int32_t align = -1, valign = -1;

  /// The record of its kind, made with the element; null for the kinds
  /// that have none.
  std::unique_ptr<ui_html_kind_data_t> data;

  ui_html_run_t& run() { return as<ui_html_run_t>(); }
  const ui_html_run_t& run() const { return as<ui_html_run_t>(); }
  ui_html_picture_t& picture() { return as<ui_html_picture_t>(); }
  const ui_html_picture_t& picture() const { return as<ui_html_picture_t>(); }
  ui_html_rule_t& rule() { return as<ui_html_rule_t>(); }
  const ui_html_rule_t& rule() const { return as<ui_html_rule_t>(); }
  ui_html_grid_t& grid() { return as<ui_html_grid_t>(); }
  const ui_html_grid_t& grid() const { return as<ui_html_grid_t>(); }
  ui_html_list_t& list() { return as<ui_html_list_t>(); }
  const ui_html_list_t& list() const { return as<ui_html_list_t>(); }
  ui_html_page_t& page() { return as<ui_html_page_t>(); }
  const ui_html_page_t& page() const { return as<ui_html_page_t>(); }

 private:
  template <typename T>
  T& as() const {
    assert(data != nullptr && T::of(kind));
    return static_cast<T&>(*data);
  }
};

/// The root element of text (wide when params->charset is 2), or null for
/// a null text.
ui_html_doc_t* _ui_html_create(const void* text, const ui_html_params_t* params);
/// Releases the tree (its loaded images too when release_images is not 0)
/// and clears the pointer.
void _ui_html_destroy(ui_html_doc_t** root, int release_images);
/// Numbers the elements in document order from 0 into out; their count.
int _ui_html_list_elements(ui_html_doc_t* root, std::vector<ui_html_doc_t*>* out);

/// Measures the tree for width (negative: no limit).
void _ui_html_layout(ui_html_doc_t* root, int width);
/// Positions the measured tree inside the rectangle.
void _ui_html_place(ui_html_doc_t* root, const ui_html_box_t* rect);

/// Paints the placed tree into gc where it meets clip (null: its own box),
/// its positions moved by origin (null: none); the elements from anchor to
/// focus (document indices) show their selection. 0, or -1 without a
/// usable context.
int _ui_html_paint(ui_gc_t* gc, ui_html_doc_t* root, const ui_rect_t* clip, const POINT* origin, int anchor,
                   int focus);
/// The leaf element under the point, or null.
ui_html_doc_t* _ui_html_hit(ui_html_doc_t* root, int x, int y);
/// The rows of the HTML pointer upcalls: open a paint pass at the
/// context's origin, close it, and follow a pointer action of a component
/// over the trees painted in the pass (nonzero when it delivered an action
/// with a bound callback).
int _ui_html_clear_hover_row(int x, int y);
int _ui_html_reset_paint_flag_row();
int _ui_html_handle_event_row(DBHandle component, int action, int x, int y);
/// The element a selection point falls to: the one holding it, else the
/// first after it (a point between lines goes to the next line).
ui_html_doc_t* _ui_html_hit_display(ui_html_doc_t* e, int x, int y);
/// Sets the selection end at the point in e (flags: 1 a new anchor, 2 by
/// words, 4 forward, 8 forward when after the anchor); the element that
/// took it (a container's right half hands it to its last descendant).
ui_html_doc_t* _ui_html_select_at(ui_html_doc_t* e, int x, int y, int flags);
/// A run's offsets, an image's or a rule's sides as 0 or 2147483647 (an
/// offset at the text's end too); -1 and -1 for other kinds.
int _ui_html_get_selection(const ui_html_doc_t* e, int* start, int* end);
/// A negative value leaves that end; offsets are held to the text.
int _ui_html_set_selection(ui_html_doc_t* e, int start, int end);
/// The tree as text (with markup tags around the runs when markup is not
/// 0), each run of the text with its length and the index of the element
/// it came from (-1 for separators and closing tags); 0, or -1 and the
/// outputs untouched when the tree gives no text.
int _ui_html_selection_text(const ui_html_doc_t* root, int markup, std::u16string* text, std::vector<int>* lengths,
                            std::vector<int>* indices);

DBHandle _ui_html_load_image(const char* dir, const char* name, int load_flag);
/// The framed picture painted for an image whose file is missing, made
/// once ("UI HTML Image"); DB_HANDLE_ERROR without the built-in file image.
DBHandle _ui_html_missing_image();

/// Moves *text past a text-origin mark; 1 when the text then begins with
/// "<HTML>" in any letter case, else 0.
int _ui_html_text_is_html(const WCHAR** text);
/// 1 when the component's RichText is 2 and text (past a text-origin mark)
/// begins with "<HTML>" in any letter case, else 0.
int _ui_html_comp_is_html(DBHandle component, const WCHAR* text);
