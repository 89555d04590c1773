// The OpenMP run-time calls for a build without OpenMP: every parallel region runs on
// the calling thread. Used by the ThreadSanitizer build only, since the OpenMP run-time
// is not instrumented and its barriers would be reported as races.
#pragma once

inline int omp_get_max_threads() { return 1; }
inline int omp_get_num_threads() { return 1; }
inline int omp_get_thread_num() { return 0; }
inline int omp_get_num_procs() { return 1; }
inline int omp_in_parallel() { return 0; }
inline void omp_set_num_threads(int) {}
inline void omp_set_dynamic(int) {}
inline int omp_get_dynamic() { return 0; }
