// Windows in their tree: creation and destruction order, relations,
// z-order, geometry, window values, text and paint requests.
#include <gtest/gtest.h>

#include <tuple>

#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "wm_test_util.h"

namespace {

using namespace wmt;

// Builds small trees of windows on the test's own thread, acts on them through the window API, and
// checks both what the API answers and which messages the windows received. Their class's
// procedure, recording_proc, logs each message into t_seen, and a test can set t_answer to step
// into the handling: returning false lets it go on as usual, returning true replaces it. Creation
// logs messages too, so t_seen is cleared right before the call under study. Several tables of
// steps run in order on the same windows, and there a row starts from the state the row before it
// left. The class adds nothing to its base, which supplies windows_.
class WmTree : public WmTest {};

TEST_F(WmTree, ChildWindowsAreMadeWithTheirMessagesInOrder) {
  const char16_t* cls = recording_class(u"ZvTreeMake");
  HWND parent = windows_.make(cls, WS_OVERLAPPED, 0, 0, 300, 300);
  struct Case {
    DWORD style;
    std::vector<UINT> expected;
  };
  // A child made visible hears of being shown and positioned between WM_CREATE and WM_SIZE. One
  // made hidden goes from WM_CREATE straight to WM_SIZE and WM_MOVE.
  const Case cases[] = {
      {WS_CHILD | WS_VISIBLE,
       {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE,
        WM_MOVE}},
      {WS_CHILD, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}},
  };
  for (const Case& c : cases) {
    // The log holds the parent's messages too, so without this the parent's own creation would
    // show up in the check on what it heard.
    t_seen.clear();
    HWND child = windows_.make(cls, c.style, 10, 20, 30, 40, parent);
    EXPECT_EQ(seen_by(child), c.expected) << std::hex << c.style;
    // last() gives null for a message the window never got, so the test stops here rather than
    // reading through it below.
    ASSERT_NE(last(child, WM_SIZE), nullptr);
    // The client size is packed with the width in the low word and the height in the high one: 30
    // and 40 make 0x0028001E.
    EXPECT_EQ(last(child, WM_SIZE)->lparam, MAKELPARAM(30, 40));
    EXPECT_EQ(last(child, WM_MOVE)->lparam, MAKELPARAM(10, 20));
    EXPECT_EQ(seen_by(parent), std::vector<UINT>{WM_PARENTNOTIFY}) << "the parent hears of it, nothing more";
    EXPECT_EQ(GetParent(child), parent);
    // Visibility counts the ancestors as well: even the child made with WS_VISIBLE is not visible
    // while its parent lacks the style.
    EXPECT_EQ(IsWindowVisible(child), FALSE) << "the parent is hidden";
  }
  // A successful call need not touch the last error, so it is set to 0 first; the code read
  // afterwards then comes from the call being tested.
  SetLastError(0);
  EXPECT_EQ(CreateWindowExW(0, cls, u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
}

TEST_F(WmTree, DestructionTakesOwnedWindowsFirstAndChildrenInsideOut) {
  const char16_t* cls = recording_class(u"ZvTreeDestroy");
  HWND top = windows_.make(cls, WS_OVERLAPPED, 0, 0, 100, 100);
  HWND child = windows_.make(cls, WS_CHILD, 0, 0, 50, 50, top);
  HWND grandchild = windows_.make(cls, WS_CHILD, 0, 0, 10, 10, child);
  HWND popup = windows_.make(cls, WS_POPUP, 0, 0, 10, 10, child);  // owned by top, its root
  HWND other = windows_.make(cls, WS_OVERLAPPED, 0, 0, 10, 10);
  EXPECT_EQ(GetParent(popup), top);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
  // A popup has an owner but no parent. GetParent falls back to the owner for such a window, while
  // GA_PARENT follows true parent links and finds none.
  EXPECT_EQ(GetAncestor(popup, GA_PARENT), nullptr);

  bool alive_in_destroy = false;
  // Runs inside the window procedure, so it sees the tree at the very moment the child hears
  // WM_DESTROY, which cannot be looked at after DestroyWindow returns.
  t_answer = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m == WM_DESTROY && w == child) alive_in_destroy = IsWindow(child) && IsWindow(grandchild);
    return false;
  };
  t_seen.clear();
  ASSERT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> order;
  for (const Seen& s : t_seen)
    if (s.message == WM_DESTROY || s.message == WM_NCDESTROY) order.emplace_back(s.window, s.message);
  // The owned popup is finished completely before its owner hears anything. After that WM_DESTROY
  // travels from the top down and WM_NCDESTROY from the innermost window back up, so a window's
  // last message comes after those of its children.
  const std::vector<std::pair<HWND, UINT>> expected = {
      {popup, WM_DESTROY},       {popup, WM_NCDESTROY},      {top, WM_DESTROY},   {child, WM_DESTROY},
      {grandchild, WM_DESTROY},  {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY},
  };
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(alive_in_destroy) << "children live through their parent's WM_DESTROY";
  for (HWND gone : {top, child, grandchild, popup}) EXPECT_FALSE(IsWindow(gone));
  EXPECT_TRUE(IsWindow(other));
}

// What each window heard of its descendants: receiver, wParam, lParam.
std::vector<std::tuple<HWND, WPARAM, LPARAM>> parent_notes() {
  // Entries keep the order of arrival, so comparing the whole vector also checks that the nearer
  // parent heard before the farther one.
  std::vector<std::tuple<HWND, WPARAM, LPARAM>> out;
  for (const Seen& s : t_seen)
    if (s.message == WM_PARENTNOTIFY) out.emplace_back(s.window, s.wparam, s.lparam);
  return out;
}

TEST_F(WmTree, ParentsHearOfAChildComingAndGoingUpToTheFirstThatWantsNothing) {
  const char16_t* cls = recording_class(u"ZvTreeNotify");
  struct Case {
    const char* name;
    DWORD middle_ex;  // a child of the top-level window
    DWORD inner_ex;   // a child of the middle one, id 7
    bool middle_hears, top_hears;
  };
  // The style on a window stops the note that would leave that window. Set on the inner one,
  // nobody hears; set on the middle one, the middle still hears of the inner window but the top
  // does not.
  const Case cases[] = {
      {"both tell", 0, 0, true, true},
      {"the inner window wants no notes", 0, WS_EX_NOPARENTNOTIFY, false, false},
      {"the middle window passes nothing on", WS_EX_NOPARENTNOTIFY, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND top = windows_.make(cls, WS_OVERLAPPED, 0, 0, 200, 200);
    // Owned by the top window and present during every note, to show that notes follow parent
    // links and not ownership.
    HWND owned = windows_.make(cls, WS_POPUP, 0, 0, 10, 10, top);
    // Made by a direct call because the extended style varies by case. The test destroys this
    // window itself further down.
    HWND middle = CreateWindowExW(c.middle_ex, cls, u"", WS_CHILD, 0, 0, 100, 100, top, nullptr, nullptr, nullptr);
    ASSERT_NE(middle, nullptr);
    // Making the middle window may already have sent the top one a note, which must not count as
    // news of the inner window.
    t_seen.clear();
    HWND inner = CreateWindowExW(c.inner_ex, cls, u"", WS_CHILD, 0, 0, 10, 10, middle,
                                 reinterpret_cast<HMENU>(uintptr_t{7}), nullptr, nullptr);
    ASSERT_NE(inner, nullptr);
    std::vector<std::tuple<HWND, WPARAM, LPARAM>> want;
    const LPARAM child = reinterpret_cast<LPARAM>(inner);
    // The low word of wParam is the event and the high word the child's id, so WM_CREATE (1) with
    // id 7 gives 0x00070001. The middle window is expected first because notes climb from the
    // nearest parent.
    if (c.middle_hears) want.emplace_back(middle, MAKEWPARAM(WM_CREATE, 7), child);
    if (c.top_hears) want.emplace_back(top, MAKEWPARAM(WM_CREATE, 7), child);
    EXPECT_EQ(parent_notes(), want);
    if (c.middle_hears) {
      EXPECT_EQ(t_seen.back().message, WM_PARENTNOTIFY) << "the last thing before the return";
    }
    EXPECT_EQ(seen_by(owned), std::vector<UINT>{}) << "an owner is no parent";

    t_seen.clear();
    ASSERT_TRUE(DestroyWindow(inner));
    // The receivers and the child's handle stay as they were at creation; the event in the low
    // word is what differs.
    for (auto& [to, wparam, lparam] : want) wparam = MAKEWPARAM(WM_DESTROY, 7);
    EXPECT_EQ(parent_notes(), want);
    if (c.middle_hears) {
      EXPECT_EQ(t_seen.front().message, WM_PARENTNOTIFY) << "before the child's WM_DESTROY";
    }

    // The children a window takes along are not told of one by one.
    HWND again = CreateWindowExW(c.inner_ex, cls, u"", WS_CHILD, 0, 0, 10, 10, middle, nullptr, nullptr, nullptr);
    ASSERT_NE(again, nullptr);
    t_seen.clear();
    // Takes the inner window made just above with it. What the top may hear about is the middle
    // window alone, with id 0 since it was made without a menu argument.
    ASSERT_TRUE(DestroyWindow(middle));
    const std::vector<std::tuple<HWND, WPARAM, LPARAM>> middle_going = {
        {top, MAKEWPARAM(WM_DESTROY, 0), reinterpret_cast<LPARAM>(middle)}};
    EXPECT_EQ(parent_notes(), c.middle_ex == 0 ? middle_going : decltype(middle_going){});
    windows_.clear();
  }
}

TEST_F(WmTree, RelationsAndZOrder) {
  const char16_t* cls = recording_class(u"ZvTreeRel");
  HWND top = windows_.make(cls, WS_OVERLAPPED, 0, 0, 100, 100);
  HWND a = windows_.make(cls, WS_CHILD, 0, 0, 10, 10, top);
  HWND b = windows_.make(cls, WS_CHILD, 0, 0, 10, 10, top);
  HWND c = windows_.make(cls, WS_CHILD, 0, 0, 10, 10, top);
  HWND inner = windows_.make(cls, WS_CHILD, 0, 0, 5, 5, a);
  HWND owned = windows_.make(cls, WS_OVERLAPPED, 0, 0, 5, 5, top);

  // New windows go on top of their siblings.
  EXPECT_EQ(GetWindow(top, GW_CHILD), c);
  struct Step {
    HWND from;
    UINT command;
    HWND expected;
  };
  // Made in the order a, b, c, the siblings stand c, b, a from top to bottom. GW_HWNDNEXT goes
  // down that list and GW_HWNDPREV up; both end in null rather than wrapping round.
  const Step steps[] = {
      {c, GW_HWNDNEXT, b},      {b, GW_HWNDNEXT, a},    {a, GW_HWNDNEXT, nullptr}, {a, GW_HWNDPREV, b},
      {c, GW_HWNDPREV, nullptr}, {b, GW_HWNDFIRST, c},  {b, GW_HWNDLAST, a},       {a, GW_CHILD, inner},
      {inner, GW_CHILD, nullptr}, {owned, GW_OWNER, top}, {a, GW_OWNER, nullptr},
  };
  for (const Step& s : steps) EXPECT_EQ(GetWindow(s.from, s.command), s.expected) << s.command;

  // GA_ROOT climbs parent links and stops at the owned window itself, while GA_ROOTOWNER also
  // crosses from an owned window to its owner and so reaches top.
  const Step ancestors[] = {
      {inner, GA_PARENT, a}, {inner, GA_ROOT, top}, {top, GA_PARENT, nullptr},
      {owned, GA_ROOT, owned}, {owned, GA_ROOTOWNER, top}, {inner, GA_ROOTOWNER, top},
  };
  for (const Step& s : ancestors) EXPECT_EQ(GetAncestor(s.from, s.command), s.expected) << s.command;
  EXPECT_TRUE(IsChild(top, inner));
  EXPECT_TRUE(IsChild(a, inner));
  EXPECT_FALSE(IsChild(b, inner));
  EXPECT_FALSE(IsChild(top, owned)) << "owned is not a child";
  EXPECT_FALSE(IsChild(top, top));

  // SetWindowPos reorders; HWND_BOTTOM, after a sibling, and back on top.
  ASSERT_TRUE(SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  // The order is now b, a, c. The zeros for position and size are ignored because of SWP_NOMOVE
  // and SWP_NOSIZE.
  EXPECT_EQ(GetWindow(top, GW_CHILD), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDLAST), c);
  ASSERT_TRUE(SetWindowPos(b, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  // Naming a sibling puts the window directly below it, so b after a gives a, b, c.
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  ASSERT_TRUE(SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  // This leaves c, a, b, the order the enumeration below counts on.
  EXPECT_EQ(GetWindow(top, GW_CHILD), c);

  // Enumeration: depth first in z-order; FALSE stops it.
  std::vector<HWND> walked;
  // Without captures the lambda converts to the plain function pointer the API takes, so the
  // vector has to travel through the LPARAM.
  auto collect = [](HWND w, LPARAM p) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
    return TRUE;
  };
  EXPECT_TRUE(EnumChildWindows(top, collect, reinterpret_cast<LPARAM>(&walked)));
  // The inner window comes right after its parent a and before a's next sibling b.
  EXPECT_EQ(walked, (std::vector<HWND>{c, a, inner, b}));
  walked.clear();
  auto first_only = [](HWND w, LPARAM p) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
    return FALSE;
  };
  // A callback that stops the walk also makes the enumeration itself return FALSE, after one
  // window here.
  EXPECT_FALSE(EnumChildWindows(top, first_only, reinterpret_cast<LPARAM>(&walked)));
  EXPECT_EQ(walked.size(), 1u);
  walked.clear();
  EXPECT_TRUE(EnumThreadWindows(GetCurrentThreadId(), collect, reinterpret_cast<LPARAM>(&walked)));
  // Other top-level windows of this thread may be listed as well, so the test looks for single
  // handles instead of comparing the whole list.
  EXPECT_NE(std::find(walked.begin(), walked.end(), top), walked.end());
  EXPECT_NE(std::find(walked.begin(), walked.end(), owned), walked.end());
  EXPECT_EQ(std::find(walked.begin(), walked.end(), a), walked.end()) << "children are not top-level";

  // Reparenting, and the refusal to make a window its own descendant.
  EXPECT_EQ(SetParent(inner, b), a);
  EXPECT_EQ(GetParent(inner), b);
  EXPECT_EQ(GetWindow(a, GW_CHILD), nullptr);
  SetLastError(0);
  // At this point the inner window sits under b and b under top, so accepting top as its child
  // would close a loop in the tree.
  EXPECT_EQ(SetParent(top, inner), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A null parent takes the window out of the tree, and it becomes its own root.
  EXPECT_EQ(SetParent(inner, nullptr), b);
  EXPECT_EQ(GetAncestor(inner, GA_ROOT), inner);
  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(inner, &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, GetCurrentProcessId());
}

TEST_F(WmTree, WindowValuesAndExtraBytes) {
  // The 16 is the number of extra bytes in each window of the class, enough for two LONG_PTR
  // values at offsets 0 and 8.
  const char16_t* cls = recording_class(u"ZvTreeLong", 0, 16);
  HWND owner = windows_.make(cls, WS_OVERLAPPED, 0, 0, 10, 10);
  HWND w = windows_.make(cls, WS_OVERLAPPED, 0, 0, 10, 10);
  HWND child = CreateWindowExW(0, cls, u"", WS_CHILD, 0, 0, 1, 1, w, reinterpret_cast<HMENU>(intptr_t{77}), nullptr,
                               nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_ID), 77) << "a child's menu is its id";
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(w));

  struct Case {
    int index;
    LONG_PTR value;
  };
  // Negative indexes name the window's built-in values; 0 and 8 are byte offsets into its extra
  // bytes. Some values need more than 32 bits or are negative, so a store cut to 32 bits or losing
  // the sign would be noticed.
  const Case cases[] = {
      {GWLP_USERDATA, 0x123456789ABLL},
      {GWLP_ID, 42},
      {GWL_STYLE, static_cast<LONG_PTR>(WS_OVERLAPPED | WS_TABSTOP)},
      {GWL_EXSTYLE, 0x100},
      {GWLP_HINSTANCE, 0x4000},
      {GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner)},
      {0, -5},
      {8, 0x7FFFFFFFFFFFLL},
  };
  for (const Case& c : cases) {
    const LONG_PTR before = GetWindowLongPtrW(w, c.index);
    EXPECT_EQ(SetWindowLongPtrW(w, c.index, c.value), before) << c.index;
    EXPECT_EQ(GetWindowLongPtrW(w, c.index), c.value) << c.index;
  }
  EXPECT_EQ(GetParent(w), owner) << "GWLP_HWNDPARENT sets the owner";
  EXPECT_EQ(GetWindowLongPtrW(w, 0), -5) << "the two extra words are apart";

  // A value takes 8 bytes, so offset 9 would reach through byte 16 when the last one is byte 15,
  // and 16 starts past the end.
  for (int bad : {9, 16, -1, -100, 1000}) {
    // Zero is also a legitimate stored value, so the last error is what tells a refusal from a
    // plain 0.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(w, bad), 0) << bad;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX) << bad;
    SetLastError(0);
    EXPECT_EQ(SetWindowLongPtrW(w, bad, 1), 0) << bad;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX) << bad;
  }

  // A new procedure takes the window's messages; CallWindowProcW passes on.
  static thread_local int t_sub_calls;
  // The counter is static because a lambda with captures could not become a window procedure. It
  // outlives the test, so a repeated run in one process has to start it again at 0.
  t_sub_calls = 0;
  auto sub = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    ++t_sub_calls;
    if (m == WM_USER) return 99;
    return CallWindowProcW(recording_proc, h, m, wp, lp);
  };
  // The unary plus turns the lambda into a function pointer, which can then be stored as an
  // integer.
  const LONG_PTR old = SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+sub));
  EXPECT_EQ(old, reinterpret_cast<LONG_PTR>(&recording_proc));
  EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 99);
  t_seen.clear();
  EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, 0), HTCLIENT);
  // One call for WM_USER, answered on the spot, and one for WM_NCHITTEST, which went on to the
  // recording procedure and so appears in the log.
  EXPECT_EQ(t_sub_calls, 2);
  EXPECT_EQ(seen_by(w), std::vector<UINT>{WM_NCHITTEST});
  EXPECT_EQ(SetWindowLongPtrW(w, GWLP_WNDPROC, old), reinterpret_cast<LONG_PTR>(+sub));
  EXPECT_TRUE(IsWindowUnicode(w));
  DestroyWindow(child);
}

TEST_F(WmTree, ClassesAnswerForTheirWindows) {
  static const char16_t kName[] = u"ZvTreeClassInfo";
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS | CS_PARENTDC;
  wc.lpfnWndProc = recording_proc;
  // Room for a single LONG_PTR shared by the class, at offset 0. Reading at offset 1 further down
  // would need a ninth byte and is refused.
  wc.cbClsExtra = 8;
  wc.lpszClassName = kName;
  // A static is initialised once, so a repeated run in the same process reuses the first atom
  // instead of trying to register the name twice.
  static const ATOM atom = RegisterClassW(&wc);  // classes stay for the process
  ASSERT_NE(atom, 0);
  WNDCLASSW info{};
  // Class names are looked up without regard to case, yet the name handed back is spelled as it
  // was registered.
  ASSERT_TRUE(GetClassInfoW(nullptr, u"zvtreeclassinfo", &info));
  EXPECT_EQ(info.style, CS_DBLCLKS | CS_PARENTDC);
  EXPECT_EQ(info.lpfnWndProc, &recording_proc);
  EXPECT_EQ(std::u16string(info.lpszClassName), kName);
  ASSERT_TRUE(GetClassInfoW(nullptr, MAKEINTATOM(atom), &info));
  WNDCLASSEXW ex{};
  // The success value of this call is the class atom rather than a bare TRUE.
  EXPECT_EQ(static_cast<ATOM>(GetClassInfoExW(nullptr, u"zvtreeclassinfo", &ex)), atom);
  EXPECT_EQ(ex.style, CS_DBLCLKS | CS_PARENTDC);
  EXPECT_EQ(ex.cbSize, sizeof(WNDCLASSEXW));
  EXPECT_FALSE(GetClassInfoExW(nullptr, u"ZvNoClassOfThatName", &ex));
  SetLastError(0);
  EXPECT_FALSE(GetClassInfoW(nullptr, u"ZvNoClassOfThatName", &info));
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);

  // A window made from the atom.
  HWND w = CreateWindowExW(0, MAKEINTATOM(atom), u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetClassLongPtrW(w, GCW_ATOM), atom);
  EXPECT_EQ(GetClassLongPtrW(w, GCL_STYLE), CS_DBLCLKS | CS_PARENTDC);
  EXPECT_EQ(GetClassLongPtrW(w, 0), 0u) << "class bytes start zeroed";
  SetLastError(0);
  EXPECT_EQ(GetClassLongPtrW(w, 1), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  // The class's style changes for every window of the class; other indexes
  // are refused.
  HWND twin = CreateWindowExW(0, MAKEINTATOM(atom), u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // The old style is returned, and reading it through the twin proves the value lives in the
  // class, not in the window it was set through.
  EXPECT_EQ(SetClassLongPtrW(w, GCL_STYLE, CS_DBLCLKS | CS_DROPSHADOW), CS_DBLCLKS | CS_PARENTDC);
  EXPECT_EQ(GetClassLongPtrW(twin, GCL_STYLE), CS_DBLCLKS | CS_DROPSHADOW);
  SetLastError(0);
  EXPECT_EQ(SetClassLongPtrW(w, GCLP_HBRBACKGROUND, 0), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  // The class outlasts the test, so its first style is put back; a repeated run would otherwise
  // fail its opening check on the style.
  EXPECT_EQ(SetClassLongPtrW(w, GCL_STYLE, CS_DBLCLKS | CS_PARENTDC), CS_DBLCLKS | CS_DROPSHADOW);
  // Both windows share the class, so the twin has to go before the search by atom below can be
  // sure to find w.
  DestroyWindow(twin);
  WCHAR name[32];
  EXPECT_EQ(GetClassNameW(w, name, 32), 15);
  EXPECT_EQ(std::u16string(name), kName);
  // The count given includes the terminator, so room for 5 yields 4 characters and a zero.
  EXPECT_EQ(GetClassNameW(w, name, 5), 4);
  EXPECT_EQ(std::u16string(name), u"ZvTr");
  EXPECT_EQ(FindWindowW(MAKEINTATOM(atom), nullptr), w);
  DestroyWindow(w);
}

TEST_F(WmTree, GeometryMapsBetweenScreenAndClients) {
  const char16_t* cls = recording_class(u"ZvTreeGeo");
  HWND top = windows_.make(cls, WS_POPUP, 100, 100, 200, 100);
  HWND child = windows_.make(cls, WS_CHILD | WS_VISIBLE, 10, 20, 50, 30, top);
  HWND grand = windows_.make(cls, WS_CHILD | WS_VISIBLE, 5, 5, 10, 10, child);

  RECT r;
  ASSERT_TRUE(GetWindowRect(grand, &r));
  // The offsets add up along the parents: 100 + 10 + 5 across and 100 + 20 + 5 down. The popup has
  // no frame, so its client area starts at its own corner.
  EXPECT_EQ(r.left, 115);
  EXPECT_EQ(r.top, 125);
  EXPECT_EQ(r.right, 125);
  EXPECT_EQ(r.bottom, 135);
  ASSERT_TRUE(GetClientRect(child, &r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 50);
  EXPECT_EQ(r.bottom, 30);

  struct Case {
    HWND from, to;
    POINT in, out;
  };
  // A null window stands for the screen. From top to grand the origin shifts by 10 + 5 and 20 + 5
  // the other way, hence -15 and -25.
  const Case cases[] = {
      {grand, nullptr, {1, 2}, {116, 127}},  {nullptr, grand, {116, 127}, {1, 2}}, {child, top, {0, 0}, {10, 20}},
      {top, grand, {0, 0}, {-15, -25}},      {grand, grand, {3, 3}, {3, 3}},
  };
  for (const Case& c : cases) {
    POINT p = c.in;
    const int shift = MapWindowPoints(c.from, c.to, &p, 1);
    EXPECT_EQ(p.x, c.out.x);
    EXPECT_EQ(p.y, c.out.y);
    // The shift comes back as two 16-bit halves. Going through short restores the sign: -15
    // arrives as 0xFFF1 and would otherwise read as 65521.
    EXPECT_EQ(static_cast<short>(LOWORD(static_cast<DWORD>(shift))), c.out.x - c.in.x);
    EXPECT_EQ(static_cast<short>(HIWORD(static_cast<DWORD>(shift))), c.out.y - c.in.y);
  }
  POINT p{0, 0};
  ASSERT_TRUE(ClientToScreen(child, &p));
  EXPECT_EQ(p.x, 110);
  ASSERT_TRUE(ScreenToClient(child, &p));
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  SetLastError(0);
  // Zero is also the honest answer for two windows with the same origin, as in the grand to grand
  // case, so the last error is what marks the failure.
  EXPECT_EQ(MapWindowPoints(reinterpret_cast<HWND>(intptr_t{0xFFF2}), nullptr, &p, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

  // Moving the child moves what is inside it.
  ASSERT_TRUE(MoveWindow(child, 30, 40, 60, 35, TRUE));
  ASSERT_TRUE(GetWindowRect(grand, &r));
  // The grandchild keeps its place inside the child, so its screen corner becomes 100 + 30 + 5 and
  // 100 + 40 + 5.
  EXPECT_EQ(r.left, 135);
  EXPECT_EQ(r.top, 145);
}

TEST_F(WmTree, ChildWindowFromPointSkipsWhatTheFlagsSay) {
  const char16_t* cls = recording_class(u"ZvTreeHit");
  HWND top = windows_.make(cls, WS_POPUP, 0, 0, 100, 100);
  // Three siblings cover the same square, and the later ones lie above: disabled on top, hidden in
  // the middle, this one at the bottom. Each skipped kind uncovers the next.
  HWND low = windows_.make(cls, WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
  HWND hidden = windows_.make(cls, WS_CHILD, 0, 0, 50, 50, top);
  HWND disabled = windows_.make(cls, WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, 50, 50, top);
  struct Case {
    POINT at;
    UINT flags;
    HWND expected;
  };
  // Right and bottom edges lie outside: 49 still hits a child, 50 falls through to the parent
  // itself, and 100 misses the parent too, which gives null.
  const Case cases[] = {
      {{10, 10}, CWP_ALL, disabled},
      {{10, 10}, CWP_SKIPDISABLED, hidden},
      {{10, 10}, CWP_SKIPINVISIBLE, disabled},
      {{10, 10}, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED, low},
      {{49, 49}, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED, low},
      {{50, 10}, CWP_ALL, top},
      {{100, 10}, CWP_ALL, nullptr},
      {{-1, 10}, CWP_ALL, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChildWindowFromPointEx(top, c.at, c.flags), c.expected) << c.at.x << "," << c.at.y << " " << c.flags;
}

TEST_F(WmTree, PositionShowAndEnableTellTheWindow) {
  const char16_t* cls = recording_class(u"ZvTreePos");
  HWND top = windows_.make(cls, WS_POPUP, 0, 0, 100, 100);
  HWND w = windows_.make(cls, WS_CHILD, 0, 0, 10, 10, top);

  // The procedure may change the position on its way.
  t_answer = [](HWND, UINT m, WPARAM, LPARAM lp, LRESULT&) {
    // The structure behind lParam is the one the move goes on to use, so the width asked for as 80
    // ends up as 25 while the height stays 90.
    if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lp)->cx = 25;
    return false;
  };
  t_seen.clear();
  ASSERT_TRUE(SetWindowPos(w, nullptr, 3, 4, 80, 90, SWP_NOZORDER));
  EXPECT_EQ(seen_by(w),
            (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
  EXPECT_EQ(last(w, WM_SIZE)->lparam, MAKELPARAM(25, 90));
  EXPECT_EQ(last(w, WM_MOVE)->lparam, MAKELPARAM(3, 4));
  // Left in place, the hook would go on rewriting the width in the calls that follow.
  t_answer = nullptr;
  t_seen.clear();
  ASSERT_TRUE(SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOMOVE));
  // A call that changes nothing still sends the pair of position messages, but nothing about size
  // or move.
  EXPECT_EQ(seen_by(w), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));

  struct Step {
    int command;
    BOOL was_visible;
    std::vector<UINT> messages;
  };
  // The result is the window's own earlier state. Its parent is hidden all through these steps,
  // yet SW_SHOWNA after SW_SHOW reports TRUE, where IsWindowVisible would say FALSE.
  const Step steps[] = {
      {SW_SHOW, FALSE, {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
      {SW_SHOWNA, TRUE, {}},
      {SW_HIDE, TRUE, {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
      {SW_HIDE, FALSE, {}},
  };
  for (const Step& s : steps) {
    t_seen.clear();
    EXPECT_EQ(ShowWindow(w, s.command), s.was_visible) << s.command;
    EXPECT_EQ(seen_by(w), s.messages) << s.command;
  }
  EXPECT_FALSE(IsWindowVisible(w));
  ShowWindow(w, SW_SHOWNOACTIVATE);
  EXPECT_FALSE(IsWindowVisible(w)) << "its parent is hidden";
  // The style bit belongs to the window alone and is set although the hidden parent keeps it from
  // being seen. Showing the parent below is then enough, with no further call on the child.
  EXPECT_EQ(GetWindowLongPtrW(w, GWL_STYLE) & WS_VISIBLE, static_cast<LONG_PTR>(WS_VISIBLE));
  ShowWindow(top, SW_SHOWNA);
  EXPECT_TRUE(IsWindowVisible(w));

  t_seen.clear();
  // EnableWindow returns whether the window was disabled before, so a first disabling gives FALSE.
  EXPECT_FALSE(EnableWindow(w, FALSE)) << "it was enabled";
  EXPECT_FALSE(IsWindowEnabled(w));
  EXPECT_TRUE(EnableWindow(w, FALSE)) << "it was disabled";
  EXPECT_TRUE(EnableWindow(w, TRUE));
  EXPECT_TRUE(IsWindowEnabled(w));
  EXPECT_EQ(seen_by(w), (std::vector<UINT>{WM_ENABLE, WM_ENABLE})) << "only changes are told";
  EXPECT_EQ(last(w, WM_ENABLE)->wparam, 1u);
}

TEST_F(WmTree, AnimateWindowShowsAndHidesAtOnce) {
  const char16_t* cls = recording_class(u"ZvTreeAnimate");
  HWND top = windows_.make(cls, WS_POPUP, 0, 0, 50, 50);
  HWND other = windows_.make(cls, WS_POPUP, 60, 0, 50, 50);
  // Another window has to be active first, or the rows could not tell showing the animated window
  // from activating it.
  ShowWindow(other, SW_SHOW);
  ASSERT_EQ(GetActiveWindow(), other);
  struct Step {
    DWORD flags;
    BOOL result;
    bool visible_after;
    HWND active_after;
  };
  // The result is TRUE just when the visibility changes, so three of the five rows succeed.
  // Activation follows from AW_ACTIVATE in the last row; the earlier showing leaves the other
  // window active.
  const Step steps[] = {
      {AW_HIDE | AW_BLEND, FALSE, false, other},   // hidden already
      {AW_SLIDE | AW_HOR_POSITIVE, TRUE, true, other},  // shown, not activated
      {AW_BLEND, FALSE, true, other},              // shown already
      {AW_HIDE | AW_CENTER, TRUE, false, other},
      {AW_ACTIVATE | AW_BLEND, TRUE, true, top},
  };
  plat::clear_animations();
  DWORD time = 100;
  std::vector<DWORD> recorded;
  for (const Step& s : steps) {
    EXPECT_EQ(AnimateWindow(top, ++time, s.flags), s.result) << std::hex << s.flags;
    EXPECT_EQ(IsWindowVisible(top) != FALSE, s.visible_after) << std::hex << s.flags;
    EXPECT_EQ(GetActiveWindow(), s.active_after) << std::hex << s.flags;
    if (s.result != FALSE) recorded.push_back(s.flags);
  }
  // Made before the record is read, so the size check below also proves that a refused call leaves
  // no entry.
  EXPECT_FALSE(AnimateWindow(nullptr, 200, AW_BLEND));
  // The calls that did something, with their times and flags as made.
  const std::vector<plat::Animation> made = plat::animations();
  ASSERT_EQ(made.size(), recorded.size());
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(made[i].window, top);
    EXPECT_EQ(made[i].flags, recorded[i]);
    // The five calls use times 101 to 105, so a recorded time of 100 or less could not have come
    // from them.
    EXPECT_GT(made[i].time, 100U);
  }
  plat::clear_animations();
  EXPECT_TRUE(plat::animations().empty());
}

TEST_F(WmTree, TitlesGoThroughTheProcedure) {
  const char16_t* cls = recording_class(u"ZvTreeText");
  HWND w = windows_.make(cls, WS_OVERLAPPED, 0, 0, 1, 1, nullptr, u"First");
  WCHAR buffer[16];
  EXPECT_EQ(GetWindowTextLengthW(w), 5);
  EXPECT_EQ(GetWindowTextW(w, buffer, 16), 5);
  EXPECT_EQ(std::u16string(buffer), u"First");
  t_seen.clear();
  ASSERT_TRUE(SetWindowTextW(w, u"Second title"));
  EXPECT_EQ(seen_by(w), std::vector<UINT>{WM_SETTEXT});
  // Room for 7 holds six characters and the terminator, so the title is cut after "Second" and the
  // returned length is that of the copied part.
  EXPECT_EQ(GetWindowTextW(w, buffer, 7), 6);
  EXPECT_EQ(std::u16string(buffer), u"Second");
  EXPECT_EQ(FindWindowW(cls, u"Second title"), w);
  // A procedure that answers WM_GETTEXT itself is asked.
  t_answer = [](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT& r) {
    if (m != WM_GETTEXT) return false;
    auto* out = reinterpret_cast<LPWSTR>(lp);
    // wParam is the room in characters with the terminator included, so the two letters need 3.
    // The result set here leaves the terminator out and is what GetWindowTextW returns.
    if (wp >= 3) {
      out[0] = u'o', out[1] = u'k', out[2] = 0;
      r = 2;
    }
    return true;
  };
  EXPECT_EQ(GetWindowTextW(w, buffer, 16), 2);
  EXPECT_EQ(std::u16string(buffer), u"ok");
}

TEST_F(WmTree, PaintComesFromTheUpdateRegion) {
  const char16_t* cls = recording_class(u"ZvTreePaint");
  HWND hidden = windows_.make(cls, WS_POPUP, 0, 0, 100, 100);
  RECT r;
  EXPECT_FALSE(GetUpdateRect(hidden, &r, FALSE));
  const RECT small{10, 10, 20, 20};
  InvalidateRect(hidden, &small, FALSE);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, hidden, WM_PAINT, WM_PAINT, PM_REMOVE)) << "hidden windows are not painted";

  HWND w = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 50);
  ASSERT_TRUE(GetUpdateRect(w, &r, FALSE)) << "showing asks for a paint";
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 50);
  // Empties the update region, so that the rectangles below are measured without the paint that
  // showing the window asked for.
  ASSERT_TRUE(ValidateRect(w, nullptr));

  InvalidateRect(w, &small, FALSE);
  const RECT other{50, 5, 200, 15};  // clipped to the client area
  InvalidateRect(w, &other, FALSE);
  ASSERT_TRUE(GetUpdateRect(w, &r, FALSE));
  // The answer is the box around both parts: 10,10,20,20 joined with 50,5,100,15, the second one
  // cut at the client width of 100.
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 20);
  ValidateRect(w, &small);
  ASSERT_TRUE(GetUpdateRect(w, &r, FALSE)) << "validating a part keeps the rest";
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 15);

  // WM_PAINT stays until the default handling validates.
  for (int i = 0; i < 2; ++i) {
    // Even PM_REMOVE does not use up a WM_PAINT. It is produced as long as the update region is
    // not empty, so the second round finds it again.
    ASSERT_TRUE(PeekMessageW(&msg, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
  }
  t_seen.clear();
  DispatchMessageW(&msg);
  EXPECT_EQ(seen_by(w), std::vector<UINT>{WM_PAINT});
  EXPECT_FALSE(PeekMessageW(&msg, w, 0, 0, PM_REMOVE));

  InvalidateRect(w, nullptr, TRUE);
  t_seen.clear();
  ASSERT_TRUE(UpdateWindow(w));
  // WM_ERASEBKGND is logged second because it is sent while WM_PAINT is being handled. The
  // dispatch above had none, since its rectangles were invalidated without asking for an erase.
  EXPECT_EQ(seen_by(w), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND})) << "sent at once, erasing first";
  t_seen.clear();
  ASSERT_TRUE(UpdateWindow(w));
  EXPECT_TRUE(seen_by(w).empty()) << "nothing left to paint";
}

// Keyboard cues go up to the top-level window and come down the tree.
TEST_F(WmTree, KeyboardCuesChangeAtTheTopAndReachTheWholeTree) {
  const char16_t* cls = recording_class(u"ZvTreeCues");
  HWND top = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  HWND child = windows_.make(cls, WS_CHILD | WS_VISIBLE, 10, 10, 200, 200, top);
  HWND inner = windows_.make(cls, WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, child);
  const LRESULT both = UISF_HIDEFOCUS | UISF_HIDEACCEL;
  for (HWND h : {top, child, inner}) EXPECT_EQ(SendMessageW(h, WM_QUERYUISTATE, 0, 0), both);
  // The kind of input injected before a step; UIS_INITIALIZE decides by whether a key or a mouse
  // button came last.
  enum class Last { Any, Key, Press };
  struct Step {
    Last input;
    HWND to;
    UINT message;
    WORD action, flags;
    LRESULT top, child, inner;
    size_t updates;  // WM_UPDATEUISTATE that reached the innermost window
  };
  // WM_CHANGEUISTATE climbs to the top and changes the whole tree, whichever window got it.
  // WM_UPDATEUISTATE works from its receiver downwards, so the fourth row leaves the top as it
  // was. A change that alters nothing, as in the second row, sends no update, and neither does the
  // unknown action 7. UIS_INITIALIZE clears the flags after a key and sets them after a mouse
  // press.
  const Step steps[] = {
      {Last::Any, inner, WM_CHANGEUISTATE, UIS_CLEAR, UISF_HIDEFOCUS, UISF_HIDEACCEL, UISF_HIDEACCEL, UISF_HIDEACCEL, 1},
      {Last::Any, inner, WM_CHANGEUISTATE, UIS_CLEAR, UISF_HIDEFOCUS, UISF_HIDEACCEL, UISF_HIDEACCEL, UISF_HIDEACCEL, 0},
      {Last::Any, child, WM_CHANGEUISTATE, UIS_SET, UISF_HIDEFOCUS, both, both, both, 1},
      {Last::Any, child, WM_UPDATEUISTATE, UIS_CLEAR, UISF_HIDEACCEL, both, UISF_HIDEFOCUS, UISF_HIDEFOCUS, 1},
      {Last::Any, top, WM_CHANGEUISTATE, UIS_SET, UISF_ACTIVE, both | UISF_ACTIVE, UISF_HIDEFOCUS | UISF_ACTIVE,
       UISF_HIDEFOCUS | UISF_ACTIVE, 1},
      {Last::Key, inner, WM_CHANGEUISTATE, UIS_INITIALIZE, both | UISF_ACTIVE, 0, 0, 0, 1},
      {Last::Press, inner, WM_CHANGEUISTATE, UIS_INITIALIZE, both, both, both, both, 1},
      {Last::Any, inner, WM_CHANGEUISTATE, 7, UISF_HIDEFOCUS, both, both, both, 0},
  };
  // Gives the injected keys a window in this tree to go to.
  SetActiveWindow(top);
  for (const Step& s : steps) {
    SCOPED_TRACE(&s - steps);
    if (s.input == Last::Key) {
      plat::inject_key('A', true);
      plat::inject_key('A', false);
    } else if (s.input == Last::Press) {
      // The point lies inside the top window but beyond the child, which ends at 210, so the press
      // lands on the top window itself.
      plat::inject_mouse_move(250, 250);
      plat::inject_button(VK_LBUTTON, true);
      plat::inject_button(VK_LBUTTON, false);
    }
    // Input has to be taken off the queue before the step's message is sent, or it would not yet
    // count as the last input. Clearing the log comes after, which keeps its messages out of the
    // counts.
    pump();
    t_seen.clear();
    // The action goes in the low word and the flags it applies to in the high word.
    SendMessageW(s.to, s.message, MAKEWPARAM(s.action, s.flags), 0);
    EXPECT_EQ(SendMessageW(top, WM_QUERYUISTATE, 0, 0), s.top);
    EXPECT_EQ(SendMessageW(child, WM_QUERYUISTATE, 0, 0), s.child);
    EXPECT_EQ(SendMessageW(inner, WM_QUERYUISTATE, 0, 0), s.inner);
    EXPECT_EQ(seen_by(inner, {WM_UPDATEUISTATE}).size(), s.updates);
  }
  HWND late = windows_.make(cls, WS_CHILD, 0, 0, 10, 10, top);
  EXPECT_EQ(SendMessageW(late, WM_QUERYUISTATE, 0, 0), both) << "a new child takes its parent's cues";
}

// WM_SETREDRAW FALSE hides the window from painting and the pointer without
// a message; TRUE brings it back as it was, a hidden window staying hidden.
TEST_F(WmTree, SetRedrawStopsAndResumesPaintingWithoutMessages) {
  const char16_t* cls = recording_class(u"ZvTreeRedraw");
  HWND w = windows_.make(cls, WS_POPUP | WS_VISIBLE, 600, 600, 100, 100);
  HWND hidden = windows_.make(cls, WS_POPUP, 800, 600, 100, 100);
  // Gets the paint asked for at creation out of the way, so a WM_PAINT logged later belongs to the
  // steps below.
  pump();
  t_seen.clear();
  SendMessageW(w, WM_SETREDRAW, FALSE, 0);
  SendMessageW(hidden, WM_SETREDRAW, FALSE, 0);
  EXPECT_FALSE(IsWindowVisible(w));
  // The point is in the middle of the window, and with drawing off the search passes over it and
  // finds nothing.
  EXPECT_EQ(WindowFromPoint(POINT{650, 650}), nullptr);
  InvalidateRect(w, nullptr, TRUE);
  pump();
  EXPECT_TRUE(seen_by(w, {WM_PAINT}).empty()) << "no painting meanwhile";
  SendMessageW(w, WM_SETREDRAW, TRUE, 0);
  SendMessageW(hidden, WM_SETREDRAW, TRUE, 0);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_FALSE(IsWindowVisible(hidden)) << "a hidden window is not shown by it";
  EXPECT_EQ(WindowFromPoint(POINT{650, 650}), w);
  // The log has not been cleared since before drawing was turned off, so this covers both
  // switches, off and on.
  EXPECT_EQ(seen_by(w, {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCPAINT, WM_ERASEBKGND}),
            std::vector<UINT>{});
  InvalidateRect(w, nullptr, TRUE);
  pump();
  // No paint was logged while drawing was off, so the one counted here shows that painting works
  // again.
  EXPECT_EQ(seen_by(w, {WM_PAINT}).size(), 1u);
}

}  // namespace
