# What every build of the core library needs, the program's and the standalone instrumented
# builds (tests/fuzz, tests/series/tsan) alike: C++20, moc, the libraries the core links, and
# Qt's keyword macros off (oneTBB uses 'emit' as an identifier).
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_AUTOMOC ON)
# moc reads a target's own files only (nothing here generates headers), so a target's moc step
# need not wait until the libraries it links are built: the tests compile beside the core.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

find_package(Qt6 REQUIRED COMPONENTS Core Gui)
find_package(OpenJPEG REQUIRED)
find_package(TBB REQUIRED)
find_package(ZLIB REQUIRED)
add_compile_definitions(QT_NO_KEYWORDS)
