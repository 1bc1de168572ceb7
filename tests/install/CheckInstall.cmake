# Installs the build into a staging folder (DESTDIR) and checks what lands there: the
# editor, its desktop entry and the udev rule that lets a user open the processor on USB.
# Run as: cmake -DBUILD_DIR=<build> -P CheckInstall.cmake
set(stage "${BUILD_DIR}/install-check")
file(REMOVE_RECURSE "${stage}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage}
            ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr/local
    RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

function(expect_file path)
    if(NOT EXISTS "${stage}${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
    file(READ "${stage}${path}" text)
    foreach(needle ${ARGN})
        string(FIND "${text}" "${needle}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${path} lacks: ${needle}")
        endif()
    endforeach()
endfunction()

expect_file(/usr/local/bin/zx417)
expect_file(/etc/udev/rules.d/70-zx417.rules
    "SUBSYSTEM==\"hidraw\"" "ATTRS{idVendor}==\"0168\"" "ATTRS{idProduct}==\"0821\""
    "TAG+=\"uaccess\"")
expect_file(/usr/local/share/applications/zx417.desktop
    "[Desktop Entry]" "Type=Application" "Exec=zx417")
file(REMOVE_RECURSE "${stage}")
message(STATUS "installed: editor, desktop entry, udev rule")
