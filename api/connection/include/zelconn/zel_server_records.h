// Further servers of a product kept as server records of its connection
// entry: added (their program started over pipes, or told its number on
// the command line) and dropped again; the table of the six asynchronous
// servers. Main thread only.
#pragma once

#include "plat/types.h"
#include "zelconn/zel_conn_table.h"
#include "zelmarshal/zel_xdr.h"

/// Bit of the transport choice asking for an older (version 0) server.
constexpr int kServerOlderFlag = 0x4000;
/// Release numbers from this one on speak comm version 2.
constexpr double kServerVersion2Release = 18.05;

/// Sets up a free server record (for type index 0 from record 6 on; one is
/// appended while fewer than 64 exist). The record's index, or -1.
int add_rpc_server(int type_index, const char* host, int program, int transport_choice, double release,
                   const char* program_path, const char* arguments);
/// Sets up asynchronous server index (0..5; another prints "Invalid server
/// index %d" and gives -1) and makes the entry asynchronous. index, or -1.
int setup_async_rpc_server(int type_index, int index, const char* host, int program, int transport_choice,
                           double release, const char* program_path, const char* arguments);
/// Fills the record, adds the server's peer (a pipe server's program is
/// spawned with the pipes; a server with a message module and a program is
/// started with "-rpc:MODULE:ARGUMENTS", MODULE our message module's number,
/// and served for up to 200 s, until it ends, or until it connects back and
/// opens a session (call type 4, function 3, kind -3): that caller becomes
/// the server and its module's number the record's program number) and
/// keeps the peer in the server peer table. An open that no start awaits is
/// refused. 1, or 0 with the record's program number 0.
int setup_rpc_server(int type_index, int server_index, rpc_server_record* record, const char* host,
                     int program, int transport_choice, double release, const char* program_path,
                     const char* arguments);
/// Drops every server of the program on the host's address whose program
/// path, data and comm type match. 1 when all of them were dropped, 0 when
/// there is none or one does not match.
int subtract_rpc_server(int type_index, const char* host, int program, int transport_choice,
                        const char* program_path, const char* data);

/// The name and the two program numbers of asynchronous server index; 1,
/// or 0 (an index outside 0..5 with a message on standard error, or a null
/// output).
int get_rpcnum_for_async_svr_index(int index, const char** name, int* first, int* second);
/// The index of this process's current asynchronous callback server (0,
/// the user program, until one is set); the setter answers the previous.
int get_async_svr_index();
int set_async_svr_index(int index);
/// The index of the asynchronous server called name, with its two numbers;
/// -1 when none is.
int get_async_svr_index_by_name(const char* name, int* first, int* second);

/// Stores an asynchronous connection text "host:port:program:port2:index"
/// in record index (0..5) of the entry and makes the entry asynchronous. 1,
/// or 0 (nothing stored) for a text of another form.
int parse_async_connection_text(int type_index, const char* text);
/// Keeps the parent's index the first time; a later call prints
/// "zel_set_parent_zeldev_index: CALLED SECOND TIME" and keeps the first.
void zel_set_parent_zeldev_index(int index);
/// The parent's index, -1 until set.
int zel_get_parent_zeldev_index();

/// Starts program_path with the arguments program_path, rpc number, the
/// argument text (one pair of enclosing double quotes dropped) and the
/// descriptor numbers of read_handle and write_handle, the only two the
/// child inherits; no shell. The running spawn count; the child is reaped
/// once it ends. A program that cannot start prints "Can't spawn foreign
/// program %s !" and ends this process with status 3.
int spawn_foreign_program(const char* program_path, const char* arguments, int rpc_number, HANDLE read_handle,
                          HANDLE write_handle);

// ---- Asynchronous channels ----------------------------------------------------

/// The first port program kTransientRequest listens on, and the last.
constexpr int kAsyncFirstPort = 6030;
constexpr int kAsyncLastPort = 6999;

/// Makes channel a listening kind-2 channel on port, or for program 322 on
/// the first of ports 6030..6999 that binds. The port, or 0.
int open_async_channel(async_channel* channel, int program, int port);
/// Waits for one connection on the listening channel and wraps it in the
/// streams. 1, or 0.
int accept_async_connection(async_channel* channel);
/// Connects a kind-2 channel to host and port ("connect failed, error =
/// %d" in the log when refused) and wraps it in the streams. 1, or 0.
int make_async_connection(async_channel* channel, const char* host, int port);
/// A kind-4 channel over the two handles (they stay the caller's). 1, or 0.
int open_async_pipes(async_channel* channel, HANDLE read_handle, HANDLE write_handle);
/// A kind-3 channel over the two descriptors (they stay the caller's). 1,
/// or 0.
int open_async_descriptors(async_channel* channel, int read_fd, int write_fd);
/// Sends what the writing stream holds. 1, or 0.
int flush_async_channel(async_channel* channel);
/// Flushes, releases the streams and closes the sockets; the channel
/// becomes kind 1.
void close_async_channel(async_channel* channel);
/// Closes the channels of the entry's six asynchronous records, and the
/// entry's own channel when the entry talks over pipes (comm type 2).
void close_entry_pipe_sockets(int type_index);

/// When the entry's asynchronous connection data is of kind 2 (sockets),
/// closes its own socket channel and those of the six records; the
/// terminating API call does this for the main product.
void close_async_connection_sockets(int type_index);

/// Serves a connection that came in on an asynchronous channel; its result
/// is the dispatcher's.
using zel_async_connection_fn = int (*)(async_channel* channel);
/// Registers the function that serves asynchronous connections (null:
/// none); the one registered before.
zel_async_connection_fn zel_register_async_connection_function(zel_async_connection_fn function);
/// Hands channel to the registered function. With none registered the
/// process was not set up for asynchronous connections: "Zelvo not setup
/// for ASYNC CONNECTIONS " on standard error, 0.
int zel_async_connection_dispatch(async_channel* channel);
