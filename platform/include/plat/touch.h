// Touch: the touch points of a touch screen (XInput 2 through the
// presenter, or plat::inject_touch) as the other system hands them on.
//
// A touch goes to the window under the point where its first finger
// landed, which is first told WM_GESTURENOTIFY (it may choose its gestures
// there with SetGestureConfig). One finger is the mouse: its press comes
// once the finger has moved or lifted, its messages carry the touch
// signature (GetMessageExtraInfo). A second finger that lands while the
// first has made no press makes a gesture: zoom, two-finger pan, rotate,
// two-finger tap or press-and-tap, each posted as WM_GESTURE with a
// GESTUREINFO handle (GF_BEGIN first, GF_END last). Not done: one-finger
// panning (one finger is always the mouse), inertia, the pan gutter, the
// legacy scroll messages DefWindowProcW makes of a pan elsewhere, the
// GID_BEGIN and GID_END messages around the gestures, WM_TOUCH.
#pragma once

#include "plat/window.h"

constexpr UINT WM_GESTURE = 0x0119;
constexpr UINT WM_GESTURENOTIFY = 0x011A;

/// The extra word of pointer messages made from a touch screen or a pen:
/// (extra & SIGNATURE_MASK) == MI_WP_SIGNATURE; bit 0x80 is set for touch,
/// the low 7 bits number the touch.
constexpr LPARAM MI_WP_SIGNATURE = 0xFF515700;
constexpr LPARAM SIGNATURE_MASK = 0xFFFFFF00;

/// The extra word of the message the thread last took off its queue (a
/// peek that leaves it there changes nothing): 0 but for pointer messages
/// made from touch.
LPARAM GetMessageExtraInfo();

struct POINTS {
  SHORT x;
  SHORT y;
};

// Gesture ids (WM_GESTURE's wParam, GESTUREINFO's dwID).
constexpr DWORD GID_ZOOM = 3;
constexpr DWORD GID_PAN = 4;
constexpr DWORD GID_ROTATE = 5;
constexpr DWORD GID_TWOFINGERTAP = 6;
constexpr DWORD GID_PRESSANDTAP = 7;
// GESTUREINFO's dwFlags.
constexpr DWORD GF_BEGIN = 0x00000001;
constexpr DWORD GF_INERTIA = 0x00000002;
constexpr DWORD GF_END = 0x00000004;

struct HGESTUREINFO__;
using HGESTUREINFO = HGESTUREINFO__*;

/// A gesture step. ullArguments: zoom, the distance between the fingers;
/// pan, the same; rotate, GID_ROTATE_ANGLE_TO_ARGUMENT of the fingers'
/// angle with GF_BEGIN, else of the turn since then (counter-clockwise as
/// seen positive); two-finger tap, the distance; press-and-tap, the second
/// finger's offset from the first as POINTS in the low 32 bits.
/// ptsLocation (screen): the point between the fingers; press-and-tap the
/// first finger.
struct GESTUREINFO {
  UINT cbSize;
  DWORD dwFlags;
  DWORD dwID;
  HWND hwndTarget;
  POINTS ptsLocation;
  DWORD dwInstanceID;
  DWORD dwSequenceID;
  ULONGLONG ullArguments;
  UINT cbExtraArgs;
};
using PGESTUREINFO = GESTUREINFO*;

/// WM_GESTURENOTIFY's lParam: the window and the screen point where the
/// first finger landed.
struct GESTURENOTIFYSTRUCT {
  UINT cbSize;
  DWORD dwFlags;
  HWND hwndTarget;
  POINTS ptsLocation;
  DWORD dwInstanceID;
};

/// FALSE with ERROR_INVALID_HANDLE for a handle not open, with
/// ERROR_INVALID_PARAMETER for no record or one whose cbSize is not
/// sizeof(GESTUREINFO).
BOOL GetGestureInfo(HGESTUREINFO info, PGESTUREINFO out);
/// Lets the handle go (DefWindowProcW does it for a WM_GESTURE it gets; a
/// thread keeps at most 64 open, dropping its oldest).
BOOL CloseGestureInfoHandle(HGESTUREINFO info);

// GESTURECONFIG's bits: each gesture's own is 1 (GC_ALLGESTURES for dwID 0).
constexpr DWORD GC_ALLGESTURES = 0x00000001;
constexpr DWORD GC_ZOOM = 0x00000001;
constexpr DWORD GC_PAN = 0x00000001;
constexpr DWORD GC_PAN_WITH_SINGLE_FINGER_VERTICALLY = 0x00000002;
constexpr DWORD GC_PAN_WITH_SINGLE_FINGER_HORIZONTALLY = 0x00000004;
constexpr DWORD GC_PAN_WITH_GUTTER = 0x00000008;
constexpr DWORD GC_PAN_WITH_INERTIA = 0x00000010;
constexpr DWORD GC_ROTATE = 0x00000001;
constexpr DWORD GC_TWOFINGERTAP = 0x00000001;
constexpr DWORD GC_PRESSANDTAP = 0x00000001;

struct GESTURECONFIG {
  DWORD dwID;  // a GID_ from GID_ZOOM on, or 0 for all
  DWORD dwWant;
  DWORD dwBlock;
};
using PGESTURECONFIG = GESTURECONFIG*;

/// Which gestures the window's touches make: each configuration turns its
/// gesture on (its bit wanted) or off (blocked); the others keep theirs.
/// Until then a window has every gesture but rotate. The one-finger pan
/// bits are taken and have no effect. FALSE with ERROR_INVALID_PARAMETER
/// for a size other than sizeof(GESTURECONFIG), no configurations or an
/// unknown id; ERROR_INVALID_WINDOW_HANDLE for no such window.
BOOL SetGestureConfig(HWND window, DWORD reserved, UINT count, PGESTURECONFIG configs, UINT size);

/// A rotation's argument as an angle in radians (-2 pi to 2 pi), and back.
constexpr double GID_ROTATE_ANGLE_FROM_ARGUMENT(ULONGLONG argument) {
  return static_cast<double>(argument) / 65535.0 * 4.0 * 3.14159265358979323846 - 2.0 * 3.14159265358979323846;
}
constexpr WORD GID_ROTATE_ANGLE_TO_ARGUMENT(double angle) {
  return static_cast<WORD>((angle + 2.0 * 3.14159265358979323846) / (4.0 * 3.14159265358979323846) * 65535.0);
}

namespace plat {

enum class TouchPhase { down, move, up };

/// A finger of the touch screen lands, moves or lifts at a screen point
/// (clamped to the screen). Touches are told apart by id; a finger the
/// touch does not know moving or lifting is ignored.
void inject_touch(unsigned id, TouchPhase phase, int x, int y);

}  // namespace plat
