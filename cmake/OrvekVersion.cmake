# For the standalone builds: orvek_version becomes the version that the program's top-level
# CMakeLists.txt gives in its project() call, so every build names one version.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt orvek_project REGEX "^project\\(")
string(REGEX MATCH "VERSION ([0-9.]+)" _ "${orvek_project}")
set(orvek_version ${CMAKE_MATCH_1})
