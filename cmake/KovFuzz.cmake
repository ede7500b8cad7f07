# Fuzz targets. Each target is one LLVMFuzzerTestOneInput function.
#
# With clang and KOV_FUZZ=ON (preset "fuzz") the targets link libFuzzer and run as fuzzers.
# In the native g++ builds the same function is linked with a small driver that replays every
# file of the target's seed corpus, and ctest runs that replay, so the corpus is checked under
# the sanitizers of host-asan on every test run. The Windows build has no fuzz targets.
option(KOV_FUZZ "Build fuzz targets with libFuzzer (needs clang)" OFF)

if(KOV_FUZZ)
    # Every library gets the coverage instrumentation, so the fuzzers see the code they test.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# kov_add_fuzzer(NAME SOURCES src... [LIBS lib...] [CORPUS dir])
function(kov_add_fuzzer name)
    if(CMAKE_CROSSCOMPILING)
        return()
    endif()
    cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    if(KOV_FUZZ)
        add_executable(${name} ${F_SOURCES})
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    else()
        add_executable(${name} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    endif()
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    if(NOT KOV_FUZZ AND F_CORPUS)
        add_test(NAME fuzz.${name}.corpus COMMAND ${name} ${F_CORPUS})
        set_tests_properties(fuzz.${name}.corpus PROPERTIES TIMEOUT 300 LABELS fuzz)
    endif()
endfunction()
