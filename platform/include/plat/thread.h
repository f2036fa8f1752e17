// Threads: creation, identity, waits on their end, affinity and sleeping.
#pragma once

#include <cstdint>

#include "plat/types.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x00010000;

constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

/// Starts a thread running start(param); its handle is signalled when the
/// routine returns. Security attributes are
/// ignored; CREATE_SUSPENDED holds the start until ResumeThread. A stack size
/// of 0 takes the default, others are rounded up to the system minimum.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES sa, SIZE_T stack_size, LPTHREAD_START_ROUTINE start,
                    LPVOID param, DWORD flags, LPDWORD thread_id);
/// The C run-time's form: the handle as an integer, 0 on failure (errno set).
using _beginthreadex_proc_type = unsigned (*)(void*);
uintptr_t _beginthreadex(void* security, unsigned stack_size, _beginthreadex_proc_type start,
                         void* arg, unsigned flags, unsigned* thread_id);
/// Lets a thread created suspended start; returns the previous suspend count
/// (1, then 0). There is no SuspendThread: a running thread cannot be held.
DWORD ResumeThread(HANDLE thread);

/// The kernel thread id (gettid), unique among live threads of the system.
DWORD GetCurrentThreadId();
/// The pseudo handle (HANDLE)-2 meaning "the calling thread"; needs no closing.
HANDLE GetCurrentThread();
/// The thread id behind a thread handle; 0 with ERROR_INVALID_HANDLE otherwise.
DWORD GetThreadId(HANDLE thread);
/// Sets the thread's nice value (LOWEST 10, BELOW_NORMAL 5, NORMAL 0,
/// ABOVE_NORMAL -5, HIGHEST -10). FALSE with ERROR_ACCESS_DENIED when the
/// system refuses (lowering a nice value needs privileges on Linux). No
/// real-time or idle classes.
BOOL SetThreadPriority(HANDLE thread, int priority);
/// The level whose nice value is nearest the thread's (nice 9 reads as
/// LOWEST); THREAD_PRIORITY_ERROR_RETURN with ERROR_INVALID_HANDLE for a
/// handle on no running thread. Does not report levels beyond these five.
int GetThreadPriority(HANDLE thread);
/// Binds the thread to the processors of the mask (bit n = processor n,
/// processors 0..63 only); returns the previous mask, or 0 with
/// ERROR_INVALID_PARAMETER when the mask names no processor of the system.
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);

/// Suspends the calling thread for at least ms milliseconds (INFINITE: for
/// ever). Sleep(0) yields the processor.
void Sleep(DWORD ms);

namespace plat {

/// Names the calling thread as the system shows it (/proc/self/task/<tid>/
/// comm): the first 15 bytes, cut before a UTF-8 character that does not
/// fit whole. Nothing else in the process reads the name back.
void set_thread_name(const char* name);
/// Suspends the calling thread for at least us microseconds; 0 or less
/// returns at once. Does not yield the processor (Sleep(0) does).
void sleep_microseconds(int64_t us);
/// The processor time the calling thread has used (user and system), in
/// seconds.
double thread_cpu_seconds();

}  // namespace plat
