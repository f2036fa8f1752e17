// The entries of an application that the CAD application starts itself:
// the main of a program started with its own program number and text root
// (and, over pipes, the two pipe descriptors it inherited), and the
// connect-back of a program started with a "-rpc" argument.
#pragma once

#include "zelconn/zel_peer_address.h"

/// Serves the CAD application as a program it started, and ends the
/// process: "-verify" prints the name and version (0); otherwise argv[1] is
/// the own program number, argv[2] the text root, and in pipe mode argv[3]
/// and argv[4] the incoming and outgoing pipe descriptors. Too few
/// arguments, or a missing outgoing pipe, print the usage text (1).
[[noreturn]] void zel_app_mode_main(int argc, char** argv);

/// What the last "-rpc:PROGRAM:TEXTPATH" argument names: the program number
/// (0 without one) and the text path (up to the first white space, at most
/// 259 characters, into text_path of 260 bytes).
void connect_back_target(int argc, char** argv, int* program, char* text_path);

/// The session connection to the program that started this one: its
/// address, the request kind (-3: a text root follows), the text path and a
/// time-out in seconds; an API status.
using zel_connect_back_session = int (*)(const PeerChannelAddress& address, int request_kind,
                                         const char* text_path, int timeout_s);
/// Installs the session connection the connect-back uses (by default the
/// API client's connect_zelvo_session).
void set_connect_back_session(zel_connect_back_session connect);

/// Opens a session to the program named by the "-rpc" argument on this
/// host and serves it for 100 s. 0, -11 when this host has no address or no
/// session connection is installed (null), else the connection's status.
int zel_connect_back(int argc, char** argv);

/// The tables handed to the serving set-up: the largest API argument and
/// result records, the callback service table and its row count.
int zel_app_args_size_max();
int zel_app_result_size_max();
const void* zel_app_service_table();
int zel_app_service_count();
