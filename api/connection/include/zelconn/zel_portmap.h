// Portmapper dispatch: every registration and lookup of the runtime goes to
// the real portmapper (rpcbind) when one answers on this host, and to the
// registry port table of the core services otherwise.
//
// RPC clients are never created with port 0: libtirpc would then ask
// rpcbind itself, behind this dispatch. Whoever creates a client takes the
// port from pmap_getport_dispatch first.
#pragma once

struct sockaddr_in;

/// Registers (program, version, protocol) at port. With the real
/// portmapper an existing registration is never overwritten. 1 on success.
int pmap_set_dispatch(unsigned long program, unsigned long version, int protocol, int port);
/// Removes the registration. 1 on success.
int pmap_unset_dispatch(unsigned long program, unsigned long version);
/// The port of (program, version, protocol) at address, 0 when unknown. A
/// remote address always asks the portmapper there; this host asks the real
/// portmapper when present, else the registry table. Logs the answer.
unsigned short pmap_getport_dispatch(const sockaddr_in* address, unsigned long program,
                                     unsigned long version, int protocol);

/// True when something answers as portmapper (program 100000 version 2,
/// UDP) on 127.0.0.1.
bool pm_is_portmapper_port_busy();
/// True when that portmapper registers, reports and removes the test
/// program 391788 correctly (only asked when the port is busy); its version
/// is the process id, so that probes of several processes never meet.
bool pm_is_portmapper_a_portmapper();
/// Both, computed once per process.
bool real_portmapper_present();
/// No service control manager here: false.
bool portmapper_service_running();

/// 127.0.0.1.
bool address_is_loopback(const sockaddr_in* address);
/// Loopback, or the numeric address of this host.
bool address_is_this_host(const sockaddr_in* address);
/// False when the host cannot be resolved or its portmapper cannot be asked
/// for program 100000 version 2 over UDP.
bool portmapper_host_reachable(const char* host);

/// For tests: -1 probes again on next use, 0 answers "absent" without
/// probing, 1 "present" without probing.
void pmap_set_probe_answer(int answer);
/// For tests: how often the probe has run in this process.
int pmap_probe_runs();
