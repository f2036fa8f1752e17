// The RPC program-to-port table kept in the registry when no portmapper
// answers, with a liveness token per registered program, and a reader of
// per-component registry strings.
//
// Keys (below HKEY_CURRENT_USER): "Software\\VRQ\\volatile_portmap" holds
// "rpc:<program>:<version>" = port, "Software\\VRQ\\pmap_mutex_list" holds
// "<program>" = port, both REG_DWORD in volatile keys. Registrations of all
// processes of the user are serialised by the named mutex
// "VRQ_PORTMAP_MUTEX"; a registering process also creates the mutex named
// by the program number and keeps it open until it ends.
//
// The root cache is process-wide and unlocked: callers use these functions
// from one thread.
#pragma once

#include "plat/registry.h"

/// HKEY_CURRENT_USER once a volatile probe key could be created and opened
/// again with `access`; cached per access mask. When the registry cannot be
/// used it prints "Can not use registry for rpc mapping. portmapper must
/// run\n" and stops the process (raise_noncontinuable).
HKEY nt_reg_pmap_root(unsigned access);
/// The port registered for program and version, 0 when none. The protocol
/// is not used: one port per program and version.
int nt_reg_pmap_get(int program, int version, int protocol);
/// Registers port for program and version: 1 when a new entry was written;
/// 0 on failure and when an entry was there already (which is replaced
/// unless a mutex named like the entry exists). The protocol is not used.
int nt_reg_pmap_set(int program, int version, int protocol, int port);
/// Forgets the program's token and deletes the table entry: 1 when the
/// entry was deleted, else 0.
int nt_reg_pmap_unset(int program, int version);
/// Deletes the program's token value and opens, releases and closes its
/// token mutex when it exists (the registering process's own handle keeps
/// the mutex alive until that process ends).
void nt_reg_pmap_forget_token(int program, int version);

/// Reads the string value `name` of "Software\\VRQ\\<component>" (and
/// "\\<subkey>" when subkey is neither null nor empty) into out (room for
/// 1,024 bytes): 1 when read. 0 for a null or empty component or name, a
/// null out or a key path of 1,024 bytes or more (out untouched), a key
/// that cannot be opened (out untouched), and a value that cannot be read
/// or does not fit out with its terminator (out empty).
int zel_reg_get_string(const char* component, const char* subkey, const char* name, char* out);
/// The message module's executable for a version: the value "FileName" of
/// "ZEL_COMM_MSG_EXE\\CommVersion<version>"; 0 without reading for a null out.
int zel_get_comm_msg_exe(int version, char* out);
