#pragma once
// LS_CPU_CLONES builds a pixel kernel once per x86-64 level, the best one picked
// when the program loads. Sanitizer builds keep the single portable version:
// the load-time resolvers would run before the sanitizer runtime is ready.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define LS_CPU_CLONES __attribute__((target_clones("avx2", "default")))
// Also an AVX-512 build, for byte kernels that gain from 64-byte vectors.
#define LS_CPU_CLONES_WIDE __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define LS_CPU_CLONES
#define LS_CPU_CLONES_WIDE
#endif
