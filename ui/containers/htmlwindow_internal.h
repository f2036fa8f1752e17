// Shared between the HTMLWindow's files: its private attributes, its layout
// and painting, the event core its native parts feed, and its native part
// by display mode. Main thread only.
#pragma once

#include <string>

#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"
#include "uistyles/html_doc.h"

namespace htmw {

// Events of the event core besides the action ids.
constexpr int kHorzMoved = 0x8000, kVertMoved = 0x8001;

int get(DBHandle c, int attribute, int fallback = 0);
int put(DBHandle c, int attribute, intptr_t value);
bool alive(DBHandle c);
/// A text attribute, "" where unset.
const char* text_of(DBHandle c, int id);
/// A wide text attribute's value, "" when it has none.
const WCHAR* wide_of(DBHandle c, int id);

/// The tree, built from String when there is none; null without text.
ui_html_doc_t* tree(DBHandle c);
/// The elements in document order (empty without a tree).
std::vector<ui_html_doc_t*> elements(DBHandle c);
/// Releases the tree; with reset the selection and the link focus too.
void release_tree(DBHandle c, bool reset);

/// The rectangles (x, y, width, height) of the text and the two bars for
/// the component's size; relayout lays the document out for a new width.
struct geometry {
  int text[4], hbar[4], vbar[4];
};
int compute_geometry(DBHandle c, int width, int height, bool relayout, geometry* g);

/// Update flags.
constexpr int kRedraw = 1, kSyncHorz = 2, kSyncVert = 4, kRelayout = 8;
void update(DBHandle c, int flags);

/// Scrolls by key id (0: to position) n times; 1 when it moved.
int scroll(DBHandle c, bool vertical, int key_id, int n, int position, bool redraw);

/// The focused link's box in the text area when a focus rectangle shows.
bool focus_rect(DBHandle c, ui_rect_t* out);
/// The sunken edge of _ListInnerShadow's width around the text area (rect
/// in gc), drawn before the text.
void paint_inner_edge(DBHandle c, ui_gc_t* gc, const int* rect);
/// Paints the text area (rect in gc) and the frame of the component.
void paint_text(DBHandle c, ui_gc_t* gc, const int* rect);
void paint_frame(DBHandle c, ui_gc_t* gc, const int* rect, bool background);
/// The frame painted with the parent's background, for a frame's paint.
void paint_frame_full(DBHandle c, ui_gc_t* gc, const int* rect);

/// The event core: code is an action id or kHorzMoved / kVertMoved; point
/// null for crossings without a point.
void event(DBHandle c, int code, long time, int key, const POINT* point);
/// The key handler; 1 when it took the key.
int key(DBHandle c, int key, bool update_bars);
/// Follows _Link (with the Activate action when activate); 1 when it did.
int follow_link(DBHandle c, bool activate);
/// Scrolls the anchor (any letter case) to the top; 0, or -1 when none.
int goto_anchor(DBHandle c, const char* name, bool redraw);
/// The selected text, plain or with markup.
std::u16string selected_text(DBHandle c, bool rich);
/// The document's whole text.
std::u16string document_text(DBHandle c, bool rich);
/// find_text and replace_text.
int find_text(DBHandle c, const std::u16string& pattern, int forward, int flags, int* found);
void replace_text(DBHandle c, int start, int end, const std::u16string& text);
/// Selects the whole document.
void select_all(DBHandle c);
/// Ends a mouse selection and its auto-scroll.
void end_selection(DBHandle c);
int mousewheel(DBHandle c, int x, int y, int code, int count);

/// Attribute reactions after a change.
int attr_changed(DBHandle c, int id);

/// The native part of a display mode.
struct ops {
  int (*create)(DBHandle parent, DBHandle c, const char* name);
  int (*modified)(DBHandle c, int attribute);
  int (*destroy)(DBHandle c);
  /// outer null: only the text area moves.
  int (*set_geometry)(DBHandle c, const int* outer, const int* text);
  int (*focus)(DBHandle c);
  int (*redraw)(DBHandle c);
  /// Puts a realized bar above the component's frame.
  void (*raise_bar)(DBHandle c, DBHandle bar);
};
const ops* platform();

}  // namespace htmw
