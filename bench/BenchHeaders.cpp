// Intentionally empty: the library compiled from this file owns the precompiled headers that
// every benchmark compiles over (see bench/CMakeLists.txt).
