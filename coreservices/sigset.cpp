// Signal records and handler sets over zel_signal; masks and flags are kept, not applied.
#include "coreservices/sigset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "coreservices/dbg.h"
#include "coreservices/ntio.h"
#include "plat/signals.h"
#include "rtlcore/memmgr.h"

namespace {

constexpr int kSetAlarmSignal = 14;
constexpr char kUnsupported[] = "UNSUPPORTED";
constexpr size_t kMarkAfter = 27;
constexpr char kSetName[] = "ctsu_set_signal_handlers";
constexpr char kRestoreName[] = "ctsu_restore_signal_handlers";

uint32_t bit_of(int signal) { return 1u << (static_cast<unsigned>(signal) % 32u); }

}  // namespace

int ctsu_signal_record_init(ctsu_signal_record* record, int signal, ctsu_handler handler, const ctsu_sigmask* mask,
                            const ctsu_sigmask* thread_mask, int flags, const char* name) {
  if (record == nullptr) return 0;
  std::memset(record, 0, sizeof *record);
  record->signal = signal;
  record->handler = handler;
  if (mask != nullptr) record->mask = *mask;
  if (thread_mask != nullptr) record->thread_mask = *thread_mask;
  record->flags = flags;
  if (name != nullptr) std::snprintf(record->name, sizeof record->name, "%s", name);
  if (signal == -1) {
    // The marker follows at most 27 characters of the name, so it always fits.
    const size_t keep = std::min(std::strlen(record->name), kMarkAfter);
    std::memcpy(record->name + keep, kUnsupported, sizeof kUnsupported);
  }
  return 1;
}

int ctsu_signal_install_one(const ctsu_signal_record* record, ctsu_signal_record* saved) {
  if (record == nullptr) return 1;
  if (record->signal == -1) {
    if (saved != nullptr) saved->signal = -1;
    return 4;
  }
  const ctsu_handler previous = zel_signal(record->signal, record->handler);
  if (previous == plat::kSigError) return 2;
  if (saved != nullptr) {
    saved->signal = record->signal;
    saved->handler = previous;
  }
  return 0;
}

int ctsu_signal_install(const ctsu_signal_record* record, ctsu_signal_record* saved) {
  if (record != nullptr && record->signal == -1) {
    if (saved != nullptr) saved->signal = -1;
    return 1;
  }
  if (saved != nullptr) std::memset(saved, 0, sizeof *saved);
  const int result = ctsu_signal_install_one(record, saved);
  if (result != 0 && result != 4) {
    std::perror("INSTALL_SIGNAL_HANDLER : Failed in Install");
    return 0;
  }
  if (record->thread_mask != 0) {
    ctsu_sigmask old = 0;
    if (!ctsu_sigmask_set(&record->thread_mask, &old)) {
      stdio_redirect_fprintf(stderr, "UNABLE TO SET MASK ON INSTALL\n");
      return 0;
    }
    if (saved != nullptr) saved->thread_mask = old;
  }
  return 1;
}

int ctsu_signal_restore(const ctsu_signal_record* saved) {
  if (saved == nullptr) return 0;
  if (saved->signal == -1) return 1;
  if (zel_signal(saved->signal, saved->handler) == plat::kSigError) {
    std::perror("INSTALL_SIGNAL_HANDLER : Failed in Restore");
    return 0;
  }
  return 1;
}

int ctsu_signal_set_init(ctsu_signal_set* set, const int* signals, int n, ctsu_handler handler, const char* name) {
  if (set == nullptr || signals == nullptr || n < 1) return 0;
  const size_t count = static_cast<size_t>(n);
  auto* records = static_cast<ctsu_signal_record*>(getmem(count * sizeof(ctsu_signal_record)));
  auto* saved = static_cast<ctsu_signal_record*>(getmem(count * sizeof(ctsu_signal_record)));
  auto* installed = static_cast<ctsu_signal_record**>(getmem(count * sizeof(ctsu_signal_record*)));
  if (records == nullptr || saved == nullptr || installed == nullptr) {
    freemem(records);
    freemem(saved);
    freemem(installed);
    return 0;
  }
  set->records = records;
  set->saved = saved;
  set->installed = installed;
  set->n = n;
  set->in_use = 0;
  const char* label = (name != nullptr && *name != '\0') ? name : kSetName;
  for (int i = 0; i < n; ++i) ctsu_signal_record_init(&records[i], signals[i], handler, nullptr, nullptr, 0, label);
  return 1;
}

void ctsu_signal_set_free(ctsu_signal_set* set) {
  if (set == nullptr) return;
  freemem(set->records);
  freemem(set->saved);
  freemem(set->installed);
  set->records = set->saved = nullptr;
  set->installed = nullptr;
  set->n = 0;
  set->in_use = 0;
}

int ctsu_set_signal_handlers(ctsu_signal_set* set) {
  if (set == nullptr || set->n < 1 || set->records == nullptr) return 0;
  if (set->in_use) {
    dbg_err_crash(kSetName, "Handlers already in use.");
    return 0;
  }
  set->in_use = 1;
  for (int i = set->n - 1; i >= 0; --i) {
    if (set->installed[i] != nullptr) dbg_err_crash(kSetName, "Set handlers twice without intervening restore");
    set->installed[i] = ctsu_signal_install(&set->records[i], &set->saved[i]) ? &set->saved[i] : nullptr;
  }
  return 1;
}

int ctsu_restore_signal_handlers(ctsu_signal_set* set) {
  if (set == nullptr || set->records == nullptr || set->saved == nullptr || set->installed == nullptr || set->n < 1)
    return 0;
  if (!set->in_use) {
    dbg_err_crash(kRestoreName, "Can't restore handlers twice.");
    return 0;
  }
  set->in_use = 0;
  for (int i = set->n - 1; i >= 0; --i) {
    if (set->installed[i] == nullptr) continue;
    ctsu_signal_restore(set->installed[i]);
    set->installed[i] = nullptr;
  }
  return 1;
}

int ctsu_sigmask_empty(ctsu_sigmask* mask) {
  if (mask == nullptr) return 0;
  *mask = 0;
  return 1;
}

int ctsu_sigmask_add(int signal, ctsu_sigmask* mask) {
  if (mask == nullptr) return 0;
  *mask |= bit_of(signal);
  return 1;
}

int ctsu_sigmask_has(int signal, const ctsu_sigmask* mask) {
  return mask != nullptr && (*mask & bit_of(signal)) != 0;
}

int ctsu_sigmask_valid(const ctsu_sigmask* mask) { return mask != nullptr; }

int ctsu_sigmask_set(const ctsu_sigmask* mask, ctsu_sigmask* old) {
  if (mask == nullptr && old == nullptr) return 0;
  if (old != nullptr) *old = 0;
  return 1;
}

int ctsu_raise(int signal) {
  if (signal == -1) return 4;
  if (signal == kSetAlarmSignal) {
    // The alarm is emulated: the C library never had its handler.
    const zel_signal_handler handler = zel_alarm_handler();
    if (handler == plat::kSigIgnore) return 0;
    if (handler == plat::kSigDefault) return 3;  // the null handler
    handler(signal);
    return 0;
  }
  return plat::raise_signal(signal) != 0 ? 3 : 0;
}

int ctsu_query_stub(void** out) {
  if (out != nullptr) *out = nullptr;
  return 0;
}
