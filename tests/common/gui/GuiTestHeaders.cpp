// Intentionally empty: the library compiled from this file owns the precompiled headers that
// every GUI test executable compiles over (see tests/CMakeLists.txt).
