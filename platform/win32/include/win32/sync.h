// Kernel objects for threads: events, semaphores, mutexes and threads as waitable handles
// of the process-wide handle table, the waits on them, critical sections and the
// interlocked operations.
//
// Named objects share one name space within the process: creating an event, semaphore or
// mutex under a name that exists answers the existing object (last error
// ERROR_ALREADY_EXISTS), under a name that an object of another kind holds fails with
// ERROR_INVALID_HANDLE. A name lives as long as one handle of its object is open.
// Threads made by CreateThread/_beginthreadex own a message queue from their first
// instruction, so PostThreadMessage to the id they report never fails for want of one.
#pragma once

#include <win32/files.h>  // SECURITY_ATTRIBUTES
#include <win32/handles.h>
#include <win32/types.h>

#include <pthread.h>

#ifndef INFINITE
#define INFINITE 0xFFFFFFFFu
#endif
#define MAXIMUM_WAIT_OBJECTS 64

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 WAIT_ABANDONED
#ifndef WAIT_TIMEOUT
#define WAIT_TIMEOUT 258L
#endif
#define WAIT_FAILED 0xFFFFFFFFu

#define STILL_ACTIVE 259u
#define CREATE_SUSPENDED 0x00000004u
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

#define SYNCHRONIZE 0x00100000u
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x001F0003u
#define SEMAPHORE_MODIFY_STATE 0x0002u
#define SEMAPHORE_ALL_ACCESS 0x001F0003u
#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS 0x001F0001u

#define ERROR_TOO_MANY_POSTS 298L
#define ERROR_NOT_OWNER 288L

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);
using PTHREAD_START_ROUTINE = LPTHREAD_START_ROUTINE;

// Events: a manual-reset event stays signalled until ResetEvent and releases every
// waiter; an auto-reset event releases one waiter and is reset by that release.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCSTR name);
HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Semaphores: signalled while the count is above 0; each release by a wait takes one.
HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES security, LONG initialCount, LONG maximumCount, LPCSTR name);
HANDLE OpenSemaphoreA(DWORD access, BOOL inherit, LPCSTR name);
// Adds count (> 0); FALSE with ERROR_TOO_MANY_POSTS, count unchanged, beyond the maximum.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount);

// Mutexes: owned by one thread, recursively; a thread that ends owning one abandons it, and
// the next wait that takes it answers WAIT_ABANDONED_0 + index.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// Waits: WAIT_OBJECT_0 + i (the lowest signalled index when waitAll is FALSE; with waitAll
// every object is taken at once, or none), WAIT_ABANDONED_0 + i, WAIT_TIMEOUT, or
// WAIT_FAILED (last error ERROR_INVALID_HANDLE or ERROR_INVALID_PARAMETER).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
// The same wait, also ended by the auto- or manual-reset event `alert` (answers
// WAIT_OBJECT_0 + count, taking the alert): the window layer's message waits end on it
// when a message arrives. A null alert makes it WaitForMultipleObjects.
DWORD KxWaitForObjectsOrAlert(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                              HANDLE alert);
// The wait of a thread with a message queue: also ends (WAIT_OBJECT_0 + count) when a
// message of a QS_* kind in wakeMask is in the calling thread's queue; sent messages are
// handled meanwhile, and on the user-interface thread the wait runs inside its event loop.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);

// Threads: the handle is signalled when the thread has ended (after its thread-local
// objects are gone); its exit code is STILL_ACTIVE until then.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* argument,
                         unsigned initFlag, unsigned* threadId);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// Lowers the suspend count of a thread made with CREATE_SUSPENDED; it starts at 0.
// Answers the previous count, or (DWORD)-1 on a bad handle.
DWORD ResumeThread(HANDLE thread);
// The thread's id as GetCurrentThreadId answers it inside the thread.
DWORD GetThreadId(HANDLE thread);
// Priorities relative to the process: below normal and lower make the thread nicer to the
// scheduler; raising above the process is recorded only (it needs privileges here).
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

// Critical sections: recursive locks owned by one thread. Initialise before use, delete
// after the last use.
struct CRITICAL_SECTION {
  pthread_mutex_t mutex;
  DWORD owningThread;  // 0 when free
  LONG recursionCount;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
void InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

// Interlocked operations: full barriers; each answers what Windows documents (the new
// value for increment/decrement, the initial value for the others).
inline LONG InterlockedIncrement(LONG volatile* target) { return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* target) { return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

#define CreateEvent CreateEventA
#define OpenEvent OpenEventA
#define CreateSemaphore CreateSemaphoreA
#define OpenSemaphore OpenSemaphoreA
#define CreateMutex CreateMutexA
#define OpenMutex OpenMutexA
