# One include probe's outcome, read from the probes' build (BuildProbes.cmake): expected
# "missing", it failed with the header missing; expected "seen", it compiled.
# Run as: cmake -DLOG=<log> -DPROBE=<probe source> -DTARGET=<probe target> -DOBJECT=<its object>
#               -DHEADER=<header> -DEXPECTED=missing|seen -P CheckProbe.cmake
if(NOT EXISTS ${LOG})
    message(FATAL_ERROR "no build of the probes (${LOG}): LayerInclude.BuildProbes runs it")
endif()
file(READ ${LOG} log)
function(regex_escape out text)
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" escaped "${text}")
    set(${out} "${escaped}" PARENT_SCOPE)
endfunction()
regex_escape(probe "${PROBE}")
regex_escape(header "${HEADER}")
regex_escape(target "${TARGET}")
# What the compiler said of this probe, for the failure message.
string(REGEX MATCHALL "[^\n]*${probe}[^\n]*" said "${log}")
string(REPLACE ";" "\n" said "${said}")
if(EXPECTED STREQUAL "missing")
    # gcc: "app/TfmMain.h: No such file or directory"; clang: "'app/TfmMain.h' file not found".
    if(NOT log MATCHES
       "${probe}:[0-9]+:[0-9]+: fatal error: (${header}: No such file or directory|'${header}' file not found)")
        message(FATAL_ERROR "${HEADER} was not refused as missing to ${PROBE}:\n${said}")
    endif()
    message(STATUS "refused: ${HEADER} is missing to ${PROBE}")
elseif(EXPECTED STREQUAL "seen")
    if(log MATCHES "FAILED: [^\n]*/${target}\\.dir/" OR NOT EXISTS ${OBJECT})
        message(FATAL_ERROR "${PROBE} did not compile with ${HEADER}:\n${said}")
    endif()
    message(STATUS "seen: ${PROBE} compiles with ${HEADER}")
else()
    message(FATAL_ERROR "EXPECTED is missing or seen, not ${EXPECTED}")
endif()
