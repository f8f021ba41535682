# The soname a shared library declares, which is the name the loader looks for: read from the
# first file of `libraries` (a link path such as /usr/lib/x86_64-linux-gnu/libarchive.so).
find_program(CARTWHEEL_OBJDUMP NAMES ${CMAKE_OBJDUMP} objdump REQUIRED)

function(cartwheel_soname out libraries)
    list(GET libraries 0 library)
    get_filename_component(file "${library}" REALPATH)
    execute_process(COMMAND ${CARTWHEEL_OBJDUMP} -p "${file}"
                    OUTPUT_VARIABLE dump RESULT_VARIABLE failed ERROR_QUIET)
    string(REGEX MATCH "SONAME[ \t]+([^ \t\r\n]+)" found "${dump}")
    if(failed OR NOT found)
        message(FATAL_ERROR "No soname in ${library} (${file}): it must be a shared library")
    endif()
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
