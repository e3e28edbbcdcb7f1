#pragma once
// LS_CPU_CLONES builds a pixel kernel once per x86-64 level, the best one picked
// when the program loads. Sanitizer builds keep the single portable version:
// the load-time resolvers would run before the sanitizer runtime is ready.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define LS_CPU_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LS_CPU_CLONES
#endif
