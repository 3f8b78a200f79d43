# Included by CTest (a test include file that tests/CMakeLists.txt writes for each test
# executable): adds one test per GoogleTest suite of the executable, named PREFIX.SUITE, that runs
# the executable with --gtest_filter=SUITE.*. One process per suite, not per case: under the
# sanitizers a process start costs about a tenth of a second, and a suite's cases share their
# process's set-up. The suite list is read from the executable (--gtest_list_tests) and kept
# beside this run's include file until the executable changes.
#
# Set by the include file: orvek_suite_executable, orvek_suite_prefix, orvek_suite_list (the
# file that keeps the list), orvek_suite_environment and orvek_suite_fixtures (lists), and
# orvek_suite_directory (the working directory).
if(NOT EXISTS "${orvek_suite_executable}")
    add_test("${orvek_suite_prefix}.NOT_BUILT" "${orvek_suite_executable}")
    return()
endif()

if(NOT EXISTS "${orvek_suite_list}" OR "${orvek_suite_executable}" IS_NEWER_THAN "${orvek_suite_list}")
    # The listing runs the program's main: give it the tests' environment (offscreen Qt) for
    # that run only, since CTest's own environment is the one every test starts from.
    set(variables "")
    foreach(assignment IN LISTS orvek_suite_environment)
        string(FIND "${assignment}" "=" equals)
        string(SUBSTRING "${assignment}" 0 ${equals} variable)
        math(EXPR equals "${equals} + 1")
        string(SUBSTRING "${assignment}" ${equals} -1 value)
        list(APPEND variables ${variable})
        if(DEFINED ENV{${variable}})
            set(saved_${variable} "$ENV{${variable}}")
        endif()
        set(ENV{${variable}} "${value}")
    endforeach()
    execute_process(COMMAND "${orvek_suite_executable}" --gtest_list_tests
        WORKING_DIRECTORY "${orvek_suite_directory}"
        OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE status TIMEOUT 300)
    foreach(variable IN LISTS variables)
        if(DEFINED saved_${variable})
            set(ENV{${variable}} "${saved_${variable}}")
            unset(saved_${variable})
        else()
            unset(ENV{${variable}})
        endif()
    endforeach()
    if(NOT status EQUAL 0)
        message(WARNING "${orvek_suite_executable} --gtest_list_tests failed (${status}): ${listing_errors}")
        add_test("${orvek_suite_prefix}.NOT_LISTED" "${orvek_suite_executable}" --gtest_list_tests)
        return()
    endif()
    # Suite lines start in the first column ("Suite." or "Instance/Suite.  # TypeParam = ..."),
    # the case lines under them are indented.
    set(suites "")
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE " *#.*" "" line "${line}")
        if(line MATCHES "^([^ ]+)\\.$")
            set(suite "${CMAKE_MATCH_1}")
            if(NOT suite MATCHES "^DISABLED_")
                list(APPEND suites "${suite}")
            endif()
        endif()
    endforeach()
    file(WRITE "${orvek_suite_list}" "${suites}")
endif()

file(READ "${orvek_suite_list}" suites)
foreach(suite IN LISTS suites)
    set(name "${orvek_suite_prefix}.${suite}")
    add_test("${name}" "${orvek_suite_executable}" "--gtest_filter=${suite}.*")
    set_tests_properties("${name}" PROPERTIES
        WORKING_DIRECTORY "${orvek_suite_directory}"
        ENVIRONMENT "${orvek_suite_environment}"
        FIXTURES_REQUIRED "${orvek_suite_fixtures}")
endforeach()
