#pragma once

// Marks a function whose loops vectorise. With GCC or Clang on x86-64 Linux it is built twice,
// for the baseline instruction set and for AVX2, whose vectors are twice as wide, and the loader
// picks the one the processor runs. AVX2 without FMA computes every value exactly as the
// baseline does. Sanitised builds keep the baseline alone: the loader picks a clone before a
// sanitizer's runtime is up, and the thread sanitizer's crashes on it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZUB_VECTOR_CLONES
#elif defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__))
#define ZUB_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZUB_VECTOR_CLONES
#endif
