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

# Several source files compile as one (CMake unity builds): they share the parsing of the headers
# they include, which was most of their compile time. So a file's own helpers (in its unnamed
# namespace) must not share a name with those of another file of its group, and a
# using-directive at file scope reaches the files after it. The groups are fixed by each
# folder's sorted file list, eight files each, so a build of some of the files only (the fuzz
# and ThreadSanitizer builds) compiles parts of the same groups. Files with options of their own
# or marked SKIP_UNITY_BUILD_INCLUSION (set that first) compile alone.
# (GCC takes a type in an unnamed namespace of an included file for one in a header.)
function(orvek_unity_groups target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    list(SORT sources)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        get_source_file_property(alone ${source} SKIP_UNITY_BUILD_INCLUSION)
        if(alone)
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
        cmake_path(GET path PARENT_PATH folder)
        string(MAKE_C_IDENTIFIER "${folder}" key)
        if(NOT DEFINED files_in_${key})
            set(files_in_${key} 0)
        endif()
        math(EXPR group "${files_in_${key}} / 8")
        math(EXPR files_in_${key} "${files_in_${key}} + 1")
        cmake_path(RELATIVE_PATH folder BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE name)
        string(MAKE_C_IDENTIFIER "${name}_${group}" name)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${name})
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
