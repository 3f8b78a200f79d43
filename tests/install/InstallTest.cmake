# The install test: `cmake --install` of this build into a temporary prefix, then the installed
# tree checked by check_install.sh (77: a tool it needs is missing, so the test is skipped).
add_test(NAME install
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_install.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/install-tree)
set_tests_properties(install PROPERTIES SKIP_RETURN_CODE 77)
