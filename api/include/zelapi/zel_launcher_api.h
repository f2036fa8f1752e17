// The public API functions the launcher's hand-off to a running session
// calls, with the status codes it sees: the connection to a running CAD
// session, the model and window functions, and the text conversion. Every
// function returns an API status: 0 on success, a negative code otherwise;
// codes that come from the session are passed on unchanged.
//
// Handles travel as 32-bit words and are kept as such here. Wide text is
// UTF-16 (char16_t). The functions have C linkage: they are the API's
// exported names.
#pragma once

#include <cstdint>

// siblings: found wherever this header is
#include "zel_peer_handle.h"
#include "zel_status.h"

// Fixed API buffers, in wide characters with the terminator.
constexpr int ZEL_NAME_SIZE = 32;
constexpr int ZEL_PATH_SIZE = 260;

using ZelName = char16_t[ZEL_NAME_SIZE];

/// A model of the running session.
using ZelMdl = std::uint32_t;
/// A model type; -1 when not given.
using ZelMdlType = int;


extern "C" {

/// Connects the calling process as an API client to a running CAD session
/// found through the name server (an empty host id searches; display and
/// user may be null; an empty text path means the default one). 0 with the
/// handle filled; -4 when no session is found, -36 when several are and
/// random choice is not allowed (*random_choice is 1 when one was picked),
/// -37, -38 and -11 when the session refuses or cannot be reached.
int qsvConnectSession(const char* host_id, const char* display, const char* user, const char* text_path,
                      int allow_random, int timeout_sec, int* random_choice, peer_handle* handle);
/// qsvConnectSession with a workspace (wide, null for none) in the search;
/// a display, user or workspace beyond the search's limits is refused with
/// -2. Only sessions on this machine are connected (-4 for another).
int ZelvoConnectWS(const char* host_id, const char* display, const char* user, const char16_t* workspace,
                   const char* text_path, int allow_random, int timeout_sec, int* random_choice,
                   peer_handle* handle);
/// Ends the connection: 0; -2 for an invalid handle; -37, -38 refusals;
/// -11 when the session cannot be reached.
int qsvDisconnectSession(peer_handle handle, int timeout_sec);

/// Converts native text into dst, which holds twice the text's length plus
/// 2 bytes; dst, or null when either pointer is null or the text does not
/// convert.
char16_t* ZelCharstringToWidestring(char16_t* dst, const char* src);

/// Loads (or finds) the model of a file (at most 259 characters travel);
/// -2 for a null path.
int ZelMdlLoad(const char16_t* path, ZelMdlType type, int flag, ZelMdl* model);
/// 0 when the model is shown in a window, which *window_id then names.
int ZelMdlWindowGet(ZelMdl model, int* window_id);
/// The model's name, 32 wide characters copied whole; -2 for a null buffer.
int ZelMdlNameGet(ZelMdl model, ZelName name);
int ZelMdlTypeGet(ZelMdl model, ZelMdlType* type);
/// Displays the model in the current window.
int ZelMdlDisplay(ZelMdl model);

/// A new window for the object of that name and type; -2 for a null name
/// or window out.
int ZelObjectwindowCreate(const char16_t* name, ZelMdlType type, int* window_id);
/// The session's current window; -2 for a null out.
int ZelWindowCurrentGet(int* window_id);
int ZelWindowCurrentSet(int window_id);
/// Brings the window to the front.
int ZelWindowActivate(int window_id);
/// The share of the window that its browser takes.
int ZelWindowBrowserSizeSet(int window_id, double size);
/// Shows the URL (of any length) in the window's browser.
int ZelWindowURLShow(int window_id, const char16_t* url);

/// The functions the session start asks of the session; each returns the
/// session's status, -2 for a null output (nothing sent), -11 when the call
/// cannot be carried (no output written).
int ZelRunmodeGet(int* run_mode);
int ZelToolkitUnicodeencodingIsEnabled(int* enabled);
/// Sends this process's encoding; the session's encoding and its list of
/// `count` names (an allocated block of allocated texts the caller owns),
/// stored through `names`, the address of the caller's `char**`.
int ZelTK_AppUnicodeencoding_Set(int encoding, int* peer_encoding, int* count, void* names);
int ZelWordsizeSwap(int word_size, int* peer_word_size);
/// The session's display version as an allocated text the caller owns.
int ZelvoDisplayversionGet(char** version);

}  // extern "C"
