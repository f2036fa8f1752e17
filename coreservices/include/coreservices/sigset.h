// Signal action records and handler sets: a POSIX-shaped layer over the C
// library's signals. Masks and flags are kept but not applied; a signal the
// platform lacks is carried as -1 and every operation counts it as done.
// Installation goes through zel_signal, so the alarm signal (14) reaches
// its emulation instead of the C library.
#pragma once

#include <cstdint>

/// A signal mask: bit (signal mod 32) per signal.
using ctsu_sigmask = uint32_t;
using ctsu_handler = void (*)(int);

struct ctsu_signal_record {
  int32_t signal;       // -1: not on this platform
  ctsu_handler handler; // on a saved record: the handler that was in place
  ctsu_sigmask mask;
  ctsu_sigmask thread_mask;
  int32_t flags;
  char name[40];
};

struct ctsu_signal_set {
  ctsu_signal_record* records;
  ctsu_signal_record* saved;
  ctsu_signal_record** installed;  // into saved; null where nothing is installed
  int n;
  unsigned char in_use;
};

/// Fills record (cleared first; masks copied from the words given); for
/// signal -1 the name is marked "UNSUPPORTED" (after at most 27 of its
/// characters). 1, or 0 for a null record.
int ctsu_signal_record_init(ctsu_signal_record* record, int signal, ctsu_handler handler, const ctsu_sigmask* mask,
                            const ctsu_sigmask* thread_mask, int flags, const char* name);
/// 0 installed (saved gets the signal and the previous handler), 1 null
/// record, 4 signal -1 (saved signal -1), 2 refused by the system.
int ctsu_signal_install_one(const ctsu_signal_record* record, ctsu_signal_record* saved);
/// 1 installed (or signal -1), 0 on failure (reported through perror).
int ctsu_signal_install(const ctsu_signal_record* record, ctsu_signal_record* saved);
/// Puts the saved handler back: 1 (also for signal -1), 0 for null or a
/// refusal.
int ctsu_signal_restore(const ctsu_signal_record* saved);

/// Builds a set of n records for the signals listed, all with handler (name
/// "ctsu_set_signal_handlers" when none is given); 1, or 0 for a null set or
/// list or n below 1.
int ctsu_signal_set_init(ctsu_signal_set* set, const int* signals, int n, ctsu_handler handler, const char* name);
/// Releases the set's lists (restore it first).
void ctsu_signal_set_free(ctsu_signal_set* set);
/// Installs every record, the last first; 0 when the set is in use.
int ctsu_set_signal_handlers(ctsu_signal_set* set);
/// Restores every installed record, the last first; 0 when not in use.
int ctsu_restore_signal_handlers(ctsu_signal_set* set);

int ctsu_sigmask_empty(ctsu_sigmask* mask);
int ctsu_sigmask_add(int signal, ctsu_sigmask* mask);
int ctsu_sigmask_has(int signal, const ctsu_sigmask* mask);
int ctsu_sigmask_valid(const ctsu_sigmask* mask);
/// There is no thread mask here: stores 0 in *old and gives 1; 0 when both
/// pointers are null.
int ctsu_sigmask_set(const ctsu_sigmask* mask, ctsu_sigmask* old);

/// 0 raised, 4 for -1, 3 when the C library cannot raise it. The alarm
/// signal goes to its emulation's handler (3 without one).
int ctsu_raise(int signal);
/// Stores null; 0.
int ctsu_query_stub(void** out);
