# GoogleTest for both builds and the helper that declares a test executable.
#
# Host: the system's GoogleTest package. Windows: GoogleTest built from the sources Debian ships
# (/usr/src/googletest) with the cross compiler. Test executables are run through
# CMAKE_CROSSCOMPILING_EMULATOR (scripts/wine-run) in the Windows build; their tests are
# listed when ctest starts, so building never runs Wine.

macro(kov_setup_gtest)
    if(CMAKE_CROSSCOMPILING)
        set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
        set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
        add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
        # GoogleTest's own sources are not ours to keep warning-free.
        target_compile_options(gtest PRIVATE -w)
        target_compile_options(gtest_main PRIVATE -w)
    else()
        find_package(GTest REQUIRED)
    endif()
    include(GoogleTest)
endmacro()

# kov_add_test(NAME SOURCES src... [LIBS lib...] [LABELS label...] [FIXTURE fixture]
#              [TIMEOUT seconds] [SERIAL])
# Builds one GoogleTest executable and registers each of its tests with ctest. FIXTURE names the
# one ctest fixture its tests need in place of "wine" (its setup must itself need "wine": the
# discovered tests can carry a single fixture). SERIAL runs each test alone (tests that need the
# keyboard focus of the shared display).
function(kov_add_test name)
    cmake_parse_arguments(T "SERIAL" "TIMEOUT;FIXTURE" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
    set(props TIMEOUT ${T_TIMEOUT})
    if(T_SERIAL)
        list(APPEND props RUN_SERIAL TRUE)
    endif()
    if(CMAKE_CROSSCOMPILING)
        # Every Windows test shares the prefix and display that the "wine" fixture prepares.
        if(NOT T_FIXTURE)
            set(T_FIXTURE wine)
        endif()
        list(PREPEND T_LABELS win32)
    endif()
    if(T_FIXTURE)
        list(APPEND props FIXTURES_REQUIRED ${T_FIXTURE})
    endif()
    if(T_LABELS)
        string(REPLACE ";" "\\;" labels "${T_LABELS}")
        list(APPEND props LABELS "${labels}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        TEST_PREFIX "${name}."
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ${props})
endfunction()
