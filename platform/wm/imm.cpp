// The input-method manager (IMM32) over the X server's input method: one
// context a thread, shared by its windows unless a window was given none.
// What the input method commits arrives as a composition's result; where
// the program puts the composition window goes to the X input method as
// its spot.
#include <algorithm>
#include <cstring>

#include "plat/error.h"
#include "plat/ole.h"
#include "plat/thread.h"
#include "wm_internal.h"
#include "x11/present_internal.h"

using namespace wm;

namespace {

// Lock held. The context of the calling thread when h names it.
ImeContext* own_context(Manager& m, HIMC h) {
  Queue* q = own_queue(m).get();
  return h != nullptr && reinterpret_cast<HIMC>(q) == h ? &q->ime : nullptr;
}

// Lock held. The top-level window of w and w's client point in it.
bool top_point(Manager& m, HWND window, POINT client, std::uintptr_t* top, POINT* at) {
  Window* w = find(m, window);
  if (w == nullptr) return false;
  const POINT o = origin(m, w);
  Window* t = w;
  while (t->parent != nullptr) t = find(m, t->parent);
  *top = reinterpret_cast<std::uintptr_t>(t->self);
  *at = POINT{o.x + client.x - t->rect.left, o.y + client.y - t->rect.top};
  return true;
}

// Posts before anything else posted, in order.
void post_first(Queue& q, const std::vector<MSG>& msgs) {
  for (auto it = msgs.rbegin(); it != msgs.rend(); ++it) q.posted.push_front(*it);
  q.wake(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
}

}  // namespace

HIMC ImmGetContext(HWND window) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = find(m, window);
  if (w == nullptr || w->no_ime || w->queue->thread != GetCurrentThreadId()) return nullptr;
  w->queue->ime.window = window;
  return reinterpret_cast<HIMC>(w->queue.get());
}

BOOL ImmReleaseContext(HWND, HIMC context) { return context != nullptr; }

HIMC ImmAssociateContext(HWND window, HIMC context) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = find(m, window);
  if (w == nullptr) return nullptr;
  const HIMC before = w->no_ime ? nullptr : reinterpret_cast<HIMC>(w->queue.get());
  w->no_ime = context == nullptr || context != reinterpret_cast<HIMC>(w->queue.get());
  return before;
}

BOOL ImmAssociateContextEx(HWND window, HIMC context, DWORD flags) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = find(m, window);
  if (w == nullptr) return FALSE;
  const bool on = (flags & IACE_DEFAULT) != 0 || (context != nullptr && context == reinterpret_cast<HIMC>(w->queue.get()));
  std::vector<Window*> which{w};
  if ((flags & IACE_CHILDREN) != 0)
    for (size_t i = 0; i < which.size(); ++i)
      for (HWND c : which[i]->children)
        if (Window* cw = find(m, c)) which.push_back(cw);
  for (Window* x : which) x->no_ime = !on;
  return TRUE;
}

LONG ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bytes) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  ImeContext* c = own_context(m, context);
  if (c == nullptr) return IMM_ERROR_GENERAL;
  // The X input method draws its own composition: only results are known.
  const std::u16string text = index == GCS_RESULTSTR ? c->result : std::u16string();
  if (index != GCS_RESULTSTR && index != GCS_COMPSTR) return IMM_ERROR_GENERAL;
  const DWORD need = static_cast<DWORD>(text.size() * sizeof(char16_t));
  if (bytes == 0) return static_cast<LONG>(need);
  if (buffer == nullptr) return IMM_ERROR_GENERAL;
  const DWORD n = std::min(need, bytes) & ~DWORD{1};
  std::memcpy(buffer, text.data(), n);
  return static_cast<LONG>(n);
}

BOOL ImmSetCompositionFontW(HIMC context, LOGFONTW* font) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  ImeContext* c = own_context(m, context);
  if (c == nullptr || font == nullptr) return FALSE;
  c->has_font = true;  // the X input method keeps its own font
  return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  ImeContext* c = own_context(m, context);
  if (c == nullptr || form == nullptr) return FALSE;
  form->dwStyle = c->form_style;
  form->ptCurrentPos = c->form_point;
  form->rcArea = c->form_area;
  return TRUE;
}

BOOL ImmSetCompositionWindow(HIMC context, COMPOSITIONFORM* form) {
  std::uintptr_t top = 0;
  POINT at{0, 0};
  bool spot = false;
  {
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    ImeContext* c = own_context(m, context);
    if (c == nullptr || form == nullptr) return FALSE;
    c->form_style = form->dwStyle;
    c->form_point = form->ptCurrentPos;
    c->form_area = form->rcArea;
    // The point is in the client area of the window the context was taken
    // for; CFS_DEFAULT leaves the place to the input method.
    if (form->dwStyle != CFS_DEFAULT) spot = top_point(m, c->window, form->ptCurrentPos, &top, &at);
  }
  if (spot) present::note_ime_spot(top, at.x, at.y);
  return TRUE;
}

namespace wm {

void commit_text(const std::u16string& text) {
  if (text.empty()) return;
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  const HWND target = m.focus != nullptr ? m.focus : m.active;
  Window* w = find(m, target);
  if (w == nullptr) return;
  Queue& q = *w->queue;
  const DWORD time = static_cast<DWORD>(now_ms());
  if (w->no_ime) {
    // Nothing of it is lost: a window without a context takes characters.
    std::vector<MSG> chars;
    for (char16_t u : text) chars.push_back(MSG{target, WM_CHAR, u, 1, time, m.cursor});
    for (const MSG& c : chars) q.posted.push_back(c);
    q.wake(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
    return;
  }
  // In the input queue, so that the result keeps its place among the keys.
  const auto queue = [&](UINT message, WPARAM wparam, LPARAM lparam) -> InputMsg& {
    q.input.push_back(InputMsg{MSG{target, message, wparam, lparam, time, m.cursor}, next_serial()});
    return q.input.back();
  };
  queue(WM_IME_STARTCOMPOSITION, 0, 0);
  InputMsg& result = queue(WM_IME_COMPOSITION, text[0], static_cast<LPARAM>(GCS_RESULTSTR));
  result.typed = true;
  result.text = text;
  queue(WM_IME_ENDCOMPOSITION, 0, 0);
  q.wake(QS_KEY);
}

bool ime_default(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
      result = 0;
      return true;
    case WM_IME_COMPOSITION: {
      result = 0;
      if ((lparam & GCS_RESULTSTR) == 0) return true;
      Manager& m = manager();
      std::lock_guard<std::mutex> g(m.lock);
      Queue& q = *own_queue(m);
      std::vector<MSG> chars;
      for (char16_t u : q.ime.result) chars.push_back(MSG{window, WM_IME_CHAR, u, 1, q.msg_time, q.msg_pt});
      post_first(q, chars);
      return true;
    }
    case WM_IME_CHAR: {
      result = 0;
      Manager& m = manager();
      std::lock_guard<std::mutex> g(m.lock);
      Queue& q = *own_queue(m);
      post_first(q, {MSG{window, WM_CHAR, wparam, lparam, q.msg_time, q.msg_pt}});
      return true;
    }
    default: return false;
  }
}

}  // namespace wm

namespace present {

void commit(const std::u16string& text) { wm::commit_text(text); }

}  // namespace present
