// Shared helpers of the HTML display tree tests: parameters as a label
// gives them and a canonical dump of a tree.
#pragma once

#include <cstdio>
#include <string>

#include "richtext_fixture.h"
#include "uistyles/html.h"
#include "uistyles/html_doc.h"

namespace htt {

inline ui_html_params_t params(const char* face = nullptr) {
  ui_html_params_t p{};
  p.scale = 100;
  // Here and for the colours -1 means none given; 0 would not do for a colour, since dump prints
  // any text colour other than -1.
  p.style = p.style_part = p.style_state = -1;
  for (int& m : p.margin) m = 0;
  p.text_color = p.background = p.link_color = -1;
  // Tests that measure text put their own font here before creating the tree, as HtmlPaint::make
  // does.
  p.base_font = DB_HANDLE_ERROR;
  p.face = face;
  p.point_size = 12;
  p.size_index = 7;
  return p;
}

/// One element a line, indented by depth: kind name, then what the kind
/// holds that differs from a fresh element.
inline void dump(const ui_html_doc_t* e, std::string* out, int depth, bool boxes) {
  // Indexed by the element's kind, 0 to 16, so the order must match the UI_HTML_ values and a new
  // kind needs its name at its own place.
  static const char* const kNames[] = {"?",    "text", "img",   "end",  "br",   "hr",   "quote", "p",   "table",
                                       "tr",   "td",   "list",  "li",   "dl",   "dt",   "dd",    "doc"};
  char buf[160];
  *out += std::string(static_cast<size_t>(depth) * 2, ' ') + kNames[e->kind];
  if (e->kind == UI_HTML_TEXT) *out += " \"" + rtt::u8(e->run().text) + "\"";
  // The comma keeps formatting and appending under the one condition. Only numbers go through buf;
  // texts and links are appended directly and cannot be cut short.
  if (e->run_flags != 0) std::snprintf(buf, sizeof buf, " f=%x", e->run_flags), *out += buf;
  if (e->text_color != -1) std::snprintf(buf, sizeof buf, " c=%d", e->text_color), *out += buf;
  if (e->float_side != -1) std::snprintf(buf, sizeof buf, " float=%d", e->float_side), *out += buf;
  if (e->kind == UI_HTML_PARAGRAPH && e->align > 0) std::snprintf(buf, sizeof buf, " align=%d", e->align), *out += buf;
  if (e->kind == UI_HTML_TABLE) {
    std::snprintf(buf, sizeof buf, " border=%d rule=%d spacing=%d padding=%d", e->grid().border, e->grid().rule_width,
                  e->grid().spacing, e->grid().padding);
    *out += buf;
  }
  if (e->kind == UI_HTML_LIST || e->kind == UI_HTML_ITEM) {
    std::snprintf(buf, sizeof buf, " type=%d", e->list().marker_type), *out += buf;
  }
  // An item has its marker type printed above as well, for example " type=1 n=3".
  if (e->kind == UI_HTML_ITEM) std::snprintf(buf, sizeof buf, " n=%d", e->list().item_number), *out += buf;
  if (e->kind == UI_HTML_IMAGE) {
    std::snprintf(buf, sizeof buf, " %dx%d", e->picture().img_width, e->picture().img_height), *out += buf;
  }
  if (e->links != nullptr && !e->links->href.empty()) *out += " href=" + e->links->href;
  if (e->links != nullptr && !e->links->title.empty()) *out += " title=" + rtt::u8(e->links->title);
  // Boxes depend on the font's measures, so they are printed on request only.
  if (boxes) std::snprintf(buf, sizeof buf, " @%d,%d %dx%d", e->x, e->y, e->width, e->height), *out += buf;
  *out += "\n";
  for (const ui_html_doc_t* c : e->children) dump(c, out, depth + 1, boxes);
}

// A null root gives "(null)" without the line feed that ends each element's line.
inline std::string dump(const ui_html_doc_t* root, bool boxes = false) {
  std::string out;
  if (root == nullptr) return "(null)";
  dump(root, &out, 0, boxes);
  return out;
}

}  // namespace htt
