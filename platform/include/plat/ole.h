// OLE initialisation is only counted; OLE drag and drop works between the
// process's own windows (drop targets registered per window, data objects,
// and a test interface that plays a drag from another program through
// them), and so do shell file drops (WM_DROPFILES); and the input-method
// manager.
#pragma once

#include <string>
#include <vector>

#include "plat/clipboard.h"
#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/window.h"
#include "plat/wm_input.h"

constexpr HRESULT S_FALSE = 1;

/// S_OK the first time on a thread, S_FALSE for further calls; each call
/// wants an OleUninitialize.
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();

struct HIMC__;
using HIMC = HIMC__*;
// The input-method manager over the X server's input method: each thread
// has one context, which its windows share unless ImmAssociateContext took
// a window's away. The X input method draws its own composition, so only
// a composition's result is known here.
constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
constexpr UINT WM_IME_COMPOSITION = 0x010F;
constexpr UINT WM_IME_CHAR = 0x0286;
/// The thread's context for a window of the thread that has one; null
/// otherwise.
HIMC ImmGetContext(HWND window);
/// FALSE for the null context.
BOOL ImmReleaseContext(HWND window, HIMC context);
/// The null context takes the window's context away, the thread's gives it
/// back; the context the window had before (null for none).
HIMC ImmAssociateContext(HWND window, HIMC context);
constexpr DWORD IACE_CHILDREN = 0x0001;
constexpr DWORD IACE_DEFAULT = 0x0010;
constexpr DWORD IACE_IGNORENOCONTEXT = 0x0020;
/// IACE_DEFAULT (or the thread's context) gives the window its context,
/// else it loses it; IACE_CHILDREN does the same for its descendants.
/// FALSE for no window.
BOOL ImmAssociateContextEx(HWND window, HIMC context, DWORD flags);

// Accessibility events: there is no listener, so nothing is sent.
constexpr DWORD EVENT_OBJECT_FOCUS = 0x8005;
constexpr LONG OBJID_CARET = -8;
constexpr LONG CHILDID_SELF = 0;
void NotifyWinEvent(DWORD event, HWND window, LONG object, LONG child);

// Compositions. WM_IME_COMPOSITION with GCS_RESULTSTR carries a result,
// which DefWindowProcW posts as WM_IME_CHAR, one a UTF-16 unit, and that
// as WM_CHAR.
constexpr DWORD GCS_COMPSTR = 0x0008;
constexpr DWORD GCS_RESULTSTR = 0x0800;
constexpr LPARAM CS_INSERTCHAR = 0x2000, CS_NOMOVECARET = 0x4000;
constexpr LONG IMM_ERROR_GENERAL = -2;
constexpr DWORD CFS_DEFAULT = 0x0000, CFS_RECT = 0x0001, CFS_POINT = 0x0002, CFS_FORCE_POSITION = 0x0020;
struct COMPOSITIONFORM {
  DWORD dwStyle;
  POINT ptCurrentPos;
  RECT rcArea;
};
/// GCS_RESULTSTR: the result of the composition message taken last, in
/// bytes (its length for 0 bytes); GCS_COMPSTR: empty.
/// IMM_ERROR_GENERAL for another index or a context not the thread's.
LONG ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bytes);
/// Kept only: the X input method draws with a font of its own.
BOOL ImmSetCompositionFontW(HIMC context, LOGFONTW* font);
BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form);
/// Keeps the form; a point (CFS_POINT, CFS_FORCE_POSITION) in the client
/// area of the window the context was last taken for becomes the X input
/// method's spot, where it shows what is being composed.
BOOL ImmSetCompositionWindow(HIMC context, COMPOSITIONFORM* form);

// ---- OLE drag and drop ---------------------------------------------------------------

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  unsigned char Data4[8];
  bool operator==(const GUID&) const = default;
};
using IID = GUID;
using REFIID = const IID&;
extern const IID IID_IUnknown;
extern const IID IID_IDropTarget;
extern const IID IID_IDataObject;
extern const IID IID_IEnumFORMATETC;

constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069u);
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);

constexpr DWORD DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2, DROPEFFECT_LINK = 4;
// Key states of a drag: the MK_ bits of plat/wm_input.h, and Alt.
constexpr DWORD MK_ALT = 0x0020;
constexpr DWORD TYMED_NULL = 0, TYMED_HGLOBAL = 1, TYMED_FILE = 2, TYMED_GDI = 16;
constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD DATADIR_GET = 1;
using CLIPFORMAT = WORD;

struct POINTL {
  LONG x;
  LONG y;
};
struct FORMATETC {
  CLIPFORMAT cfFormat;
  void* ptd;
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
};
struct IUnknown;
struct STGMEDIUM {
  DWORD tymed;
  union {
    HBITMAP hBitmap;
    HGLOBAL hGlobal;
    LPWSTR lpszFileName;
  };
  IUnknown* pUnkForRelease;
};
/// Frees what the medium holds (the global block, the bitmap, the file
/// name) unless pUnkForRelease owns it, which is released instead.
void ReleaseStgMedium(STGMEDIUM* medium);

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};
struct IEnumFORMATETC : IUnknown {
  virtual HRESULT Next(ULONG count, FORMATETC* out, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFORMATETC** out) = 0;

 protected:
  ~IEnumFORMATETC() = default;
};
struct IDataObject : IUnknown {
  virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT QueryGetData(FORMATETC* format) = 0;
  virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) = 0;

 protected:
  ~IDataObject() = default;
};
struct IDropTarget : IUnknown {
  virtual HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) = 0;

 protected:
  ~IDropTarget() = default;
};

/// Registers the window's drop target (AddRef) and marks the window with
/// the property "OleDropTargetInterface"; DRAGDROP_E_ALREADYREGISTERED,
/// DRAGDROP_E_INVALIDHWND or E_INVALIDARG otherwise.
HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
/// Releases the target and removes the property; DRAGDROP_E_NOTREGISTERED
/// when the window has none.
HRESULT RevokeDragDrop(HWND window);

// ---- Shell file drops ------------------------------------------------------------------

struct HDROP__;
using HDROP = HDROP__*;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr LONG_PTR WS_EX_ACCEPTFILES = 0x00000010;
/// Sets or clears WS_EX_ACCEPTFILES.
void DragAcceptFiles(HWND window, BOOL accept);
/// index 0xFFFFFFFF: the number of names; a null buffer: the name's length;
/// otherwise the name copied (cut to size - 1 characters and ended) and the
/// number of characters copied. 0 for a bad index or handle.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size);
/// The drop point in the client coordinates of the window dropped on; TRUE
/// when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
/// Frees the drop.
void DragFinish(HDROP drop);

namespace plat {

/// The interface lookup and reference count of an object of one interface,
/// starting at refs references; the last Release deletes it.
template <typename Self, typename Interface, const IID& Own>
class Counted : public Interface {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_INVALIDARG;
    if (iid == IID_IUnknown || iid == Own) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete static_cast<Self*>(this);
    return left;
  }

 protected:
  explicit Counted(ULONG refs = 1) : refs_(refs) {}
  ~Counted() = default;

 private:
  ULONG refs_;
};

/// One format of a data object another program offers: bytes in a global
/// block, a bitmap (TYMED_GDI, the object keeps it) or a file name
/// (TYMED_FILE).
struct DragFormat {
  UINT format;
  std::string bytes;
  HBITMAP bitmap = nullptr;
  std::u16string file;
};
enum class DragStep { Move, Drop, Cancel };
/// The pointer at a screen point with the keys (MK_ bits) and the effects
/// the source allows.
struct DragEvent {
  DragStep step;
  int x, y;
  DWORD keys;
  DWORD allowed;
};
/// Plays a drag from another program over the process's windows as OLE's
/// drag loop does: the drop target of the window under the point (or its
/// nearest registered ancestor) gets DragEnter when the pointer reaches it,
/// DragOver while it stays, DragLeave when the pointer leaves it or the
/// drag is cancelled, and Drop. The effect answered at each step (NONE
/// where no target answers). The caller's thread must own the windows.
std::vector<DWORD> inject_ole_drag(const std::vector<DragFormat>& formats, const std::vector<DragEvent>& events);
/// Drops the files at the screen point as the shell does: WM_DROPFILES is
/// posted to the window under the point or its nearest ancestor with
/// WS_EX_ACCEPTFILES; false when there is none.
bool inject_file_drop(const std::vector<std::u16string>& names, int x, int y);

}  // namespace plat
