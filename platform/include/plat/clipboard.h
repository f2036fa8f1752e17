// The clipboard, in process: one store of formats shared by the process's
// threads, with Windows' rules of opening, emptying and ownership, and the
// movable global memory blocks its data travels in. Nothing leaves the
// process.
#pragma once

#include "plat/gdi.h"
#include "plat/window.h"

using HGLOBAL = void*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

/// A block of bytes; null with ERROR_NOT_ENOUGH_MEMORY.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
/// The block's bytes, its lock count raised; null for no block.
LPVOID GlobalLock(HGLOBAL block);
/// Lowers the lock count; TRUE while locks remain.
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
/// Null on success, the block with ERROR_INVALID_HANDLE when it is none.
HGLOBAL GlobalFree(HGLOBAL block);

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_HDROP = 15;

/// Opens the clipboard for the calling thread (the window becomes the open
/// window); FALSE with ERROR_ACCESS_DENIED while another thread has it open.
BOOL OpenClipboard(HWND window);
BOOL CloseClipboard();
/// Frees every format's data; the open window becomes the owner. FALSE
/// when the caller has not opened the clipboard.
BOOL EmptyClipboard();
/// Places data (a global block, or an HBITMAP for CF_BITMAP) under the
/// format; the clipboard owns it from then on and frees what it replaces.
/// Null when the caller has not opened the clipboard.
HANDLE SetClipboardData(UINT format, HANDLE data);
/// The data under the format (still the clipboard's); null when the caller
/// has not opened the clipboard or the format is absent. CF_TEXT and
/// CF_UNICODETEXT stand in for each other as Windows converts them.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
/// A format number from 0xC000 up, the same for the same name (any case).
UINT RegisterClipboardFormatW(LPCWSTR name);
HWND GetClipboardOwner();
