# For the standalone instrumented builds (tests/fuzz, tests/series/tsan): compile only the files
# of the core library that their programs reach. ORVEK_REACH_FROM names a finished build of the
# program's tree (scripts/test.sh gives build/release), whose objects of the same sources tell
# which library files the programs' own files pull in at link time (cmake/reached_sources.py).
# Without it, or when that build lacks an object, the whole library is compiled.
set(ORVEK_REACH_FROM "" CACHE PATH
    "A finished build of the program's tree: compile only the core files the programs reach")

# Keeps in the library target only the files that the given program sources reach.
function(orvek_compile_only_reached library)
    if(NOT ORVEK_REACH_FROM)
        return()
    endif()
    get_target_property(sources ${library} SOURCES)
    get_target_property(source_dir ${library} SOURCE_DIR)
    set(compiled "")
    set(others "")
    foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
        if(source MATCHES "\\.(c|cc|cpp)$")
            list(APPEND compiled ${source})
        else()
            list(APPEND others ${source})
        endif()
    endforeach()
    find_program(ORVEK_PYTHON3 python3 REQUIRED)
    execute_process(
        COMMAND ${ORVEK_PYTHON3} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/reached_sources.py
                ${ORVEK_REACH_FROM} --roots ${ARGN} --library ${compiled}
        OUTPUT_VARIABLE reached ERROR_VARIABLE why RESULT_VARIABLE status
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
        message(WARNING "Compiling all of ${library}: ${why}")
        return()
    endif()
    string(REPLACE "\n" ";" reached "${reached}")
    list(LENGTH reached reached_count)
    list(LENGTH compiled compiled_count)
    message(STATUS "${library}: compiling the ${reached_count} of its ${compiled_count} files that the programs reach")
    set_property(TARGET ${library} PROPERTY SOURCES ${reached} ${others})
endfunction()
