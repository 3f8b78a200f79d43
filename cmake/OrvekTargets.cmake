# Warnings shared by every target of the tree.
function(orvek_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Precompiled headers: the standard, Qt and GoogleTest headers that most files include, parsed
# once per target instead of once per file. Off by default, since ccache does not cache these
# compiles (scripts/test.sh, which starts from a clean tree, turns them on).
option(ORVEK_PRECOMPILED_HEADERS "Precompile the common standard, Qt and GoogleTest headers" OFF)
set(ORVEK_COMMON_HEADERS
    <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <memory>
    <optional> <string> <vector> <QByteArray> <QString> <QStringList>)

# Precompiles the common headers and the further ones named for the target.
function(orvek_precompile_headers target)
    if(ORVEK_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${ORVEK_COMMON_HEADERS} ${ARGN})
    endif()
endfunction()

# Compiles the target's files over another target's precompiled headers (same compile options).
function(orvek_reuse_precompiled_headers target from)
    if(ORVEK_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM ${from})
    endif()
endfunction()

# Several source files compile as one (CMake unity batches): they share the parsing of the
# headers they include, which was most of their compile time.
function(orvek_unity_batches target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
