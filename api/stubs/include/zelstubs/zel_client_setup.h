// A client's set-up before it starts the CAD application (or connects to a
// running one): its text root, the callback service of the session start,
// the serving side in asynchronous mode, the start argument, the start
// itself and the wait for the application's call-back.
#pragma once

constexpr int ZEL_START_ARG_SIZE = 256;
/// The largest argument and result records of the API functions (the
/// stubs' union areas bound every one).
constexpr int ZEL_API_ARGS_SIZE_MAX = 2384;
constexpr int ZEL_API_RESULT_SIZE_MAX = 2056;

/// The text root of a text path into out (260 bytes): blanks around it
/// dropped, "$" references expanded, made absolute, a trailing '/' dropped
/// and a last component "text" (in any case) cut off. An empty or null text
/// path gives "." and 0; -2 without a buffer or for text that does not
/// convert, -15 for a path that cannot be made absolute or does not fit.
int normalize_text_path(const char* text_path, char* out);
/// The client text root kept by the last set-up (wide).
const char16_t* client_text_root();
/// Keeps root as given as the client text root. 1, or 0 (nothing kept)
/// when it does not fit or does not convert.
int set_client_text_root(const char* root);
/// Normalises and keeps the text root, enters user_initialize in the
/// callback registry, sets up the serving side of type index 0 (transient
/// program) and switches it to asynchronous. 1, or 0.
int async_start_setup(const char* text_path);
/// Keeps the text root of a connection to a running application (255
/// characters at most; a longer one is not taken).
void set_connection_text_root(const char* root);
/// Before connecting to a running application: takes the connection's
/// text root as the client text root, registers call type 4 (the open
/// request of function 3, function 4 without argument, no replies; every
/// function of call type 14 refused with "svczeldev- function not
/// advertised"), then sets up as async_start_setup does. 0, or the set-up's
/// status mapped by connect_setup_status. The instance index changes
/// nothing: no other instance is ever running.
int async_connect_setup(int instance);
/// A failed set-up's status as an API status: 101 -33, 102 -23, 103 -39,
/// 104 -25, 105 -48, 106 -24, 107 -25, anything else -11.
int connect_setup_status(int status);
/// "-rpc:HOST:PROGRAM:TEXTROOT:-1" into out (ZEL_START_ARG_SIZE bytes) when
/// type index 0 is asynchronous, else the empty text. It travels as one
/// argument of its own, never through a shell, so a text root with blanks
/// stays unquoted. 0, -2 without a buffer, or -15 (out emptied) when it
/// does not fit.
int make_rpc_start_arg(char* out);
/// Waits for the CAD application's call-back (user_initialize raising the
/// ready flag) at most WAIT_FRZELVO seconds (default 200). Unless first,
/// every round first queues the session request again in this process's
/// message module (fake_session_request) and fails when that fails. 1 when
/// it came; 0 when the time ran out or the peer reported version "0".
int wait_for_zelvo(int first);
/// Starts the CAD application exe (a name without '/' is looked up in PATH)
/// with the start argument as its only argument, and waits for it. 1 when
/// it called back; 0 when the set-up, the start or the wait failed; -15
/// when the start argument does not fit.
int ZelvoStart(const char* exe, const char* text_path);
/// ZelvoStart, reported as an API status: 1 when the application called
/// back; -1 when the start failed; a non-zero status that the session start
/// recorded during this start takes the place of either.
int ZelvoStartAndReport(const char* exe, const char* text_path);

/// Start kinds: the application asks for its session first, or later.
constexpr int ZEL_START_KIND_LATER = 17;
constexpr int ZEL_START_KIND_FIRST = 18;
/// Sets up with the text path ".", makes the record layouts follow release
/// 30000, starts exe like ZelvoStart (or, with DEBUG_JAW set, only prints
/// "Start zelvo w/ arg: '<argument>'") and waits (first for
/// ZEL_START_KIND_FIRST). 0 at once for another kind.
int ZelvoStartKind(const char* exe, int kind);
