#pragma once
// The attribute that builds a function twice, for the baseline processor and for AVX2, the
// build chosen once when the program loads (GCC on x86-64; elsewhere one build).
//
// The instrumented test builds define ORVEK_SINGLE_CPU_BUILD and build the baseline alone: the
// second copy is the same source, so it finds no fault the first does not, and it doubled the
// compile time of the filter files under the sanitizers. (The Release tests run the AVX2 copy
// on processors that have it, the instrumented ones the baseline, so both are exercised.)
#if defined(__GNUC__) && defined(__x86_64__) && !defined(ORVEK_SINGLE_CPU_BUILD)
#define ORVEK_CPU_CLONES gnu::target_clones("avx2", "default")
#else
#define ORVEK_CPU_CLONES
#endif
