/* The changes the settings test child makes to its files, counted where the embedded
 * server makes them: each call of the C library that changes a file (a write to a file, a
 * file made, truncated, renamed or removed, a folder made or removed) passes through here
 * before the library's own. With KX_KILL_AT_CHANGE=N in the environment the process kills
 * itself (SIGKILL) just before its N-th change, in the thread that makes it, so that a run
 * stepped over N = 1, 2, ... meets every point between two changes of the whole update,
 * the same points however loaded the machine is. Standard output and error are not
 * counted: they are the child's report and the server's log.
 * A kill of the process loses nothing the server has written (the system keeps it): with
 * KX_KILL_WITHOUT_SYNCS=1 the waits for the disk are skipped, so that runs stepped over
 * thousands of points end in their time. Only a machine's stop needs them. */
#define _GNU_SOURCE
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static atomic_long changes;
static long killAt = -1; /* -1: not read yet, 0: never */

long KxChangePoints(void) { return atomic_load(&changes); }

static void Change(void) {
  long kill = __atomic_load_n(&killAt, __ATOMIC_RELAXED);
  if (kill < 0) {
    const char* text = getenv("KX_KILL_AT_CHANGE");
    kill = text ? atol(text) : 0;
    __atomic_store_n(&killAt, kill, __ATOMIC_RELAXED);
  }
  if (atomic_fetch_add(&changes, 1) + 1 == kill) raise(SIGKILL);
}

/* The C library's own function, found once. */
#define NEXT(name) \
  static __typeof__(name)* real_##name; \
  if (!real_##name) real_##name = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

ssize_t write(int fd, const void* data, size_t size) {
  NEXT(write);
  if (fd > 2) Change();
  return real_write(fd, data, size);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t at) {
  NEXT(pwrite64);
  Change();
  return real_pwrite64(fd, data, size, at);
}

int ftruncate64(int fd, off64_t length) {
  NEXT(ftruncate64);
  Change();
  return real_ftruncate64(fd, length);
}

int fallocate64(int fd, int mode, off64_t at, off64_t length) {
  NEXT(fallocate64);
  Change();
  return real_fallocate64(fd, mode, at, length);
}

int rename(const char* from, const char* to) {
  NEXT(rename);
  Change();
  return real_rename(from, to);
}

int unlink(const char* path) {
  NEXT(unlink);
  Change();
  return real_unlink(path);
}

int unlinkat(int dir, const char* path, int flags) {
  NEXT(unlinkat);
  Change();
  return real_unlinkat(dir, path, flags);
}

int mkdir(const char* path, mode_t mode) {
  NEXT(mkdir);
  Change();
  return real_mkdir(path, mode);
}

int rmdir(const char* path) {
  NEXT(rmdir);
  Change();
  return real_rmdir(path);
}

int fdatasync(int fd) {
  NEXT(fdatasync);
  static int skip = -1;
  if (skip < 0) skip = getenv("KX_KILL_WITHOUT_SYNCS") != NULL;
  return skip ? 0 : real_fdatasync(fd);
}

int fsync(int fd) {
  NEXT(fsync);
  static int skip = -1;
  if (skip < 0) skip = getenv("KX_KILL_WITHOUT_SYNCS") != NULL;
  return skip ? 0 : real_fsync(fd);
}

/* An open that may make or empty a file is a change. */
int open64(const char* path, int flags, ...) {
  NEXT(open64);
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  if (flags & (O_CREAT | O_TRUNC)) Change();
  return real_open64(path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  NEXT(openat64);
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  if (flags & (O_CREAT | O_TRUNC)) Change();
  return real_openat64(dir, path, flags, mode);
}
