// The HTMLWindow's behaviour: the event core its native parts feed
// (selection by the mouse, link hover and activation, auto-scroll), the
// keys, scrolling, the wheel, the selected text, and finding and replacing
// text.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "container_common.h"
#include "htmlwindow_internal.h"
#include "htmlwindow_text.h"
#include "plat/text.h"
#include "uicomponents/display_flags.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/focus.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/instances.h"
#include "uistyles/clipboard.h"

namespace htmw {

namespace {


// The last press, for double clicks.
struct last_press {
  // Zero stands for no press to pair with; event writes it back after a double click.
  long time = 0;
  int x = 0, y = 0;
  DBHandle component = DB_HANDLE_ERROR;
};
// One record serves every HTMLWindow, which is why the press also keeps its component: presses in
// two different windows must not pair up.
last_press& pressed() {
  static last_press p;
  return p;
}

// An element whose links record only names an anchor has an empty href and does not count as a
// link.
bool has_link(const ui_html_doc_t* e) { return e != nullptr && e->links != nullptr && !e->links->href.empty(); }

void help(DBHandle c, int kind) { uit()._ui_help_event(c, kind); }

void redraw(DBHandle c) { update(c, kRedraw); }

// The element under a point of the text area; hover sets _Link, the help
// text and the cursor.
ui_html_doc_t* hover(DBHandle c, int x, int y, bool focus) {
  // Event coordinates are relative to the visible area, so the scroll position is added and the
  // inner shadow taken off: x 10 with a scroll position of 100 and a shadow of 2 looks up document
  // x 108.
  ui_html_doc_t* root = tree(c);
  if (root == nullptr) return nullptr;
  const int s = get(c, UI_html_list_inner_shadow_Attr);
  const int dx = x + get(c, UI_html_hscroll_pos_Attr) - s, dy = y + get(c, UI_html_vscroll_pos_Attr) - s;
  auto* cached = static_cast<ui_html_doc_t*>(ctnr::get_ptr(c, UI_html_object_Attr));
  ui_html_doc_t* start = root;
  // The element found last time is tried first while the point is still inside its box, which
  // spares a walk from the root on most small moves.
  if (cached != nullptr && dx >= cached->x && dy >= cached->y && dx < cached->x + cached->width &&
      dy < cached->y + cached->height)
    start = cached;
  ui_html_doc_t* found = _ui_html_hit(start, dx, dy);
  // The box may contain the point although nothing in that element is hit, so the whole tree gets
  // a second try.
  if (found == nullptr && start != root) found = _ui_html_hit(root, dx, dy);
  _ui_attr_modify_value(c, UI_html_object_Attr, static_cast<void*>(found));
  if (found != start) {
    // The help text is wide text, as the link's title is.
    const std::u16string tip = found != nullptr && found->links != nullptr && !found->links->title.empty()
                                   ? found->links->title
                                   : std::u16string(wide_of(c, UI_default_help_text_Attr));
    _ui_attr_modify(c, UI_help_text_Attr, tip.c_str(), 0);
    help(c, 7);
    // Off a link this is the empty string, which clears UI_link_Attr; follow_link then does
    // nothing when the button is released there.
    const std::string link = has_link(found) ? found->links->href : std::string();
    _ui_attr_modify(c, UI_link_Attr, link.c_str(), 0);
  }
  const char* cursor = has_link(found)                                ? "UI link cursor image"
                       : found != nullptr && found->kind == UI_HTML_TEXT ? "UI ibeam cursor image"
                                                                        : "";
  _ui_attr_modify(c, UI_html_cursor_Attr, cursor, 0);
  // Only a press asks for this. Pressing a link gives it the link focus, and pressing anywhere
  // else takes the focus away with -1.
  if (focus) put(c, UI_focus_item_Attr, has_link(found) ? found->index : -1);
  return found;
}

// Sets the selection end at a point of the text area (mode 1 new anchor,
// 2 by words); 1 when it changed.
int select_at(DBHandle c, int x, int y, int mode, bool with_redraw) {
  ui_html_doc_t* root = tree(c);
  if (root == nullptr) return 0;
  const int s = get(c, UI_html_list_inner_shadow_Attr);
  // Clamping to the document lets a drag outside it still select up to the nearest edge.
  const int dx = std::clamp(x + get(c, UI_html_hscroll_pos_Attr) - s, 0, get(c, UI_html_max_width_Attr));
  const int dy = std::clamp(y + get(c, UI_html_vscroll_pos_Attr) - s, 0, get(c, UI_html_max_height_Attr));
  ui_html_doc_t* at = _ui_html_hit_display(root, dx, dy);
  if (at == nullptr) return 0;
  const int anchor = get(c, UI_html_sel_anchor_pos_Attr), caret = get(c, UI_html_caret_pos_Attr);
  // Selecting by words without a new anchor also tells _ui_html_select_at on which side of the
  // anchor element the hit lies: 4 after it, 8 on it, 16 before it. With the anchor at 5 and a hit
  // on element 8, mode 2 becomes 6.
  if ((mode & 2) != 0 && (mode & 1) == 0) mode |= at->index > anchor ? 4 : at->index == anchor ? 8 : 16;
  const auto list = elements(c);
  // The caret element's range is noted before the selection changes, because the comparison below
  // is the only way to tell that nothing moved. The caret may be out of range after the tree
  // changed, and then -1 stays.
  int before[2] = {-1, -1};
  if (caret >= 0 && caret < static_cast<int>(list.size())) _ui_html_get_selection(list[caret], &before[0], &before[1]);
  ui_html_doc_t* holder = _ui_html_select_at(at, dx, dy, mode);
  if (holder == nullptr) return 0;
  put(c, UI_html_caret_pos_Attr, holder->index);
  if ((mode & 1) != 0) put(c, UI_html_sel_anchor_pos_Attr, holder->index);
  int after[2] = {-1, -1};
  _ui_html_get_selection(holder, &after[0], &after[1]);
  // A drag that stays within the same character ends here, without a repaint. With a new anchor,
  // the anchor element must be unchanged as well.
  if (holder->index == caret && ((mode & 1) == 0 || holder->index == anchor) && before[0] == after[0] &&
      before[1] == after[1])
    return 0;
  if (with_redraw) redraw(c);
  return 1;
}

// The document's text in pieces, with the element of each.
struct pieces {
  // The two lists run in parallel: piece i is the next lengths[i] units of text and belongs to
  // element indices[i]. A piece's start is therefore the sum of the lengths before it.
  std::u16string text;
  std::vector<int> lengths, indices;
};
// False without a tree or when the text cannot be collected; out is then not to be used.
bool document(DBHandle c, bool rich, pieces* out) {
  ui_html_doc_t* root = tree(c);
  return root != nullptr && _ui_html_selection_text(root, rich ? 1 : 0, &out->text, &out->lengths, &out->indices) == 0;
}

// The offsets in the document's plain text of the selection's ends.
void selection_offsets(DBHandle c, const pieces& p, long long* anchor, long long* caret) {
  // Which end of an element's range counts depends on the direction. Forward, the anchor element
  // is selected from s and the caret element up to t; backward it is the reverse. With pieces of
  // 10, 5 and 8 units, an anchor at 4 in the first and a caret at 3 in the third give offsets 4
  // and 18. The clamp turns a -1 into the piece's start.
  const auto list = elements(c);
  const int a = get(c, UI_html_sel_anchor_pos_Attr), k = get(c, UI_html_caret_pos_Attr);
  *anchor = *caret = 0;
  long long at = 0;
  for (size_t i = 0; i < p.lengths.size(); ++i) {
    const int e = p.indices[i];
    if (e >= 0 && e < static_cast<int>(list.size()) && (e == a || e == k)) {
      int s = 0, t = 0;
      _ui_html_get_selection(list[e], &s, &t);
      const long long len = p.lengths[i];
      if (e == a) *anchor = at + std::clamp<long long>(a == k ? s : (a < k ? s : t), 0, len);
      if (e == k) *caret = at + std::clamp<long long>(a == k ? t : (a < k ? t : s), 0, len);
    }
    at += p.lengths[i];
  }
}

void autoscroll_start(DBHandle c, int x, int y);

// One auto-scroll step toward a point outside the text; whether it scrolled.
bool autoscroll_tick(DBHandle c, int x, int y) {
  // Only one direction is served per step, with left tested first, then up, right and down. A
  // point outside at a corner scrolls sideways until it no longer lies to the left.
  const int w = get(c, UI_html_width_Attr), h = get(c, UI_html_height_Attr);
  int d = 0, id = 0;
  bool vertical = false;
  if (-x >= 1) {
    d = -x, id = UI_KEY_ID_LEFT;
  } else if (-y >= 1) {
    d = -y, id = UI_KEY_ID_UP, vertical = true;
  } else if (x - w - 1 >= 1) {
    d = x - w - 1, id = UI_KEY_ID_RIGHT;
  } else if (y - h - 1 >= 1) {
    d = y - h - 1, id = UI_KEY_ID_DOWN, vertical = true;
  } else {
    return false;
  }
  // The step grows with the distance: up to 31 pixels outside scrolls one line, 32 to 63 two
  // lines, and so on.
  const int scrolled = scroll(c, vertical, id, d / 32 + 1, 0, false);
  // The selection follows after the scroll, since the same point now lies over newly shown text.
  // Both calls leave out the redraw so that one update covers them.
  const int changed = select_at(c, x, y, get(c, UI_html_selecting_words_Attr) != 0 ? 2 : 0, false);
  if (scrolled != 0 || changed != 0) update(c, kRedraw | kSyncHorz | kSyncVert);
  // A selection change alone does not count, so the timer ends once the view reaches the end of
  // its range.
  return scrolled != 0;
}

// The data argument is the component's handle itself, not a pointer to anything, so the handle is
// checked with alive before use in case the component went away between two ticks.
int autoscroll_timer(void* data, void* argument) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  if (!alive(c)) return 0;
  const auto packed = static_cast<int32_t>(reinterpret_cast<intptr_t>(argument));
  // The low half is read as a signed 16-bit number and the high half by a shift that keeps the
  // sign. The point (-5, 300) is packed as 19726331, whose halves give back -5 and 300.
  const int x = static_cast<int16_t>(packed & 0xFFFF), y = packed >> 16;
  if (autoscroll_tick(c, x, y)) return 1;
  // The stored timer is forgotten before the callback ends itself with 0, so autoscroll_kill will
  // not later kill a timer that has finished.
  _ui_attr_modify_value(c, UI_html_scroll_timer_Attr, static_cast<void*>(nullptr));
  return 0;
}

void autoscroll_kill(DBHandle c) {
  if (auto* t = static_cast<ui_timer_t*>(ctnr::get_ptr(c, UI_html_scroll_timer_Attr)); t != nullptr) _ui_timer_kill(t);
  _ui_attr_modify_value(c, UI_html_scroll_timer_Attr, static_cast<void*>(nullptr));
}

// The caller must have called autoscroll_kill first: the attribute holds one timer, and a second
// one stored over it could no longer be killed. Each coordinate has to fit in 16 signed bits. The
// point stays fixed for this timer's life; a mouse move replaces the timer.
void autoscroll_start(DBHandle c, int x, int y) {
  const intptr_t packed = static_cast<intptr_t>(static_cast<int32_t>(y * 65536 + (x & 0xFFFF)));
  ui_timer_t* t = _ui_timer_add(UI_AUTO_SCROLL_PERIOD, autoscroll_timer, reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                                reinterpret_cast<void*>(packed));
  _ui_attr_modify_value(c, UI_html_scroll_timer_Attr, static_cast<void*>(t));
}

// Shows an element with a margin in percent of the height.
void show_element(DBHandle c, int index, int margin_percent, bool with_redraw) {
  const auto list = elements(c);
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  const ui_html_doc_t* e = list[index];
  // With a height of 300 and 33 percent the margin is 99. From position 0, an element at y 500
  // lies below 201, so the view goes to 500 + 99 - 300 = 299 and shows it 201 pixels down.
  const int h = get(c, UI_html_height_Attr), w = get(c, UI_html_width_Attr), margin = margin_percent * h / 100;
  const int vpos = get(c, UI_html_vscroll_pos_Attr), hpos = get(c, UI_html_hscroll_pos_Attr);
  int moved = 0;
  if (e->y < vpos + margin) {
    // Key id 0 makes scroll take the position as given, and scroll clamps it, so the margin may
    // shrink near either end of the document.
    moved |= scroll(c, true, 0, 0, e->y - margin, false);
  } else if (e->y > vpos + h - margin) {
    moved |= scroll(c, true, 0, 0, e->y + margin - h, false);
  }
  if (e->x < hpos) {
    moved |= scroll(c, false, 0, 0, e->x, false);
  } else if (e->x > hpos + w) {
    moved |= scroll(c, false, 0, 0, e->x - w, false);
  }
  if (moved != 0 && with_redraw) redraw(c);
}

int move_link_focus(DBHandle c, bool forward, bool with_scroll) {
  const auto list = elements(c);
  // An f of -1 means no link has the focus. Forward then starts at element 0, and backward skips
  // its first loop and enters at the last link.
  const int n = static_cast<int>(list.size()), f = get(c, UI_focus_item_Attr, -1);
  int found = -1;
  if (forward) {
    for (int i = std::max(f + 1, 0); i < n && found < 0; ++i)
      if (has_link(list[i])) found = i;
    // Wrapping to the first link happens only when there is no other component to go to; otherwise
    // 0 is returned and the caller moves the keyboard focus on.
    if (found < 0 && _ui_krn_get_next_focus(c) == DB_HANDLE_ERROR) {
      for (int i = 0; i < n && found < 0; ++i)
        if (has_link(list[i])) found = i;
    }
  } else {
    for (int i = std::min(f, n) - 1; i >= 0 && found < 0; --i)
      if (has_link(list[i])) found = i;
    if (found < 0 && !(f >= 0 && _ui_krn_get_prev_focus(c) != DB_HANDLE_ERROR)) {
      for (int i = n - 1; i >= 0 && found < 0; --i)
        if (has_link(list[i])) found = i;
    }
  }
  // A wrap that comes back to the only link counts as no move, so that Tab can still leave the
  // component.
  if (found < 0 || found == f) return 0;
  put(c, UI_html_sel_anchor_pos_Attr, 0);
  put(c, UI_html_caret_pos_Attr, 0);
  put(c, UI_focus_item_Attr, found);
  if (with_scroll) {
    show_element(c, found, 33, false);
    redraw(c);
  }
  return 1;
}

void copy(DBHandle c) {
  // Markup is preferred and plain text is only the fallback. With nothing selected both are empty
  // and the clipboard keeps its contents.
  const std::u16string rich = selected_text(c, true);
  if (!rich.empty()) {
    _ui_clipboard_set_va(UI_CLIPBOARD_MARKUP, rich.c_str());
    return;
  }
  const std::u16string plain = selected_text(c, false);
  if (!plain.empty()) _ui_clipboard_set_va(UI_CLIPBOARD_TEXT, plain.c_str());
}

}  // namespace

// ---- Scrolling ------------------------------------------------------------------------------

int scroll(DBHandle c, bool vertical, int key_id, int n, int position, bool with_redraw) {
  // The line and page steps come from the scroll bar, sub component 1 being the vertical one.
  // Without a live bar nothing scrolls, not even to a given position.
  const DBHandle b = _ui_krn_get_sub_component(c, vertical ? 1 : 0);
  if (!alive(b)) return 0;
  const int line = get(b, UI_line_intervals_Attr), page = get(b, UI_page_intervals_Attr);
  const int pos_attr = vertical ? UI_html_vscroll_pos_Attr : UI_html_hscroll_pos_Attr, most = get(c, vertical ? UI_html_vscroll_max_Attr : UI_html_hscroll_max_Attr);
  const int now = get(c, pos_attr);
  // Up and PageUp move a horizontal view right; all else by direction.
  const int sign = vertical ? 1 : -1;
  int to = now;
  switch (key_id) {
    case 0: to = position; break;
    case UI_KEY_ID_LEFT: to = now - n * line; break;
    case UI_KEY_ID_RIGHT: to = now + n * line; break;
    case UI_KEY_ID_UP: to = now - sign * n * line; break;
    case UI_KEY_ID_DOWN: to = now + sign * n * line; break;
    case UI_KEY_ID_PAGE_UP: to = now - sign * n * page; break;
    case UI_KEY_ID_PAGE_DOWN: to = now + sign * n * page; break;
    case UI_KEY_ID_HOME: to = 0; break;
    case UI_KEY_ID_END: to = most; break;
    default: break;
  }
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
  to = std::clamp(to, 0, std::max(most, 0));
  if (to == now) return 0;
  put(c, pos_attr, to);
  update(c, (with_redraw ? kRedraw : 0) | (vertical ? kSyncVert : kSyncHorz));
  return 1;
}

int mousewheel(DBHandle c, int /*x*/, int /*y*/, int code, int count) {
  help(c, 4);
  const int id = ui_key_id(static_cast<ui_keycode_t>(code));
  // Anything but left and right scrolls vertically if there is a vertical range, and otherwise
  // falls back to the horizontal one. The result is 1 even at the end of the range; 0 means there
  // was no suitable range at all.
  if (id != UI_KEY_ID_LEFT && id != UI_KEY_ID_RIGHT && get(c, UI_html_vscroll_max_Attr) > 0) {
    scroll(c, true, id, count, 0, true);
  } else if (get(c, UI_html_hscroll_max_Attr) > 0) {
    scroll(c, false, id, count, 0, true);
  } else {
    return 0;
  }
  return 1;
}

// ---- Links ----------------------------------------------------------------------------------

int follow_link(DBHandle c, bool activate) {
  const std::string link = text_of(c, UI_link_Attr);
  if (link.empty()) return 0;
  // Only the part after the first # is looked up here: "page.htm#top" scrolls to "top", and a link
  // ending in # scrolls nowhere.
  if (const size_t hash = link.find('#'); hash != std::string::npos) {
    const std::string name = link.substr(hash + 1);
    if (!name.empty()) goto_anchor(c, name.c_str(), true);
  }
  // The action runs whether or not the anchor was found. Its handlers may destroy the component,
  // so callers must check alive before touching it again.
  if (activate) _ui_krn_do_action(c, UI_Activate_Action);
  return 1;
}

int goto_anchor(DBHandle c, const char* name, bool with_redraw) {
  const auto list = elements(c);
  int found = -1;
  for (size_t i = 0; i < list.size() && found < 0; ++i) {
    const ui_html_doc_t* e = list[i];
    // Equal lengths are required first, which keeps the loop below within both strings. The first
    // match in document order wins.
    if (e->links == nullptr || e->links->name.size() != std::strlen(name)) continue;
    bool same = true;
    // The casts matter because std::tolower is undefined for negative char values.
    for (size_t k = 0; k < e->links->name.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(e->links->name[k])) ==
             std::tolower(static_cast<unsigned char>(name[k]));
    if (same) found = static_cast<int>(i);
  }
  if (found < 0) return -1;
  // Past the end first, so that the element comes to the top.
  put(c, UI_html_vscroll_pos_Attr, get(c, UI_html_max_height_Attr) + 1);
  // With the position past every element's y, show_element takes its scroll-up branch and goes to
  // the element's own y. Left where it was, an element already in view would not have moved.
  show_element(c, found, 0, false);
  update(c, (with_redraw ? kRedraw : 0) | kSyncVert | kSyncHorz);
  return 0;
}

// ---- Selection ------------------------------------------------------------------------------

void end_selection(DBHandle c) {
  // Once the flag is cleared, mouse moves go back to hovering over links instead of extending the
  // selection.
  put(c, UI_html_selecting_Attr, 0);
  autoscroll_kill(c);
}

std::u16string document_text(DBHandle c, bool rich) {
  pieces p;
  return document(c, rich, &p) ? p.text : std::u16string();
}

namespace {

// Where the text offset lies in a piece: markup tags and entities count as
// none and one character; an end takes the tags that close after it.
size_t piece_offset(std::u16string_view piece, int offset, bool rich, bool end) {
  // Plain text needs no walk; the offset is only held between 0 and the piece's length.
  if (!rich) return std::min(static_cast<size_t>(std::max(offset, 0)), piece.size());
  size_t i = 0;
  int count = 0;
  auto skip_tags = [&]() {
    while (i < piece.size() && piece[i] == u'<') {
      const size_t close = piece.find(u'>', i);
      i = close == std::u16string_view::npos ? piece.size() : close + 1;
    }
  };
  // The walk skips tags and counts characters. In "<b>a&amp;b</b>" an end at offset 2 gives index
  // 9, after the entity, and an end at 3 gives 14, after the closing tag. A < without > runs to
  // the end of the piece, and an & without ; counts as one character.
  for (;;) {
    skip_tags();
    if (i >= piece.size() || count >= offset) break;
    if (piece[i] == u'&') {
      const size_t semi = piece.find(u';', i);
      i = semi == std::u16string_view::npos ? i + 1 : semi + 1;
    } else {
      ++i;
    }
    ++count;
  }
  if (!end) {
    // A start goes back before the tags that open its text.
    size_t back = i;
    // The walk back stops at a closing tag, which belongs to the text before. In "<i>x</i><b>y" a
    // start at offset 1 first reaches 11, then goes back to 8, so <b> is kept and </i> is not.
    while (back > 0 && piece[back - 1] == u'>') {
      const size_t open = piece.rfind(u'<', back - 1);
      if (open == std::u16string_view::npos || (open + 1 < piece.size() && piece[open + 1] == u'/')) break;
      back = open;
    }
    return back;
  }
  return i;
}

}  // namespace

std::u16string selected_text(DBHandle c, bool rich) {
  const auto list = elements(c);
  const int a = get(c, UI_html_sel_anchor_pos_Attr), k = get(c, UI_html_caret_pos_Attr), n = static_cast<int>(list.size());
  // Anchor and caret are element indices that can outlast the tree they were set for, so both are
  // checked against the present list.
  if (a < 0 || k < 0 || a >= n || k >= n) return {};
  const int first = std::min(a, k), last = std::max(a, k);
  int s0 = 0, e0 = 0, s1 = 0, e1 = 0;
  _ui_html_get_selection(list[first], &s0, &e0);
  _ui_html_get_selection(list[last], &s1, &e1);
  // Across several elements the selection runs from the first one's start to the last one's end.
  // Within one element the two offsets can be in either order, so they are sorted.
  int start = s0, end = e1;
  if (first == last) start = std::min(s0, e0), end = std::max(s0, e0);
  if (first == last && start == end) return {};
  pieces p;
  if (!document(c, rich, &p)) return {};
  std::u16string out;
  size_t at = 0;
  bool begun = false;
  for (size_t i = 0; i < p.lengths.size(); ++i) {
    const size_t len = static_cast<size_t>(std::max(p.lengths[i], 0));
    const int e = p.indices[i];
    // The view is cut to the text that remains, so a length that is too large cannot read past it.
    // It points into p.text, which is why results are copied out before p goes.
    std::u16string_view piece(p.text.data() + at, std::min(len, p.text.size() - at));
    at += piece.size();
    if (!begun) {
      if (e != first) continue;
      begun = true;
      const size_t s = piece_offset(piece, start, rich, false);
      // When one element holds both ends, both cuts are made in the same piece and the work is
      // done.
      if (e == last) {
        const size_t t = piece_offset(piece, end, rich, true);
        return std::u16string(piece.substr(s, t > s ? t - s : 0));
      }
      out += piece.substr(s);
      continue;
    }
    if (e == last) {
      out += piece.substr(0, piece_offset(piece, end, rich, true));
      break;
    }
    out += piece;
  }
  return out;
}

void select_all(DBHandle c) {
  const auto list = elements(c);
  if (list.empty()) return;
  ui_html_doc_t* last = list.back();
  // The anchor has to be set first, with mode 1, because the second call, with mode 0, only
  // extends from it. The anchor ends up at the end of the document and the caret at its start.
  ui_html_doc_t* held = _ui_html_select_at(last, last->x + last->width, last->y + last->height, 1);
  if (held != nullptr) put(c, UI_html_sel_anchor_pos_Attr, held->index);
  ui_html_doc_t* first = list.front();
  held = _ui_html_select_at(first, first->x, first->y, 0);
  if (held != nullptr) put(c, UI_html_caret_pos_Attr, held->index);
  redraw(c);
}

// ---- Finding and replacing ------------------------------------------------------------------

int find_text(DBHandle c, const std::u16string& pattern, int forward, int flags, int* found) {
  // The return value is 0 on every path; only found tells whether there was a match.
  if (found != nullptr) *found = 0;
  pieces p;
  // The plain text is used so that the search, the selection's offsets and the pieces all count
  // the same units.
  if (elements(c).empty() || !document(c, false, &p)) return 0;
  long long anchor = 0, caret = 0;
  selection_offsets(c, p, &anchor, &caret);
  htmlw::find_request r;
  r.text = p.text;
  r.pattern = pattern;
  r.anchor = static_cast<int>(anchor);
  r.caret = static_cast<int>(caret);
  r.forward = forward != 0;
  r.flags = flags;
  const int at = htmlw::find(r);
  if (at < 0) return 0;
  // The element holding each end of the match.
  const auto list = elements(c);
  const long long end = at + static_cast<long long>(pattern.size());
  long long offset = 0;
  int start_e = -1, end_e = -1;
  for (size_t i = 0; i < p.lengths.size(); ++i) {
    const long long len = p.lengths[i];
    const int e = p.indices[i];
    if (e >= 0 && e < static_cast<int>(list.size())) {
      // The start belongs to the piece whose text begins there, while the end, being exclusive,
      // stays with the piece it closes. With pieces of 10 and 5, a match of 4 at offset 8 starts
      // at 8 in the first and ends at 2 in the second; a match ending at 10 stays in the first.
      if (start_e < 0 && at >= offset && at < offset + len) {
        start_e = e;
        _ui_html_set_selection(list[e], static_cast<int>(at - offset), -1);
      }
      if (end_e < 0 && end > offset && end <= offset + len) {
        end_e = e;
        // If the match lies in one element, this call repeats the start along with the end,
        // replacing the half-open range set just above.
        _ui_html_set_selection(list[e], start_e == e ? static_cast<int>(at - offset) : -1,
                               static_cast<int>(end - offset));
      }
    }
    offset += len;
  }
  if (start_e < 0 || end_e < 0) return 0;
  put(c, UI_html_sel_anchor_pos_Attr, start_e);
  put(c, UI_html_caret_pos_Attr, end_e);
  show_element(c, end_e, 33, false);
  redraw(c);
  if (found != nullptr) *found = 1;
  return 0;
}

void replace_text(DBHandle c, int start, int end, const std::u16string& text) {
  // The offsets count UTF-16 units of the String attribute, markup included, and not of the
  // displayed text that find_text searches. The attribute itself is kept as UTF-8, hence the two
  // conversions.
  const std::u16string now = plat::to_utf16(text_of(c, UI_string_Attr));
  const std::string next = plat::to_utf8(htmlw::replaced(now, start, end, text));
  _ui_krn_class_modify(c, UI_string_Attr, next.c_str(), 0);
  // Changing the attribute can run other code that destroys the component, so nothing further is
  // written to a dead one.
  if (!alive(c)) return;
  put(c, UI_html_encoding_Attr, 1);
  attr_changed(c, UI_font_name_Attr);
}

// ---- Keys -----------------------------------------------------------------------------------

int key(DBHandle c, int code, bool update_bars) {
  const auto k = static_cast<ui_keycode_t>(code);
  const ui_keycode_t mods = k & (UI_KEY_SHIFT | UI_KEY_CTRL | UI_KEY_ALT);
  int id = ui_key_id(k);
  // The Copy key and Ctrl+C are folded into Insert so that one case handles all three.
  if (id == UI_KEY_ID_COPY || (id == 'C' && mods == UI_KEY_CTRL)) id = UI_KEY_ID_INSERT;
  auto cues = [&]() { _ui_comp_set_display_bit3(c, 1); };
  switch (id) {
    case UI_KEY_ID_INSERT:
      // Insert copies only with Ctrl alone; the Copy key is accepted with any modifiers.
      if (mods != UI_KEY_CTRL && ui_key_id(k) != UI_KEY_ID_COPY && ui_key_id(k) != 'C') return 0;
      copy(c);
      cues();
      return 1;
    case UI_KEY_ID_LEFT:
    // The key counts as taken even when the view was already at its edge and did not move.
    case UI_KEY_ID_RIGHT: scroll(c, false, id, 1, 0, update_bars); cues(); return 1;
    case UI_KEY_ID_UP:
    case UI_KEY_ID_DOWN:
    case UI_KEY_ID_PAGE_UP:
    case UI_KEY_ID_PAGE_DOWN:
    case UI_KEY_ID_HOME:
    case UI_KEY_ID_END: scroll(c, true, id, 1, 0, update_bars); cues(); return 1;
    case UI_KEY_ID_TAB:
      if ((mods & UI_KEY_ALT) != 0 && (mods & UI_KEY_SHIFT) == 0) return 0;
      cues();
      // Ctrl+Tab leaves the component at once. Tab and Shift+Tab walk the links first and pass the
      // key on to _ui_focus_key only when no other link takes the focus.
      if ((mods & UI_KEY_CTRL) != 0 || move_link_focus(c, (mods & UI_KEY_SHIFT) == 0, true) == 0)
        _ui_focus_key(c, code);
      return 1;
    case UI_KEY_ID_RETURN:
    case UI_KEY_ID_SPACE: {
      // A modified Return or Space that is registered as an accelerator is left for that
      // accelerator.
      if (mods != 0 && _ui_key_is_command(code) != 0 && _ui_krn_has_accelerator(c, code) != 0) return 0;
      const auto list = elements(c);
      const int f = get(c, UI_focus_item_Attr, -1);
      if (f < 0 || f >= static_cast<int>(list.size()) || !has_link(list[f])) return 0;
      // follow_link reads UI_link_Attr, which may still hold the link under the mouse, so the
      // focused link is written there first.
      _ui_attr_modify(c, UI_link_Attr, list[f]->links->href.c_str(), 0);
      const int followed = follow_link(c, true);
      if (followed != 0 && alive(c)) cues();
      return followed;
    }
    default: return 0;
  }
}

// ---- The event core -------------------------------------------------------------------------

void event(DBHandle c, int code, long time, int key_code, const POINT* point) {
  if (!alive(c)) return;
  const int x = point != nullptr ? point->x : 0, y = point != nullptr ? point->y : 0;
  switch (code) {
    case UI_Arm_Action: {
      ui_html_doc_t* over = hover(c, x, y, true);
      // A press on a link starts no selection, so dragging from a link selects nothing.
      if (has_link(over)) {
        redraw(c);
      } else if (get(c, UI_selection_visible_Attr, 1) == 1) {
        put(c, UI_html_selecting_Attr, 1);
        last_press& last = pressed();
        // A double click needs the same component, a later time within the limit, and at most 5
        // pixels of movement each way.
        const bool twice = last.time != 0 && last.time < time && time - last.time < _ui_get_double_click_time() &&
                           last.component == c && std::abs(x - last.x) <= 5 && std::abs(y - last.y) <= 5;
        // Zero keeps a third quick press from pairing with the second: it starts a new single
        // click.
        last.time = twice ? 0 : time;
        put(c, UI_html_selecting_words_Attr, twice ? 1 : 0);
        const bool extend = (static_cast<ui_keycode_t>(key_code) & UI_KEY_SHIFT) != 0;
        // A plain press gives mode 1, a double click 3. Shift leaves the old anchor in place,
        // giving 0, or 2 by words.
        select_at(c, x, y, (extend ? 0 : 1) | (twice ? 2 : 0), true);
        last.x = x, last.y = y, last.component = c;
      }
      help(c, 4);
      return;
    }
    case UI_Disarm_Action:
      // The selection ends before the link is followed, because the action may destroy the
      // component.
      end_selection(c);
      follow_link(c, true);
      return;
    case UI_Move_Action:
      if (get(c, UI_html_selecting_Attr) == 0) {
        hover(c, x, y, false);
        help(c, 3);
        return;
      }
      // A running timer still holds the old point, so it is stopped on each move and started again
      // below only if the new point scrolls.
      autoscroll_kill(c);
      if (x >= 0 && x < get(c, UI_html_width_Attr) && y >= 0 && y < get(c, UI_html_height_Attr)) {
        select_at(c, x, y, get(c, UI_html_selecting_words_Attr) != 0 ? 2 : 0, true);
      } else if (autoscroll_tick(c, x, y)) {
        autoscroll_start(c, x, y);
      }
      return;
    case UI_FocusIn_Action:
    case UI_FocusOut_Action:
      if (code == UI_FocusIn_Action) {
        _ui_focus_in(c);
      } else {
        _ui_focus_out(c);
      }
      help(c, 5);
      if (get(c, UI_focus_item_Attr, -1) >= 0) redraw(c);
      return;
    case UI_Key_Action:
      if ((key_code & 0xFFFFFF) != 0) key(c, key_code, true);
      return;
    case UI_Enter_Action:
    case UI_Exit_Action:
      // Highlighting shows in the frame, so it is switched only when at least one side has some
      // width.
      if (get(c, UI_left_decor_dim_Attr) + get(c, UI_top_decor_dim_Attr) + get(c, UI_right_decor_dim_Attr) +
              get(c, UI_bottom_decor_dim_Attr) >
          0) {
        const intptr_t on = code == UI_Enter_Action ? 1 : 0;
        _ui_genclass_modify(c, UI_highlight_Attr, reinterpret_cast<const void*>(on), 0, nullptr, nullptr,
                            attr_changed, nullptr);
      }
      if (point == nullptr) help(c, code == UI_Enter_Action ? 1 : 2);
      return;
    case UI_GrabRemoved_Action: end_selection(c); return;
    case kHorzMoved:
    // For the bars' events x carries the new scroll position, not a coordinate; key id 0 makes
    // scroll go straight to it.
    case kVertMoved: scroll(c, code == kVertMoved, 0, 0, x, true); return;
    default: return;
  }
}

}  // namespace htmw
