// OLE drag and drop between the process's windows and shell file drops,
// with the test interface that plays drags and drops from other programs.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "plat/atom.h"
#include "plat/ole.h"
#include "plat/wm_input.h"

// Keeps a registry of drop targets by window and plays scripted drags against it. inject_ole_drag
// wraps the offered formats in a reference-counted data object, finds the registered window under
// each event's point and makes the enter, over, leave and drop calls. File drops take another
// path: inject_file_drop packs the names into a global block and posts it to a window that accepts
// files, which reads it with the DragQuery functions and frees it with DragFinish.
// ReleaseStgMedium is the receiver's half of GetData and must follow the ownership that GetData
// set up.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IEnumFORMATETC = {0x00000103, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

// The window property that RegisterDragDrop sets to the target and RevokeDragDrop removes; lookups
// in this code use the map instead.
constexpr char16_t kTargetProp[] = u"OleDropTargetInterface";

// The registered targets, by window (toolkit thread only, as OLE's are
// per apartment). Lives to the very end: a toolkit closed by an exit
// handler revokes its windows' targets, and that handler may run after the
// static destructors.
std::map<HWND, IDropTarget*>& targets() {
  static auto* m = new std::map<HWND, IDropTarget*>;
  return *m;
}

// What an HDROP holds: the layout of the shell's DROPFILES followed by the
// names, each ended, and one more end.
struct DropFiles {
  // Offset in bytes from the start of the block to the first name.
  DWORD pFiles;
  POINT pt;
  BOOL fNC;
  // Must be nonzero for names_of, which reads UTF-16 names and refuses a block of ANSI ones.
  BOOL fWide;
};

// Checks the header against the block's size and gives the number of characters after it: 60 bytes
// with pFiles 20 leave 20 characters. The count includes terminators.
const char16_t* names_of(HDROP drop, SIZE_T* chars) {
  auto* g = reinterpret_cast<HGLOBAL>(drop);
  const SIZE_T size = GlobalSize(g);
  if (size < sizeof(DropFiles)) return nullptr;
  const auto* head = static_cast<const DropFiles*>(GlobalLock(g));
  // The pointer stays usable after this, because a lock here only counts and blocks do not move;
  // it lasts until the block is freed.
  GlobalUnlock(g);
  if (head == nullptr || head->fWide == FALSE || head->pFiles < sizeof(DropFiles) || head->pFiles > size) return nullptr;
  *chars = (size - head->pFiles) / sizeof(char16_t);
  return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(head) + head->pFiles);
}

// A data object of fixed formats.
class OfferedData final : public plat::Counted<OfferedData, IDataObject, IID_IDataObject> {
 public:
  explicit OfferedData(const std::vector<plat::DragFormat>& formats) : formats_(formats) {}
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (format == nullptr || medium == nullptr) return E_INVALIDARG;
    const plat::DragFormat* f = find(format->cfFormat);
    if (f == nullptr) return DV_E_FORMATETC;
    *medium = STGMEDIUM{};
    medium->tymed = tymed_of(*f);
    // A format has one storage kind, and the caller's tymed is a mask of those it accepts, so the
    // two must share a bit.
    if ((format->tymed & medium->tymed) == 0) return DV_E_TYMED;
    if (medium->tymed == TYMED_GDI) {
      // The object keeps its bitmap: the receiver's release leaves it.
      medium->hBitmap = f->bitmap;
      medium->pUnkForRelease = this;
      // This reference keeps the data object, and the bitmap with it, alive until the receiver
      // calls ReleaseStgMedium, even after the drag has ended.
      AddRef();
    } else if (medium->tymed == TYMED_FILE) {
      // One more for the terminator: a.txt has 5 characters and takes 6, or 12 bytes.
      const size_t n = f->file.size() + 1;
      medium->hGlobal = GlobalAlloc(GMEM_FIXED, n * sizeof(char16_t));
      if (medium->hGlobal == nullptr) return E_OUTOFMEMORY;
      // The file name lives in a block of its own, freed with the medium.
      auto* name = static_cast<char16_t*>(GlobalLock(medium->hGlobal));
      std::memcpy(name, f->file.c_str(), n * sizeof(char16_t));
      GlobalUnlock(medium->hGlobal);
      medium->lpszFileName = name;
      file_blocks_[name] = medium->hGlobal;
    } else {
      // Each request gets its own copy, which the receiver owns, since pUnkForRelease stays null.
      medium->hGlobal = GlobalAlloc(GMEM_MOVEABLE, f->bytes.size());
      if (medium->hGlobal == nullptr) return E_OUTOFMEMORY;
      std::memcpy(GlobalLock(medium->hGlobal), f->bytes.data(), f->bytes.size());
      GlobalUnlock(medium->hGlobal);
    }
    return S_OK;
  }
  // Looks at the format only; GetData can still refuse the same request over its storage kind.
  HRESULT QueryGetData(FORMATETC* format) override {
    return format != nullptr && find(format->cfFormat) != nullptr ? S_OK : DV_E_FORMATETC;
  }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;

  const std::vector<plat::DragFormat>& formats() const { return formats_; }
  // A bitmap goes before a file name and a file name before bytes. An entry with none of them is
  // offered as an empty memory block.
  static DWORD tymed_of(const plat::DragFormat& f) {
    return f.bitmap != nullptr ? TYMED_GDI : !f.file.empty() ? TYMED_FILE : TYMED_HGLOBAL;
  }
  // The block behind a file name handed out, for ReleaseStgMedium.
  static std::map<const void*, HGLOBAL> file_blocks_;

 private:
  friend Counted;
  // Private, so the object cannot be deleted directly or put on the stack; its life ends through
  // the reference count.
  ~OfferedData() = default;
  // If a format was given twice, the first entry wins.
  const plat::DragFormat* find(UINT format) const {
    for (const plat::DragFormat& f : formats_)
      if (f.format == format) return &f;
    return nullptr;
  }
  std::vector<plat::DragFormat> formats_;
};
std::map<const void*, HGLOBAL> OfferedData::file_blocks_;

class FormatList final : public plat::Counted<FormatList, IEnumFORMATETC, IID_IEnumFORMATETC> {
 public:
  // Holds a reference, so a receiver may keep the enumerator after it has released the data
  // object.
  explicit FormatList(OfferedData* data) : data_(data) { data_->AddRef(); }
  HRESULT Next(ULONG count, FORMATETC* out, ULONG* fetched) override {
    // The caller may leave out fetched only when asking for at most one entry; with more it could
    // not tell how many were filled.
    if (out == nullptr || (count > 1 && fetched == nullptr)) return E_INVALIDARG;
    ULONG n = 0;
    const auto& formats = data_->formats();
    for (; n < count && at_ < formats.size(); ++n, ++at_) {
      const plat::DragFormat& f = formats[at_];
      out[n] = FORMATETC{static_cast<CLIPFORMAT>(f.format), nullptr, DVASPECT_CONTENT, -1, OfferedData::tymed_of(f)};
    }
    if (fetched != nullptr) *fetched = n;
    // S_FALSE means fewer than asked. With 3 formats, asking for 2 twice gives 2 with S_OK, then 1
    // with S_FALSE.
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // The position may pass the end, as when 5 are skipped out of 3; Next then returns no entries
    // until Reset.
    at_ += count;
    return at_ <= data_->formats().size() ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    at_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumFORMATETC** out) override {
    if (out == nullptr) return E_INVALIDARG;
    // The copy takes its own reference to the data and continues from the same position, after
    // which the two move independently.
    auto* copy = new FormatList(data_);
    copy->at_ = at_;
    *out = copy;
    return S_OK;
  }

 private:
  friend Counted;
  ~FormatList() { data_->Release(); }
  OfferedData* data_;
  size_t at_ = 0;
};

HRESULT OfferedData::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  // Only the formats that can be fetched are listed. The out pointer is already null here, so a
  // caller never sees a stale one.
  if (direction != DATADIR_GET) return E_NOTIMPL;
  *out = new FormatList(this);
  return S_OK;
}

// The registered window at a screen point: the window under it or its
// nearest registered ancestor.
HWND target_window_at(int x, int y) {
  // Going up through the parents lets a toolkit register one outer window and still get drags over
  // its children.
  for (HWND w = WindowFromPoint(POINT{x, y}); w != nullptr; w = GetAncestor(w, GA_PARENT))
    if (targets().count(w) != 0) return w;
  return nullptr;
}

}  // namespace

// Clears the medium at the end, so a second call finds no storage kind and frees nothing.
void ReleaseStgMedium(STGMEDIUM* medium) {
  if (medium == nullptr) return;
  // Checked before the storage kind: if the provider set a release object, the storage is still
  // the provider's and must not be deleted here, as with OfferedData's bitmap.
  if (medium->pUnkForRelease != nullptr) {
    medium->pUnkForRelease->Release();
  } else if (medium->tymed == TYMED_HGLOBAL) {
    GlobalFree(medium->hGlobal);
  } else if (medium->tymed == TYMED_GDI) {
    DeleteObject(medium->hBitmap);
  } else if (medium->tymed == TYMED_FILE) {
    auto& blocks = OfferedData::file_blocks_;
    if (auto it = blocks.find(medium->lpszFileName); it != blocks.end()) {
      GlobalFree(it->second);
      blocks.erase(it);
    }
  }
  *medium = STGMEDIUM{};
}

HRESULT RegisterDragDrop(HWND window, IDropTarget* target) {
  if (target == nullptr) return E_INVALIDARG;
  if (IsWindow(window) == FALSE) return DRAGDROP_E_INVALIDHWND;
  if (targets().count(window) != 0) return DRAGDROP_E_ALREADYREGISTERED;
  // The registry owns this reference until RevokeDragDrop gives it back.
  target->AddRef();
  targets()[window] = target;
  SetPropW(window, kTargetProp, target);
  return S_OK;
}

HRESULT RevokeDragDrop(HWND window) {
  auto it = targets().find(window);
  if (it == targets().end()) return DRAGDROP_E_NOTREGISTERED;
  IDropTarget* target = it->second;
  // The entry goes before the release, so if that runs the target's destructor, code called from
  // there no longer finds it in the map.
  targets().erase(it);
  // A window that has already been destroyed can still be revoked; only the property step is
  // skipped.
  if (IsWindow(window) != FALSE) RemovePropW(window, kTargetProp);
  target->Release();
  return S_OK;
}

void DragAcceptFiles(HWND window, BOOL accept) {
  // The extended style bit is the whole registration: inject_file_drop looks for it on the window
  // and its ancestors.
  const LONG_PTR ex = GetWindowLongPtrW(window, GWL_EXSTYLE);
  SetWindowLongPtrW(window, GWL_EXSTYLE, accept != FALSE ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES));
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size) {
  SIZE_T chars = 0;
  const char16_t* names = names_of(drop, &chars);
  if (names == nullptr) return 0;
  std::vector<std::u16string> list;
  // An empty name ends the list: a, 0, b, c, 0, 0 gives a and bc. The checks against chars stop a
  // list that lacks its end mark.
  for (SIZE_T at = 0; at < chars && names[at] != 0;) {
    SIZE_T end = at;
    while (end < chars && names[end] != 0) ++end;
    list.emplace_back(names + at, end - at);
    at = end + 1;
  }
  // This index asks for the number of files instead of a name.
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(list.size());
  if (index >= list.size()) return 0;
  const std::u16string& name = list[index];
  // Without a buffer the result is the length needed, not counting the terminator, so the caller
  // must allocate one more.
  if (buffer == nullptr) return static_cast<UINT>(name.size());
  if (size == 0) return 0;
  // The size includes the terminator. A buffer of 5 for report.txt receives repo and the result is
  // 4.
  const size_t n = std::min<size_t>(name.size(), size - 1);
  std::memcpy(buffer, name.data(), n * sizeof(char16_t));
  buffer[n] = 0;
  return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
  auto* g = reinterpret_cast<HGLOBAL>(drop);
  if (point == nullptr || GlobalSize(g) < sizeof(DropFiles)) return FALSE;
  const auto* head = static_cast<const DropFiles*>(GlobalLock(g));
  GlobalUnlock(g);
  if (head == nullptr) return FALSE;
  *point = head->pt;
  // The point is copied in either case; the result says whether it lies in the client area.
  return head->fNC == FALSE ? TRUE : FALSE;
}

void DragFinish(HDROP drop) { GlobalFree(reinterpret_cast<HGLOBAL>(drop)); }

namespace plat {

// Returns one effect per event. Between events, current is the window the drag is in and last is
// what its target most recently agreed to.
std::vector<DWORD> inject_ole_drag(const std::vector<DragFormat>& formats, const std::vector<DragEvent>& events) {
  std::vector<DWORD> effects;
  auto* data = new OfferedData(formats);
  HWND current = nullptr;
  DWORD last = DROPEFFECT_NONE;
  // Looked up again before each call, because a target may revoke itself or another one while it
  // runs.
  auto target_of = [](HWND w) -> IDropTarget* {
    auto it = targets().find(w);
    return it != targets().end() ? it->second : nullptr;
  };
  for (const DragEvent& e : events) {
    // A cancel counts as being over no window, so the change of window below sends the DragLeave.
    HWND w = e.step == DragStep::Cancel ? nullptr : target_window_at(e.x, e.y);
    const POINTL at{e.x, e.y};
    DWORD effect = e.allowed;
    // The old target hears DragLeave before the new one hears DragEnter. This comes first for a
    // Drop event too, so a drop on a window not yet visited is preceded by DragEnter.
    if (w != current) {
      if (IDropTarget* old = target_of(current); old != nullptr) old->DragLeave();
      current = w;
      last = DROPEFFECT_NONE;
      if (IDropTarget* t = target_of(w); t != nullptr) {
        t->DragEnter(data, e.keys, at, &effect);
        // Drops whatever the source did not allow: with allowed 1, an answer of 3 is kept as 1.
        last = effect & e.allowed;
      }
    } else if (e.step == DragStep::Move) {
      if (IDropTarget* t = target_of(w); t != nullptr) {
        t->DragOver(e.keys, at, &effect);
        last = effect & e.allowed;
      }
    }
    // The button comes up: a target that accepted gets the drop, one that
    // refused only hears that the drag left.
    if (e.step == DragStep::Drop) {
      if (IDropTarget* t = target_of(current); t != nullptr) {
        if (last != DROPEFFECT_NONE) {
          // The target gets the full allowed set again, not its earlier answer, and may choose
          // differently at the drop.
          effect = e.allowed;
          t->Drop(data, e.keys, at, &effect);
          last = effect & e.allowed;
        } else {
          t->DragLeave();
        }
      }
      // The drag is over for this window: the call after the loop sends no second leave, and a
      // later event enters afresh.
      current = nullptr;
    }
    effects.push_back(current == nullptr && e.step != DragStep::Drop ? DROPEFFECT_NONE : last);
  }
  // If the events ran out in the middle of a drag, the target is still told that it left.
  if (IDropTarget* t = target_of(current); t != nullptr) t->DragLeave();
  // Gives up the creator's reference; a target that took its own keeps the object alive.
  data->Release();
  return effects;
}

bool inject_file_drop(const std::vector<std::u16string>& names, int x, int y) {
  HWND w = WindowFromPoint(POINT{x, y});
  while (w != nullptr && (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) == 0) w = GetAncestor(w, GA_PARENT);
  if (w == nullptr) return false;
  std::u16string list;
  for (const std::u16string& n : names) {
    list += n;
    list += u'\0';
  }
  // The extra end marks the end of the list. The names a and bc make 2 + 3 + 1 = 6 characters, and
  // with no names this mark alone gives a count of 0.
  list += u'\0';
  const SIZE_T bytes = sizeof(DropFiles) + list.size() * sizeof(char16_t);
  HGLOBAL g = GlobalAlloc(GHND, bytes);
  if (g == nullptr) return false;
  auto* head = static_cast<DropFiles*>(GlobalLock(g));
  head->pFiles = sizeof(DropFiles);
  head->pt = POINT{x, y};
  // Relative to the window that accepts the drop, which may be an ancestor of the one under the
  // point.
  ScreenToClient(w, &head->pt);
  head->fNC = FALSE;
  head->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(head) + sizeof(DropFiles), list.data(), list.size() * sizeof(char16_t));
  GlobalUnlock(g);
  // Once posted, the block belongs to the receiver, which frees it with DragFinish; if posting
  // fails, nobody else will, so it is freed here.
  if (PostMessageW(w, WM_DROPFILES, reinterpret_cast<WPARAM>(g), 0) == FALSE) {
    GlobalFree(g);
    return false;
  }
  return true;
}

}  // namespace plat
