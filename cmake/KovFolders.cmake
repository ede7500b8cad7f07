# Adds every folder below the current one that holds a CMakeLists.txt (folders in between have
# none), so that each part of the project owns its own build file.
function(kov_add_child_folders)
    file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} */CMakeLists.txt)
    list(SORT lists)
    foreach(list_file IN LISTS lists)
        get_filename_component(dir ${list_file} DIRECTORY)
        add_subdirectory(${dir})
    endforeach()
endfunction()
