// OLE drag and drop and shell file drops between the process's windows:
// drop targets hear the drag loop's calls in order with what the data
// object offers, and dropped files arrive as WM_DROPFILES that the query
// calls read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/ole.h"
#include "wm_test_util.h"

namespace {

// A drop target that records its calls and answers with a fixed effect.
class Recorder final : public IDropTarget {
 public:
  // The answer is the set of effects the target is willing to take, fixed for the recorder's life.
  explicit Recorder(DWORD answer) : answer_(answer) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDropTarget) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count only records the references others hold and never deletes the object: the recorders
  // live on the test's stack. It starts at 0, so one registration shows as 1.
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  // The effect comes in as what the source allows and goes out cut down to the answer: allowed 7
  // (copy, move, link) with an answer of 5 (copy, link) gives 5, and allowed 2 (move) gives 0. A
  // call at 150,150 with the left button down is noted as "E150,150k1 ".
  HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL p, DWORD* effect) override {
    calls += "E" + std::to_string(p.x) + "," + std::to_string(p.y) + "k" + std::to_string(keys) + " ";
    read(data);
    *effect = answer_ & *effect;
    return S_OK;
  }
  // Only x is noted, which is enough to tell the points of the test rows apart.
  HRESULT DragOver(DWORD, POINTL p, DWORD* effect) override {
    calls += "O" + std::to_string(p.x) + " ";
    *effect = answer_ & *effect;
    return S_OK;
  }
  HRESULT DragLeave() override {
    calls += "L ";
    return S_OK;
  }
  HRESULT Drop(IDataObject* data, DWORD, POINTL p, DWORD* effect) override {
    calls += "D" + std::to_string(p.x) + " ";
    read(data);
    *effect = answer_ & *effect;
    return S_OK;
  }
  // The formats offered, in order, and the text of CF_UNICODETEXT.
  void read(IDataObject* data) {
    // Each read replaces the formats of the one before, so after several drags the list is that of
    // the latest enter or drop.
    offered.clear();
    IEnumFORMATETC* list = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &list), S_OK);
    FORMATETC f{};
    ULONG got = 0;
    // The formats are asked for one at a time, so S_OK comes with exactly one and anything else
    // ends the list.
    while (list->Next(1, &f, &got) == S_OK && got == 1) {
      offered.push_back(f.cfFormat);
      if (f.cfFormat != CF_UNICODETEXT) continue;
      STGMEDIUM m{};
      ASSERT_EQ(data->GetData(&f, &m), S_OK);
      ASSERT_EQ(m.tymed, TYMED_HGLOBAL);
      // The assignment copies up to the first zero, so it has to come before the unlock and the
      // release below, after which the memory may be gone.
      text = static_cast<const char16_t*>(GlobalLock(m.hGlobal));
      GlobalUnlock(m.hGlobal);
      // The receiver of GetData owns the medium and must release it.
      ReleaseStgMedium(&m);
    }
    list->Release();
  }
  std::string calls;
  std::vector<UINT> offered;
  std::u16string text;
  ULONG refs = 0;

 private:
  DWORD answer_;
};

// Two popups side by side with a gap between them, and a child inside the first. In screen
// coordinates a_ covers x 100 to 199, b_ covers 300 to 399, both y 100 to 199, and the child 110
// to 139 both ways; the points in the tests rely on these numbers.
class DragDropTest : public wmt::WmTest {
 protected:
  void SetUp() override {
    WmTest::SetUp();
    const char16_t* cls = wmt::recording_class(u"DragDropTestWindow");
    a_ = windows_.make(cls, WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
    b_ = windows_.make(cls, WS_POPUP | WS_VISIBLE, 300, 100, 100, 100);
    child_ = windows_.make(cls, WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, a_);
  }
  HWND a_ = nullptr, b_ = nullptr, child_ = nullptr;
};

// One target takes copy and link, the other takes nothing. Both stay registered through all rows,
// so each row has to end with no target still entered.
TEST_F(DragDropTest, TargetsHearTheDragLoopInOrderAndRegistrationCountsReferences) {
  Recorder accepting(DROPEFFECT_COPY | DROPEFFECT_LINK);
  Recorder refusing(DROPEFFECT_NONE);
  ASSERT_EQ(RegisterDragDrop(a_, &accepting), S_OK);
  EXPECT_EQ(accepting.refs, 1u);
  EXPECT_EQ(RegisterDragDrop(a_, &refusing), DRAGDROP_E_ALREADYREGISTERED);
  // The window property holds the interface pointer itself, hence the cast to IDropTarget before
  // the one to a handle.
  EXPECT_EQ(GetPropW(a_, u"OleDropTargetInterface"), static_cast<HANDLE>(static_cast<IDropTarget*>(&accepting)));
  ASSERT_EQ(RegisterDragDrop(b_, &refusing), S_OK);
  // The length is given because the UTF-16 bytes contain zeros: without it the string would end
  // after "h". The six bytes are h, i and the terminating zero.
  const std::string text_bytes("h\0i\0\0\0", 6);
  const std::vector<plat::DragFormat> formats = {{CF_TEXT, "hi", nullptr, u""},
                                                 {CF_UNICODETEXT, text_bytes, nullptr, u""}};
  using plat::DragStep;
  // One drag: effects has one entry for each event, and a_calls and b_calls are what the accepting
  // and the refusing target must have noted.
  struct Row {
    const char* what;
    std::vector<plat::DragEvent> events;
    std::vector<DWORD> effects;
    std::string a_calls, b_calls;
  };
  const DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  // The point 115,115 lies in the child, which has no target, so a_ goes on hearing the drag with
  // "O115" and no second enter. At 250,150 there is no window of the test, so the target left
  // behind hears "L" and the effect is 0. A drop while the last effect is 0 reaches the target as
  // a leave.
  const Row rows[] = {
      {"enter, over the child (its registered parent), drop",
       {{DragStep::Move, 150, 150, MK_LBUTTON, all}, {DragStep::Move, 115, 115, MK_LBUTTON, all},
        {DragStep::Drop, 115, 115, 0, all}},
       {5, 5, 5},
       "E150,150k1 O115 D115 ",
       ""},
      {"from one target to another, then off both",
       {{DragStep::Move, 150, 150, MK_LBUTTON, all}, {DragStep::Move, 350, 150, MK_LBUTTON, all},
        {DragStep::Move, 250, 150, MK_LBUTTON, all}, {DragStep::Drop, 250, 150, 0, all}},
       {5, 0, 0, 0},
       "E150,150k1 L ",
       "E350,150k1 L "},
      {"a refusing target hears no drop", {{DragStep::Move, 350, 150, 1, all}, {DragStep::Drop, 350, 150, 0, all}},
       {0, 0},
       "",
       "E350,150k1 L "},
      {"cancelled", {{DragStep::Move, 150, 150, 1, all}, {DragStep::Cancel, 150, 150, 0, all}}, {5, 0}, "E150,150k1 L ",
       ""},
      {"only move allowed: the copy-and-link target drops nothing",
       {{DragStep::Move, 150, 150, 1, DROPEFFECT_MOVE}, {DragStep::Drop, 150, 150, 0, DROPEFFECT_MOVE}},
       {0, 0},
       "E150,150k1 L ",
       ""},
  };
  for (const Row& row : rows) {
    // The recorders are shared by the rows, so the notes of the last row must go first.
    accepting.calls.clear();
    refusing.calls.clear();
    EXPECT_EQ(plat::inject_ole_drag(formats, row.events), row.effects) << row.what;
    EXPECT_EQ(accepting.calls, row.a_calls) << row.what;
    EXPECT_EQ(refusing.calls, row.b_calls) << row.what;
  }
  // These come from the enter of the last row: a target may read the data even when the drag ends
  // without a drop.
  EXPECT_EQ(accepting.offered, (std::vector<UINT>{CF_TEXT, CF_UNICODETEXT}));
  EXPECT_EQ(accepting.text, u"hi");
  // Revoking gives back the reference and removes the property, so a second revoke finds nothing
  // registered.
  ASSERT_EQ(RevokeDragDrop(a_), S_OK);
  EXPECT_EQ(accepting.refs, 0u);
  EXPECT_EQ(GetPropW(a_, u"OleDropTargetInterface"), nullptr);
  EXPECT_EQ(RevokeDragDrop(a_), DRAGDROP_E_NOTREGISTERED);
  EXPECT_EQ(RevokeDragDrop(b_), S_OK);
  EXPECT_EQ(RegisterDragDrop(nullptr, &accepting), DRAGDROP_E_INVALIDHWND);
}

TEST_F(DragDropTest, DroppedFilesReachTheWindowThatAcceptsThem) {
  // Only a_ accepts files; neither b_ nor the child is ever told to.
  DragAcceptFiles(a_, TRUE);
  EXPECT_FALSE(plat::inject_file_drop({u"/x"}, 350, 150)) << "b accepts no files";
  // The point 125,130 is inside the child. The third name has a letter outside ASCII, to show that
  // lengths count UTF-16 units.
  ASSERT_TRUE(plat::inject_file_drop({u"/tmp/one", u"/tmp/two words", u"/tmp/\u00e9"}, 125, 130));
  wmt::pump();
  const wmt::Seen* seen = wmt::last(a_, WM_DROPFILES);
  ASSERT_NE(seen, nullptr) << "the child passes the drop to its accepting parent";
  auto drop = reinterpret_cast<HDROP>(seen->wparam);
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  ASSERT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 3u);
  struct Row {
    UINT index;
    UINT size;
    std::u16string name;
    UINT result;
  };
  // The result is the length without the zero. A size of 5 leaves room for four characters and the
  // zero, so "/tmp/two words" is cut to "/tmp" and gives 4; index 3 is past the last file and
  // gives 0.
  const Row rows[] = {{0, 260, u"/tmp/one", 8},     {1, 260, u"/tmp/two words", 14}, {2, 260, u"/tmp/\u00e9", 6},
                      {1, 5, u"/tmp", 4},           {3, 260, u"", 0}};
  for (const Row& row : rows) {
    char16_t buffer[260] = {u'?'};
    EXPECT_EQ(DragQueryFileW(drop, row.index, buffer, row.size), row.result) << row.index;
    if (row.result != 0) {
      EXPECT_EQ(std::u16string(buffer), row.name);
    }
  }
  EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 14u) << "a null buffer asks the length";
  POINT p{};
  EXPECT_TRUE(DragQueryPoint(drop, &p));
  // The point is relative to the window that got the message: 125 - 100 = 25 and 130 - 100 = 30.
  // Relative to the child it would be 15 and 20.
  EXPECT_EQ(p.x, 25);
  EXPECT_EQ(p.y, 30);
  // This frees the drop, so every query has to come before it.
  DragFinish(drop);
  DragAcceptFiles(a_, FALSE);
  EXPECT_FALSE(plat::inject_file_drop({u"/x"}, 125, 130));
}

}  // namespace
