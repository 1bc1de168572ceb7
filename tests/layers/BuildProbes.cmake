# Builds every include probe in one build that keeps going past the probes that must fail,
# and keeps its output for the probes' tests (CheckProbe.cmake). It fails only when the build
# could not be run; what each probe shows is its own test's to judge.
# Run as: cmake -DBUILD_DIR=<build> -DTARGET=<target> -DLOG=<log> -P BuildProbes.cmake [keep-going flags...]
set(keep_going)
foreach(i RANGE 1 ${CMAKE_ARGC})
    if(i LESS CMAKE_ARGC AND CMAKE_ARGV${i} STREQUAL "-P")
        math(EXPR first "${i} + 2")
        foreach(j RANGE ${first} ${CMAKE_ARGC})
            if(j LESS CMAKE_ARGC)
                list(APPEND keep_going ${CMAKE_ARGV${j}})
            endif()
        endforeach()
        break()
    endif()
endforeach()
file(REMOVE ${LOG})
set(build_tool_args)
if(keep_going)
    set(build_tool_args -- ${keep_going})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET} --parallel 4
                        ${build_tool_args}
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE result)
file(WRITE ${LOG} "${out}")
message(STATUS "the probes' build ended with ${result}; its output is in ${LOG}")
if(NOT result MATCHES "^[0-9]+$")
    message(FATAL_ERROR "the probes' build did not run: ${result}\n${out}")
endif()
