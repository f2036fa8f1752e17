// This process's side of its message module: the module's address and
// client, starting it under a transient program number, its version check
// and initialisation, the wrappers the session manager reads the queue
// with, and its shutdown. Main thread only.
#pragma once

#include "plat/types.h"
#include "zelconn/zel_mm_protocol.h"

/// The program number that says "not assigned yet".
constexpr int kUnassignedProgram = 322;
constexpr int kTransientFirst = 0x40000000;
constexpr int kTransientLast = 0x5FFFFFFF;

/// The first base of this process: (pid x 20) masked to 29 bits, bit 30 set.
int transient_program_base(DWORD pid);
/// The candidate after `previous`: the next number, 0x5FFFFFFF wrapping to
/// 0x40000000; 0x40000000 for a number outside the transient range.
int next_transient_program(int previous);
/// Registers the first candidate after the process-wide base that the
/// portmapper dispatch accepts (version, TCP, port) and makes it the base.
/// The number, or 0 when the scan came back to the base.
int choose_transient_program(int version, int port);

/// 1 while a message module is used (also 2); 3 means pipes, no module.
int get_msg_module_mode();
void set_msg_module_mode(int mode);
/// The addresses of this process's callback service and of its message
/// module (uninitialized until set).
PeerChannelAddress get_own_callback_address();
void set_own_callback_address(const PeerChannelAddress& address);
PeerChannelAddress get_msg_module_address();
void set_msg_module_address(const PeerChannelAddress& address);
/// An unassigned loopback address: version 0, ONC RPC, program 322, version 2.
PeerChannelAddress unassigned_loopback_address();
/// The time in seconds at which this process initialised its module.
int local_incarnation();
/// The named lock held while this process's module serves it; null when none.
HANDLE msg_module_lock();
/// The address id text of the module's address into text of `size` bytes.
int own_address_id(char* text, size_t size);

/// The module's executable: ZEL_COMM_MSG_EXE, else the registry value. 1 with
/// out (room for 1,024 bytes), or 0.
int msg_module_executable(char* out);
/// Starts the module at exe for this process (see the module's command
/// line) and checks and initialises it. 1, or 0 with nothing left running.
int launch_msg_module(const char* exe, int flag);
/// News of the module this process started: it rings when it queues a
/// message. Clear before asking it, then wait up to timeout_us: true when a
/// message was queued meanwhile; without news the wait lasts the whole time
/// out (a module that does not ring, or none, leaves only the time out).
void msg_module_news_clear();
bool msg_module_news_wait(long timeout_us);
/// Whether the module has rung since it started: a module that does not
/// ring leaves nothing to wait for.
bool msg_module_rings();
/// Stops listening for that news (the layer's shutdown).
void msg_module_news_stop();
/// Version check (3) and initialisation of the module at address. A module
/// of another version is shut down. 1, or 0.
int init_message_module_2(const PeerChannelAddress& address, int flag);
/// 1 when the module at address answers alive, 0 when it answers not alive
/// or with an error, -1 when it cannot be asked, -2 when the portmapper
/// failed.
int are_you_alive(const PeerChannelAddress& address);

/// The cached client to the local module, made on first use; null after
/// "unable to connect to the message module".
__rpc_client* get_msg_module_channel();
/// Forgets (destroys) the cached client.
void drop_msg_module_channel();
/// The cached client to the comm message module on this host at the
/// program and version last set up, made on first use; null after
/// "UNABLE TO CONNECT TO THE COMM MESSAGE MODULE" on the error stream.
__rpc_client* mm_client_connect();
/// Sets the program and version, drops the cached client and connects
/// again: 1 when a client exists afterwards, else 0.
int mm_client_connect_setup(int program, int version);
/// Obsolete: prints so and answers -2.
int commsg_is_alive();
/// Peeks the queued requests: 1 with *queue (xar, the caller frees it with
/// xar_free), 0 when none, -1 on failure.
int pcm_get_all_request_message(QueuedMessage** queue);
/// The next message of any session (3), of a session (4) or for a request
/// id (12): 1 with *out, 0 when none, -1 on failure.
int pcm_get_next_message(SessionMessage* out);
int pcm_get_next_session_message(const Session_Id& session, SessionMessage* out);
int pcm_get_next_request_id_message(int request_id, SessionMessage* out);
/// Deletes the queued request: 1 when the module answered the delete.
int pcm_delete_request(int request_id);
/// Gives back a message taken with pcm_get_next_message: the next
/// pcm_get_next_message answers it without asking the module, so that a
/// serving loop may look at what came before the session engine takes it.
void pcm_hand_back_message(const SessionMessage& message);
/// Procedure 8 to the local module. 1, or 0.
int send_shutdown();

// ---- the layer as a whole -------------------------------------------------

struct svc_req;
struct __rpc_svcxprt;
/// The routine that serves this process's callback service; null (the
/// default) is the peer dispatcher of packets, peer_dispatch_sunrpc_VER_2_0.
void set_in_channel_dispatch(void (*dispatch)(svc_req* request, __rpc_svcxprt* transport));
/// Creates this process's callback service on 127.0.0.1 and registers it:
/// program 322 takes a transient number (stored in the own callback
/// address, versions 1 up to its version), another number its own version.
/// 1, or 0 with nothing left behind.
int open_in_channel();
/// Unregisters and destroys the callback service.
void close_in_channel();
/// Brings the layer up: callback service, then (mode 1 or 2) the module
/// from ZEL_COMM_MSG_EXE or the registry, checked and initialised. 1 when
/// the layer is up (at once when it already was), 0 with nothing started.
int comm_layer_initialize(int flag);
/// Ends the module, the callback service, the peers and the session stack;
/// the addresses become uninitialized and the mode 1. Nothing while down.
void comm_layer_shutdown();
/// 1 while the layer is up.
int comm_layer_is_up();
/// Marks the layer down after a failed exchange with the module.
void comm_layer_mark_down();
/// Sets the layer's up flag (non-zero up); the value before.
int set_comm_layer_up(int value);
/// The check the RPC set-up runs before it registers anything; the default
/// brings the layer up (flag 0) with the sandbox suspended. null restores it.
using comm_init_check_fn = int (*)();
void set_comm_init_check(comm_init_check_fn check);
int run_comm_init_check();
