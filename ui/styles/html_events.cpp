// Pointer actions on painted HTML: the trees of the last paint pass, the
// element under the pointer, its help text, context menu and scripts
// delivered as the HTML actions; and the text dump of a tree.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "html_internal.h"
#include "intl/uclass.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uikernel/menus.h"
#include "uikernel/relations.h"
#include "uiplatform/dialog_input.h"
#include "uiplatform/help.h"
#include "uistyles/html.h"
#include "uistyles/html_doc.h"
#include "uistyles/richtext.h"

namespace he {
namespace {

using Doc = ui_html_doc_t;

// Toolkit actions.
constexpr int kMove = UI_Move_Action;
constexpr int kLButtonArm = UI_LButtonArm_Action;
constexpr int kRButtonArm = UI_RButtonArm_Action;
constexpr int kEnter = UI_Enter_Action;
constexpr int kExit = UI_Exit_Action;
constexpr int kHtmlEnter = UI_HTMLEnter_Action;
constexpr int kHtmlExit = UI_HTMLExit_Action;
constexpr int kHtmlActivate = UI_HTMLActivate_Action;
constexpr int kHtmlRButtonArm = UI_HTMLRButtonArm_Action;

// One tree drawn in the pass. The clip is relative to the registry's origin, and ox and oy place
// the tree's own origin in that same space, so a pointer position is tested against clip first and
// shifted by ox and oy afterwards.
struct Painted {
  Doc* tree;
  ui_rect_t clip;
  int ox, oy;
  // Set when the owner let go of the tree while it was still listed here; the next pass then
  // destroys it.
  bool pending;
};

// One paint pass serves all components: the trees of the component that
// painted last.
struct Registry {
  // Kept in paint order, which hover_at relies on to test the tree painted last first.
  std::vector<Painted> trees;
  // Gates registration alone: hit tests go on using the listed trees after the pass has closed.
  bool on = false;
  int ox = 0, oy = 0;
  // Points into one of the trees, so it has to be dropped before those are destroyed.
  Doc* hovered = nullptr;
  // Copies rather than pointers, because the exit of an element may be delivered after its tree is
  // gone.
  std::string previous_id, previous_move;
};

Registry& registry() {
  static Registry r;
  return r;
}

// An element's identity: its ID, else "::index" when it has a TITLE or a
// context menu; empty when it has none.
std::string identity(const Doc* e) {
  // An element of index 12 with a TITLE and no ID gives "::12". An empty result makes the event
  // handler treat the element as if nothing were hovered.
  if (e == nullptr || e->links == nullptr) return {};
  const ui_html_links_t& l = *e->links;
  if (!l.id.empty()) return l.id;
  if (l.title.empty() && l.oncontextmenu.empty()) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "::%d", e->index);
  return buf;
}

// The member pointer picks which script to read. The result refers to the element's own string, or
// to a shared empty one, so it lives no longer than the element does.
const std::string& script(const Doc* e, std::string ui_html_links_t::*which) {
  static const std::string none;
  return e == nullptr || e->links == nullptr ? none : (*e->links).*which;
}

// Right and bottom edges are exclusive: x 10 with width 5 covers 10 to 14, so adjoining boxes do
// not share a point and an empty box holds none.
bool contains(const ui_rect_t& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Both strings are read before the pointer is cleared, since they come from the hovered element.
void forget_hover() {
  Registry& r = registry();
  r.previous_id = identity(r.hovered);
  r.previous_move = script(r.hovered, &ui_html_links_t::onmousemove);
  r.hovered = nullptr;
}

// Finds the element under the pointer and leaves the previous strings ready for the comparison
// that the event handler makes next.
void hover_at(int x, int y) {
  Registry& r = registry();
  Doc* found = nullptr;
  const int px = x - r.ox, py = y - r.oy;
  for (auto it = r.trees.rbegin(); it != r.trees.rend() && found == nullptr; ++it) {
    if (contains(it->clip, px, py)) found = _ui_html_hit(it->tree, px - it->ox, py - it->oy);
  }
  // With nothing hovered the previous values stay: a new pass keeps them
  // for the exit of what was hovered before it.
  if (found == r.hovered) {
    // Still on the same element: its own identity is stored as the previous one, so the handler
    // sees no change. forget_hover also clears the pointer, hence the assignment that restores it.
    if (found != nullptr) {
      forget_hover();
      r.hovered = found;
    }
    return;
  }
  if (r.hovered != nullptr) forget_hover();
  r.hovered = found;
}

// The validity test comes first because the two calls after it are made on the component.
bool takes(DBHandle c, int action) {
  return db_key_is_valid(c) != 0 && _ui_krn_action_is_set(c, action) != 0 &&
         _ui_env_comp_accepts_input(c) != 0;
}

void set_text(DBHandle c, int attribute, const std::string& text) {
  _ui_attr_modify_int(c, attribute, text.c_str());
}

// _HTMLID and _HTMLAction, then the action.
void deliver(DBHandle c, int action, const std::string& id, const std::string& text) {
  set_text(c, UI_htmlid_Attr, id);
  // A component without this attribute still gets its ID and the action. Both values are set
  // before delivery so that the action's code can read them.
  if (_ui_krn_has_attr(c, UI_html_action_Attr) != 0) set_text(c, UI_html_action_Attr, text);
  _ui_krn_deliver_action(c, action, 1);
}

// No element, or one without links, clears both the help text and the menu name. An element with
// an empty title or menu script leaves the matching setting as it was.
void show_help(DBHandle c, const Doc* e) {
  if (e == nullptr || e->links == nullptr) {
    _ui_help_set_text_override(nullptr);
    _ui_krn_set_popup_menu_name(nullptr);
    return;
  }
  const ui_html_links_t& l = *e->links;
  if (!l.title.empty()) {
    _ui_help_set_text_override(l.title.c_str());
    if (db_key_is_valid(c) != 0) _ui_help_event(c, UI_HELP_MOVE);
  }
  if (!l.oncontextmenu.empty()) _ui_krn_set_popup_menu_name(l.oncontextmenu.c_str());
}

}  // namespace
}  // namespace he

// The order of these calls becomes the stacking order for hit tests. Outside an open pass the call
// does nothing.
void _ui_html_register_painted(ui_html_doc_t* root, const ui_rect_t& clip, int ox, int oy) {
  he::Registry& r = he::registry();
  if (r.on) r.trees.push_back(he::Painted{root, clip, ox, oy, false});
}

// Searches the listed trees whether or not the pass is still open. On true the tree must stay
// alive, as it can still be hit and hovered until the next pass opens; on false it is not held
// here.
bool _ui_html_release_later(ui_html_doc_t* root) {
  for (he::Painted& p : he::registry().trees) {
    if (p.tree == root) return p.pending = true;
  }
  return false;
}

// Opens a paint pass with its origin at x, y. The hover is forgotten first, because that reads the
// element's strings, and only then are the trees handed over earlier destroyed.
int _ui_html_clear_hover_row(int x, int y) {
  he::Registry& r = he::registry();
  if (r.hovered != nullptr) {
    _ui_help_set_text_override(nullptr);
    _ui_krn_set_popup_menu_name(nullptr);
    he::forget_hover();
  }
  std::vector<he::Painted> trees;
  // The list is emptied before anything is destroyed, so a call that comes back into the registry
  // meanwhile finds no old tree.
  trees.swap(r.trees);
  for (he::Painted& p : trees) {
    if (p.pending) _ui_html_destroy(&p.tree, 0);
  }
  r.ox = x;
  r.oy = y;
  r.on = true;
  return 0;
}

// Ends registration but keeps the trees, which serve pointer events until another pass opens.
int _ui_html_reset_paint_flag_row() {
  he::registry().on = false;
  return 0;
}

// A point outside an element's box rules out its whole subtree. An element with children is not
// returned itself: a gap between its children counts as a miss. Children are tried in order and
// the first hit wins.
ui_html_doc_t* _ui_html_hit(ui_html_doc_t* e, int x, int y) {
  if (e == nullptr || !he::contains({e->x, e->y, e->width, e->height}, x, y)) return nullptr;
  if (!e->children.empty()) {
    for (ui_html_doc_t* c : e->children) {
      if (ui_html_doc_t* hit = _ui_html_hit(c, x, y)) return hit;
    }
    return nullptr;
  }
  // Text over several lines has a box that also covers blank room beside its shorter lines, so
  // each fragment is tested on its own. Fragment heights leave out the descent, which is added
  // back.
  if (e->fragments.size() <= 1) return e;
  for (const ui_html_box_t& f : e->fragments) {
    if (he::contains({f.x, f.y, f.width, f.height + e->descent}, x, y)) return e;
  }
  return nullptr;
}

// Updates the hover for the action, reports exit and enter when the identity changed, then handles
// the buttons. Returns 1 once an activation was delivered, or for the right button when the
// component has the HTML action set; otherwise 0.
int _ui_html_handle_event_row(DBHandle c, int action, int x, int y) {
  he::Registry& r = he::registry();
  if (action == he::kMove || action == he::kLButtonArm || action == he::kRButtonArm) {
    he::hover_at(x, y);
  } else if (action == he::kEnter) {
    // Drops the trees of the component painted before, then closes the pass just opened, so
    // nothing can be hit until a new paint registers trees.
    _ui_html_clear_hover_row(0, 0);
    r.on = false;
  } else if (action == he::kExit) {
    // A far-off position sends leaving the component through the same path as moving onto empty
    // space.
    he::hover_at(-32768, -32768);
  }
  const ui_html_doc_t* e = r.hovered;
  const std::string id = he::identity(e);
  // Identities are compared, not pointers: an element with the same ID in a newly painted tree
  // counts as still hovered, and gets no exit and enter pair.
  if (id != r.previous_id) {
    if (!r.previous_id.empty()) {
      _ui_help_set_text_override(nullptr);
      if (db_key_is_valid(c) != 0) _ui_help_event(c, UI_HELP_LEAVE);
      _ui_krn_set_popup_menu_name(nullptr);
      if (!r.previous_move.empty() && he::takes(c, he::kHtmlExit))
        he::deliver(c, he::kHtmlExit, r.previous_id, r.previous_move);
    }
    // Cleared once reported, so the same exit is not delivered again by the next event.
    r.previous_id.clear();
    r.previous_move.clear();
    if (id.empty()) return 0;
    he::show_help(c, e);
    const std::string& move = he::script(e, &ui_html_links_t::onmousemove);
    if (!move.empty() && he::takes(c, he::kHtmlEnter)) he::deliver(c, he::kHtmlEnter, id, move);
  } else {
    // Same identity as before: the help is refreshed, but no enter action is repeated.
    he::show_help(c, e);
  }
  if (id.empty()) return 0;
  if (action == he::kLButtonArm) {
    const std::string& click = he::script(e, &ui_html_links_t::onclick);
    if (click.empty() || !he::takes(c, he::kHtmlActivate)) return 0;
    he::deliver(c, he::kHtmlActivate, id, click);
    return 1;
  }
  if (action == he::kRButtonArm) {
    const std::string& menu = he::script(e, &ui_html_links_t::oncontextmenu);
    if (menu.empty() || db_key_is_valid(c) == 0 || _ui_env_comp_accepts_input(c) == 0) return 0;
    // Read before delivery, whose code might change it. Delivery is called either way, so the ID
    // and menu text are set even when the result is 0.
    const int bound = _ui_krn_action_is_set(c, he::kHtmlRButtonArm) != 0 ? 1 : 0;
    he::deliver(c, he::kHtmlRButtonArm, id, menu);
    return bound;
  }
  return 0;
}

namespace he {
namespace {

// The dump and its runs: each run's length and the index of its element.
struct Dump {
  std::u16string* text;
  std::vector<int>* lengths;
  std::vector<int>* indices;
  bool markup;

  // Lengths and indices grow in step, and the lengths add up to the text's size. A negative index
  // means "no element of its own" and joins the run before it: "ab" for 3, a line feed for -1 and
  // "c" for 4 give lengths 3, 1 and indices 3, 4.
  void add(const std::u16string& piece, int index) {
    if (piece.empty()) return;
    text->append(piece);
    const int n = static_cast<int>(piece.size());
    if (indices->empty() || (index >= 0 && index != indices->back())) {
      lengths->push_back(n);
      indices->push_back(index);
    } else {
      lengths->back() += n;
    }
  }
  void add(const char* ascii, int index) {
    add(std::u16string(ascii, ascii + std::char_traits<char>::length(ascii)), index);
  }
};

// The lowest byte is printed first: colour 0x332211 comes out as 112233.
void rgb_tag(const char* before, ui_color_t colour, const char* after, int index, Dump* d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%02x%02x%02x%s", before, colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF, after);
  d->add(buf, index);
}

// Markup tags would read "&", "<" and ">" of the text as their own.
std::u16string escaped(const std::u16string& text) {
  std::u16string out;
  // One pass over the source, so the ampersand that a replacement brings in is not replaced again.
  for (const char16_t c : text) {
    if (c == u'&')
      out += u"&amp;";
    else if (c == u'<')
      out += u"&lt;";
    else if (c == u'>')
      out += u"&gt;";
    else
      out += c;
  }
  return out;
}

// Opening tags carry the element's index and closing ones -1, so tags and text form one run: two
// bold letters give 3 + 2 + 4 = 9 characters under one index.
void dump_run(const Doc* e, Dump* d) {
  const std::u16string& text = e->run().text;
  if (!d->markup) return d->add(text, e->index);
  const uint32_t f = e->run_flags;
  const int i = e->index;
  struct Tag {
    uint32_t flag;
    const char *open, *close;
  };
  static const Tag kTags[] = {{UI_HTML_BOLD, "<B>", "</B>"},
                              {UI_HTML_ITALIC, "<I>", "</I>"},
                              {UI_HTML_UNDERLINE, "<U>", "</U>"},
                              {UI_HTML_STRIKE, "<STRIKE>", "</STRIKE>"}};
  if (e->text_color != -1) rgb_tag("<FONT color=#", e->text_color, ">", i, d);
  if (e->background != -1) rgb_tag("<SPAN style=\"background:#", e->background, "\">", i, d);
  for (const Tag& t : kTags) {
    if ((f & t.flag) != 0) d->add(t.open, i);
  }
  const char* script = (f & UI_HTML_SUB) != 0 ? "SUB" : (f & UI_HTML_SUPER) != 0 ? "SUP" : nullptr;
  if (script != nullptr) d->add((std::string("<") + script + ">").c_str(), i);
  d->add(escaped(text), i);
  if (script != nullptr) d->add((std::string("</") + script + ">").c_str(), -1);
  // Closed in the reverse of the opening order, which keeps the tags properly nested.
  for (auto t = std::rbegin(kTags); t != std::rend(kTags); ++t) {
    if ((f & t->flag) != 0) d->add(t->close, -1);
  }
  if (e->background != -1) d->add("</SPAN>", -1);
  if (e->text_color != -1) d->add("</FONT>", -1);
}

// Whether e gave any text.
bool dump(const Doc* e, Dump* d) {
  const size_t before = d->text->size();
  const auto children = [e, d] {
    bool any = false;
    // The recursive call stands left of the "or" so that it runs for each child, even after one
    // has given text.
    for (const Doc* c : e->children) any = dump(c, d) || any;
    return any;
  };
  switch (e->kind) {
    case UI_HTML_TEXT: dump_run(e, d); break;
    case UI_HTML_LINE_END:
    case UI_HTML_LINE_BREAK: d->add("\n", -1); break;
    case UI_HTML_RULE: d->add((std::string(80, '-') + "\n").c_str(), e->index); break;
    case UI_HTML_QUOTE:
    case UI_HTML_PARAGRAPH:
    case UI_HTML_DLIST:
    case UI_HTML_TERM:
    case UI_HTML_DOCUMENT:
      // The line feed depends on the children having given text, so empty blocks leave no blank
      // lines.
      if (children()) d->add("\n", -1);
      break;
    case UI_HTML_TABLE:
    case UI_HTML_DESC:
      for (const Doc* c : e->children) {
        if (dump(c, d)) d->add("\n", -1);
      }
      break;
    case UI_HTML_ROW:
      for (size_t k = 0; k < e->children.size(); ++k) {
        // A space separates a cell that gave text from the next one; the last cell gets none.
        if (dump(e->children[k], d) && k + 1 < e->children.size()) d->add(" ", -1);
      }
      break;
    case UI_HTML_CELL:
    case UI_HTML_LIST: children(); break;
    case UI_HTML_ITEM: {
      const WCHAR* marker = _ui_html_marker_text(e->list().marker_type, e->list().item_number);
      if (marker != nullptr) d->add(std::u16string(marker) + u" ", e->index);
      children();
      break;
    }
    default: break;
  }
  return d->text->size() > before;
}

}  // namespace
}  // namespace he

int _ui_html_selection_text(const ui_html_doc_t* root, int markup, std::u16string* text,
                            std::vector<int>* lengths, std::vector<int>* indices) {
  if (root == nullptr || text == nullptr || lengths == nullptr || indices == nullptr) return -1;
  // Built in locals, so the caller's three outputs stay untouched when the tree gives no text and
  // the call returns -1.
  std::u16string t;
  std::vector<int> l, i;
  t.reserve(1024);
  l.reserve(16);
  i.reserve(16);
  he::Dump d{&t, &l, &i, markup != 0};
  if (!he::dump(root, &d)) return -1;
  *text = std::move(t);
  *lengths = std::move(l);
  *indices = std::move(i);
  return 0;
}

namespace he {
namespace {

bool in_fragment(const Doc* e, const ui_html_box_t& f, int x, int y) {
  return contains({f.x, f.y, f.width, f.height + e->descent}, x, y);
}

bool word_char(const std::u16string& text, int i) {
  return btk_u_iswalnum(text[static_cast<size_t>(i)]) != 0;
}

// The ends of the run of characters of the class of the one at n.
int class_start(const std::u16string& text, int n) {
  // The index must be that of an existing character. In "ab, cd" index 1 gives 0 here, while index
  // 2 starts and class_end stops at 4, the comma and space forming one run.
  const bool word = word_char(text, n);
  while (n > 0 && word_char(text, n - 1) == word) --n;
  return n;
}
int class_end(const std::u16string& text, int n) {
  const bool word = word_char(text, n);
  const int size = static_cast<int>(text.size());
  while (n < size && word_char(text, n) == word) ++n;
  return n;
}

// Turns a point into a character position. Flag 1 sets the start, 2 extends to the edge of a word,
// 1 and 2 together select the word under the point; 4 and 8 steer the direction of extension.
void select_in_run(Doc* e, int x, int y, int flags) {
  ui_html_run_t& r = e->run();
  // Stays 0 when no later fragment holds the point, which makes the first line the fallback.
  size_t k = 0;
  for (size_t i = 1; i < e->fragments.size(); ++i) {
    if (in_fragment(e, e->fragments[i], x, y)) k = i;
  }
  // Characters in the lines before the hit one. With 12 of them and index 3 within the line, the
  // position is 15.
  int before = 0;
  for (size_t i = 0; i < k && i < r.fragment_chars.size(); ++i) before += r.fragment_chars[i];
  const int count =
      k < r.fragment_chars.size() ? r.fragment_chars[k] : static_cast<int>(r.text.size());
  const std::u16string piece =
      r.text.substr(static_cast<size_t>(before), static_cast<size_t>(count));
  ui_text_info_t info{};
  info.style = e->style;
  info.style_part = e->style_part;
  info.style_state = e->style_state;
  const ui_html_box_t& f = e->fragments[k];
  int n =
      before + std::max(0, _ui_rich_text_index_at_x(piece.c_str(), &info, 10, e->font, x - f.x));
  const int size = static_cast<int>(r.text.size());
  n = std::min(n, size);
  // Empty text has no character to look at, and the index computed below would be -1.
  if (size == 0) {
    if ((flags & 1) != 0) r.sel_start = 0;
    r.sel_end = 0;
    return;
  }
  // The position may stand after the last character, but the word functions need an index inside
  // the text.
  const int at = std::min(n, size - 1);
  if ((flags & 3) == 3) {
    r.sel_start = class_start(r.text, at);
    r.sel_end = class_end(r.text, at);
    return;
  }
  if ((flags & 1) != 0) r.sel_start = n;
  if ((flags & 2) != 0) {
    // Flag 8 compares with the start set by an earlier call: when that lies before the point the
    // end moves to the word's end, otherwise back to its beginning.
    const bool forward = (flags & 4) != 0 || ((flags & 8) != 0 && r.sel_start < n);
    n = forward ? class_end(r.text, at) : class_start(r.text, at);
  }
  r.sel_end = n;
}

}  // namespace
}  // namespace he

// Returns the element the selection landed in. Containers hold no selection: one is returned as it
// is for a point in its left half, while the right half goes on to its last leaf.
ui_html_doc_t* _ui_html_select_at(ui_html_doc_t* e, int x, int y, int flags) {
  if (e == nullptr) return nullptr;
  if (e->kind == UI_HTML_TEXT) {
    he::select_in_run(e, x, y, flags);
    return e;
  }
  if (e->kind == UI_HTML_IMAGE || e->kind == UI_HTML_RULE) {
    // Images and rules have two sides, 0 and 1: at x 10 with width 20, side 1 begins at 20.
    const int side = x >= e->x + e->width / 2 ? 1 : 0;
    int& anchor = e->kind == UI_HTML_IMAGE ? e->picture().anchor_side : e->rule().anchor_side;
    int& focus = e->kind == UI_HTML_IMAGE ? e->picture().focus_side : e->rule().focus_side;
    if ((flags & 1) != 0) {
      anchor = side;
      // With flag 2 the other end goes to the opposite side, which selects the whole object.
      focus = (flags & 2) != 0 ? 1 - side : side;
    } else {
      focus = side;
    }
    return e;
  }
  if (x < e->x + e->width / 2 || e->children.empty()) return e;
  ui_html_doc_t* last = e;
  while (!last->children.empty()) last = last->children.back();
  // A point far to the right and below stands for the end of the leaf. The recursion stops there,
  // because the leaf has no children.
  return _ui_html_select_at(last, 65535, 65535, flags);
}

int _ui_html_get_selection(const ui_html_doc_t* e, int* start, int* end) {
  if (start == nullptr || end == nullptr) return -1;
  *start = *end = -1;
  if (e == nullptr) return -1;
  // Stands for "to the end": in a text of 5 characters a selection from 2 to 5 is reported as 2
  // and 2147483647. Kinds that hold no selection give -1 for both, with result 0.
  constexpr int kAll = 2147483647;
  if (e->kind == UI_HTML_TEXT) {
    const int size = static_cast<int>(e->run().text.size());
    *start = e->run().sel_start >= size ? kAll : e->run().sel_start;
    *end = e->run().sel_end >= size ? kAll : e->run().sel_end;
  } else if (e->kind == UI_HTML_IMAGE || e->kind == UI_HTML_RULE) {
    const int a = e->kind == UI_HTML_IMAGE ? e->picture().anchor_side : e->rule().anchor_side;
    const int f = e->kind == UI_HTML_IMAGE ? e->picture().focus_side : e->rule().focus_side;
    *start = a != 0 ? kAll : 0;
    *end = f != 0 ? kAll : 0;
  }
  return 0;
}

// Takes what _ui_html_get_selection returned: a huge value is cut to the text's size or means side
// 1. A negative value leaves that end unchanged.
int _ui_html_set_selection(ui_html_doc_t* e, int start, int end) {
  if (e == nullptr) return -1;
  if (e->kind == UI_HTML_TEXT) {
    const int size = static_cast<int>(e->run().text.size());
    if (start >= 0) e->run().sel_start = std::min(start, size);
    if (end >= 0) e->run().sel_end = std::min(end, size);
  } else if (e->kind == UI_HTML_IMAGE || e->kind == UI_HTML_RULE) {
    int& anchor = e->kind == UI_HTML_IMAGE ? e->picture().anchor_side : e->rule().anchor_side;
    int& focus = e->kind == UI_HTML_IMAGE ? e->picture().focus_side : e->rule().focus_side;
    if (start >= 0) anchor = start > 0 ? 1 : 0;
    if (end >= 0) focus = end > 0 ? 1 : 0;
  }
  return 0;
}

// Finds the element at the point or, failing that, one whose right and bottom edges lie beyond it,
// so a point in a gap still yields something near.
ui_html_doc_t* _ui_html_hit_display(ui_html_doc_t* e, int x, int y) {
  if (e == nullptr || x >= e->x + e->width || y >= e->y + e->height) return nullptr;
  const auto holds = [x, y](const ui_html_doc_t* d) {
    if (d->fragments.empty()) return he::contains({d->x, d->y, d->width, d->height}, x, y);
    for (const ui_html_box_t& f : d->fragments) {
      if (he::in_fragment(d, f, x, y)) return true;
    }
    return false;
  };
  ui_html_doc_t* candidate = e->fragments.empty() ? e : nullptr;
  for (const ui_html_box_t& f : e->fragments) {
    if (f.x + f.width > x && f.y + f.height + e->descent > y) candidate = e;
  }
  if (x < e->x || y < e->y) return candidate;
  // Walks from the last child backwards. A result that really holds the point wins at once;
  // otherwise each one replaces the last, which leaves the earliest child in order.
  for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) {
    ui_html_doc_t* found = _ui_html_hit_display(*it, x, y);
    if (found == nullptr) continue;
    if (holds(found)) return found;
    candidate = found;
  }
  return candidate;
}
