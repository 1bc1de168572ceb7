# The include roots, proven by compiling, and the include check, proven on small trees: one
# table, a row per probe, each row a test LayerInclude.<folder>:<include>:<expected>.
#
# A layer's row (layer zx_...) is one source that stands for a source of the layer, in the
# folder it names: it is written to include-probes/<n>/<folder>/ in the build folder and
# compiled from there, as the layer's sources are from theirs, with the layer's include flags
# (its root, what it links, and what only its sources link) and nothing else. It includes the
# one header the row names, quoted, or angle-bracketed when written so. Expected "missing":
# the probe must fail with that header missing; "seen": it must compile. A layer's "seen" rows
# show that its refusals fail for the header and not for a broken probe.
#
# An include relative to the including file is found beside a source in the repository, past
# the roots; no compiled probe could show it refused, since a probe's own folder holds no
# repository files. Those escapes are refused by the include check instead (layer "check"):
# the row writes one source in the folder it names, with the files after the expectation, to
# a small tree of its own (include-check-probes/<n>/) and runs the check on it. Expected
# "refused": the check must name the include in its failure; "passes": it must pass, which
# shows the refusals come from the mistake and not from a broken tree.
#
# All layers' probes are compiled by one build (LayerInclude.BuildProbes, which keeps going
# past the probes that must fail); each row's test then reads its probe's outcome from that
# build's log.
set(zx_include_probes
    # layer      folder        include                              expected [files]
    # Refused: each names a header from a layer above or beside the prober.
    "zx_dialogs  dialogs       app/TfmMain.h                        missing"
    "zx_dialogs  dialogs       editors/eq/EqWindow.h                missing"
    "zx_dialogs  dialogs       display/Plot.h                       missing"
    "zx_display  display       editors/eq/EqWindow.h                missing"
    "zx_display  display       device/LCmd.h                        missing"
    "zx_editors  editors/eq    app/TfmMain.h                        missing"
    # device/links lies inside device/, yet the model below it must not see it.
    "zx_device   device        device/links/LinkProcessor.h         missing"
    "zx_links    device/links  dialogs/TfmCopy.h                    missing"
    "zx_platform platform      device/LCmd.h                        missing"
    # The device session sits above the links and beside the windows: no window reaches into
    # it, and it reaches no window.
    "zx_dialogs  dialogs       session/DeviceSession.h              missing"
    "zx_editors  editors/eq    session/DeviceSession.h              missing"
    "zx_session  session       dialogs/TfmNetwork.h                 missing"
    "zx_session  session       app/TfmMain.h                        missing"
    "zx_session  session       editors/eq/EqWindow.h                missing"
    "zx_session  session       services/EditorServices.h            missing"
    "zx_links    device/links  session/DeviceSession.h              missing"
    # The windows' services sit below every window and see neither the links nor the session.
    "zx_services services      app/TfmMain.h                        missing"
    "zx_services services      editors/eq/EqWindow.h                missing"
    "zx_services services      dialogs/TfmCopy.h                    missing"
    "zx_services services      device/links/LinkProcessor.h         missing"
    "zx_services services      session/DeviceSession.h              missing"
    # No window but the main window sees the links.
    "zx_dialogs  dialogs       device/links/LinkProcessor.h         missing"
    "zx_editors  editors/eq    device/links/LinkProcessor.h         missing"
    "zx_sim      tests/sim     device/links/LinkProcessor.h         missing"
    # The escape through a folder of the root and back out of it, angle-bracketed or quoted:
    # every folder of a root is a real folder, so ".." leads to the root's own folders, never
    # into the repository.
    "zx_dialogs  dialogs       <dialogs/../app/BlockDiagram.h>      missing"
    "zx_dialogs  dialogs       dialogs/../app/BlockDiagram.h        missing"
    # Allowed: one header of every layer the prober may see, its own included.
    "zx_device   device        device/LCmd.h                        seen"
    "zx_device   device        platform/TrackBar.h                  seen"
    "zx_session  session       session/DeviceSession.h              seen"
    "zx_session  session       device/links/LinkProcessor.h         seen"
    "zx_session  session       device/LCmd.h                        seen"
    "zx_session  session       platform/TrackBar.h                  seen"
    "zx_links    device/links  device/links/LinkProcessor.h         seen"
    "zx_links    device/links  device/LCmd.h                        seen"
    "zx_links    device/links  platform/TrackBar.h                  seen"
    "zx_display  display       display/Plot.h                       seen"
    "zx_display  display       platform/TrackBar.h                  seen"
    "zx_dialogs  dialogs       dialogs/TfmCopy.h                    seen"
    "zx_dialogs  dialogs       device/LCmd.h                        seen"
    "zx_dialogs  dialogs       device/UnansweredFrame.h             seen"
    "zx_dialogs  dialogs       device/Ipv4Text.h                    seen"
    "zx_dialogs  dialogs       platform/TrackBar.h                  seen"
    "zx_editors  editors/eq    editors/eq/EqWindow.h                seen"
    "zx_editors  editors/eq    dialogs/TfmCopy.h                    seen"
    "zx_editors  editors/eq    services/EditorServices.h            seen"
    "zx_editors  editors/eq    display/Plot.h                       seen"
    "zx_editors  editors/eq    device/LCmd.h                        seen"
    "zx_editors  editors/eq    platform/TrackBar.h                  seen"
    "zx_services services      services/EditorServices.h            seen"
    "zx_services services      device/LCmd.h                        seen"
    "zx_services services      platform/TrackBar.h                  seen"
    "zx_sim      tests/sim     tests/sim/SimProcessor.h             seen"
    "zx_sim      tests/sim     device/LCmd.h                        seen"
    "zx_sim      tests/sim     platform/TrackBar.h                  seen"
    # The include check. Relative to the including file: found beside a source in the
    # repository.
    "check       dialogs       ../editors/eq/PlotPointer.h          refused editors/eq/PlotPointer.h"
    "check       editors/eq    ../../app/TfmMain.h                  refused app/TfmMain.h"
    # A bare name beside the includer, and a path from the root that names a file beside it as
    # well (device/device/X.h): either is found in the includer's own folder before any root
    # is tried.
    "check       dialogs       TfmCopy.h                            refused dialogs/TfmCopy.h"
    "check       device        device/LCmd.h                        refused device/LCmd.h device/device/LCmd.h"
    # Also refused by the compiler (above); the check names it before any build.
    "check       dialogs       <dialogs/../app/BlockDiagram.h>      refused app/BlockDiagram.h"
    "check       device        device/LCmd.h                        passes  device/LCmd.h")

set(zx_probe_dir ${CMAKE_BINARY_DIR}/include-probes)
set(zx_probe_log ${zx_probe_dir}/build.log)
add_custom_target(zx_include_probes)
# The one build of every probe, in the build folder, one at a time with any other build there.
if(CMAKE_GENERATOR MATCHES "Ninja")
    set(zx_keep_going -k 0)
elseif(CMAKE_GENERATOR MATCHES "Makefiles")
    set(zx_keep_going -k)
else()
    set(zx_keep_going)
endif()
add_test(NAME LayerInclude.BuildProbes
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DTARGET=zx_include_probes
                 -DLOG=${zx_probe_log} -P ${CMAKE_SOURCE_DIR}/tests/layers/BuildProbes.cmake
                 ${zx_keep_going})
set_tests_properties(LayerInclude.BuildProbes PROPERTIES LABELS unit RESOURCE_LOCK build-folder
                     FIXTURES_SETUP LayerIncludeProbes)

set(n 0)
foreach(row ${zx_include_probes})
    math(EXPR n "${n} + 1")
    separate_arguments(row UNIX_COMMAND "${row}")
    list(POP_FRONT row layer folder include expected)
    set(files ${row})
    if(include MATCHES "^<")
        set(written "${include}")
        string(REGEX REPLACE "^<(.*)>$" "\\1" header "${include}")
    else()
        set(written "\"${include}\"")
        set(header "${include}")
    endif()
    set(test LayerInclude.${folder}:${include}:${expected})
    if(layer STREQUAL "check")
        set(tree ${CMAKE_BINARY_DIR}/include-check-probes/${n})
        file(REMOVE_RECURSE ${tree})
        file(CONFIGURE OUTPUT ${tree}/${folder}/Probe.cpp CONTENT "#include ${written}\n")
        foreach(f ${files})
            file(CONFIGURE OUTPUT ${tree}/${f} CONTENT "#pragma once\n")
        endforeach()
        add_test(NAME ${test}
                 COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree}
                         -P ${CMAKE_SOURCE_DIR}/tests/layers/CheckIncludePaths.cmake ${folder})
        set_tests_properties(${test} PROPERTIES LABELS unit)
        if(expected STREQUAL "refused")
            string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern
                   "${folder}/Probe.cpp: ${written} (")
            set_tests_properties(${test} PROPERTIES PASS_REGULAR_EXPRESSION
                "includes not written from the repository root:.*${pattern}")
        elseif(NOT expected STREQUAL "passes")
            message(FATAL_ERROR "include probe ${n}: expected is refused or passes, not ${expected}")
        endif()
        continue()
    endif()
    if(NOT expected MATCHES "^(missing|seen)$")
        message(FATAL_ERROR "include probe ${n}: expected is missing or seen, not ${expected}")
    endif()
    set(probe ${zx_probe_dir}/${n}/${folder}/Probe.cpp)
    file(CONFIGURE OUTPUT ${probe} CONTENT
         "// Compiled as a source of ${folder}/ with the include flags of ${layer}.\n#include ${written}\n")
    add_library(probe_${n} OBJECT EXCLUDE_FROM_ALL ${probe})
    set_target_properties(probe_${n} PROPERTIES AUTOMOC OFF EXPORT_COMPILE_COMMANDS OFF)
    # What the layer's own sources see: its root, what it links, and what only they link.
    get_target_property(private_deps ${layer} ZX_PRIVATE_DEPS)
    if(NOT private_deps)
        set(private_deps)
    endif()
    target_link_libraries(probe_${n} PRIVATE ${layer} ${private_deps})
    add_dependencies(zx_include_probes probe_${n})
    add_test(NAME ${test}
             COMMAND ${CMAKE_COMMAND} -DLOG=${zx_probe_log} -DPROBE=${probe}
                     -DTARGET=probe_${n} -DOBJECT=$<TARGET_OBJECTS:probe_${n}>
                     -DHEADER=${header} -DEXPECTED=${expected}
                     -P ${CMAKE_SOURCE_DIR}/tests/layers/CheckProbe.cmake)
    set_tests_properties(${test} PROPERTIES LABELS unit FIXTURES_REQUIRED LayerIncludeProbes)
endforeach()
