# The include roots, proven by compiling. A probe is one source that stands for a source of
# the layer it names, in the folder it names: it is written to
# include-probes/<probe>/<folder>/ in the build folder and compiled from there, as the layer's
# sources are from theirs, with the layer's include flags (its root, what it links, and what
# only its sources link) and nothing else. Its test builds it; a probe that names a header the
# layer may not see must fail with that header missing, a probe of allowed headers must
# compile. The allowed probes show that the refused ones fail for the header and not for a
# broken probe.
#
# An include relative to the including file is found beside a source in the repository, past
# the roots; no compiled probe could show it refused, since a probe's own folder holds no
# repository files. Those escapes are refused by the include check instead, and its probes
# below run the check on a small tree of files that make each mistake.

set(zx_probe_dir ${CMAKE_BINARY_DIR}/include-probes)

# zx_include_probe(Name LAYER lib FOLDER dir INCLUDES headers... [MISSING header])
# A header written with its angle brackets (<a/b.h>) is included so; any other is quoted.
function(zx_include_probe name)
    cmake_parse_arguments(P "" "LAYER;FOLDER;MISSING" "INCLUDES" ${ARGN})
    set(text "// Compiled as a source of ${P_FOLDER}/ with the include flags of ${P_LAYER}.\n")
    foreach(header ${P_INCLUDES})
        if(header MATCHES "^<")
            string(APPEND text "#include ${header}\n")
        else()
            string(APPEND text "#include \"${header}\"\n")
        endif()
    endforeach()
    set(probe ${zx_probe_dir}/${name}/${P_FOLDER}/${name}.probe.cpp)
    file(CONFIGURE OUTPUT ${probe} CONTENT "${text}")
    add_library(probe_${name} OBJECT EXCLUDE_FROM_ALL ${probe})
    set_target_properties(probe_${name} PROPERTIES AUTOMOC OFF EXPORT_COMPILE_COMMANDS OFF)
    # What the layer's own sources see: its root, what it links, and what only they link.
    get_target_property(private_deps ${P_LAYER} ZX_PRIVATE_DEPS)
    if(NOT private_deps)
        set(private_deps)
    endif()
    target_link_libraries(probe_${name} PRIVATE ${P_LAYER} ${private_deps})
    add_test(NAME LayerInclude.${name}
             COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target probe_${name})
    # One build at a time in the build folder.
    set_tests_properties(LayerInclude.${name} PROPERTIES LABELS unit RESOURCE_LOCK build-folder)
    if(P_MISSING)
        # gcc: "app/TfmMain.h: No such file or directory"; clang: "'app/TfmMain.h' file not found".
        string(REPLACE "." "\\." missing "${P_MISSING}")
        set_tests_properties(LayerInclude.${name} PROPERTIES PASS_REGULAR_EXPRESSION
            "${missing}: No such file or directory;'${missing}' file not found")
    endif()
endfunction()

# Refused: each names a header from a layer above or beside the prober.
zx_include_probe(DialogIncludesMainWindow LAYER zx_dialogs FOLDER dialogs
                 INCLUDES app/TfmMain.h MISSING app/TfmMain.h)
zx_include_probe(DialogIncludesEditor LAYER zx_dialogs FOLDER dialogs
                 INCLUDES editors/eq/EqWindow.h MISSING editors/eq/EqWindow.h)
zx_include_probe(DialogIncludesDisplay LAYER zx_dialogs FOLDER dialogs
                 INCLUDES display/Plot.h MISSING display/Plot.h)
zx_include_probe(DisplayIncludesEditor LAYER zx_display FOLDER display
                 INCLUDES editors/eq/EqWindow.h MISSING editors/eq/EqWindow.h)
zx_include_probe(DisplayIncludesModel LAYER zx_display FOLDER display
                 INCLUDES device/LCmd.h MISSING device/LCmd.h)
zx_include_probe(EditorIncludesMainWindow LAYER zx_editors FOLDER editors/eq
                 INCLUDES app/TfmMain.h MISSING app/TfmMain.h)
# device/links lies inside device/, yet the model below it must not see it.
zx_include_probe(ModelIncludesLinks LAYER zx_device FOLDER device
                 INCLUDES device/links/LinkProcessor.h MISSING device/links/LinkProcessor.h)
zx_include_probe(LinksIncludeDialog LAYER zx_links FOLDER device/links
                 INCLUDES dialogs/TfmCopy.h MISSING dialogs/TfmCopy.h)
zx_include_probe(PlatformIncludesModel LAYER zx_platform FOLDER platform
                 INCLUDES device/LCmd.h MISSING device/LCmd.h)
# The device session sits above the links and beside the windows: no window reaches into it,
# and it reaches no window.
zx_include_probe(DialogIncludesSession LAYER zx_dialogs FOLDER dialogs
                 INCLUDES session/DeviceSession.h MISSING session/DeviceSession.h)
zx_include_probe(EditorIncludesSession LAYER zx_editors FOLDER editors/eq
                 INCLUDES session/DeviceSession.h MISSING session/DeviceSession.h)
zx_include_probe(SessionIncludesDialog LAYER zx_session FOLDER session
                 INCLUDES dialogs/TfmNetwork.h MISSING dialogs/TfmNetwork.h)
zx_include_probe(SessionIncludesMainWindow LAYER zx_session FOLDER session
                 INCLUDES app/TfmMain.h MISSING app/TfmMain.h)
zx_include_probe(SessionIncludesEditor LAYER zx_session FOLDER session
                 INCLUDES editors/eq/EqWindow.h MISSING editors/eq/EqWindow.h)
zx_include_probe(SessionIncludesServices LAYER zx_session FOLDER session
                 INCLUDES services/EditorServices.h MISSING services/EditorServices.h)
zx_include_probe(LinksIncludeSession LAYER zx_links FOLDER device/links
                 INCLUDES session/DeviceSession.h MISSING session/DeviceSession.h)
# The windows' services sit below every window and see neither the links nor the session.
zx_include_probe(ServicesIncludeMainWindow LAYER zx_services FOLDER services
                 INCLUDES app/TfmMain.h MISSING app/TfmMain.h)
zx_include_probe(ServicesIncludeEditor LAYER zx_services FOLDER services
                 INCLUDES editors/eq/EqWindow.h MISSING editors/eq/EqWindow.h)
zx_include_probe(ServicesIncludeDialog LAYER zx_services FOLDER services
                 INCLUDES dialogs/TfmCopy.h MISSING dialogs/TfmCopy.h)
zx_include_probe(ServicesIncludeLinks LAYER zx_services FOLDER services
                 INCLUDES device/links/LinkProcessor.h MISSING device/links/LinkProcessor.h)
zx_include_probe(ServicesIncludeSession LAYER zx_services FOLDER services
                 INCLUDES session/DeviceSession.h MISSING session/DeviceSession.h)
# No window but the main window sees the links.
zx_include_probe(DialogIncludesLinks LAYER zx_dialogs FOLDER dialogs
                 INCLUDES device/links/LinkProcessor.h MISSING device/links/LinkProcessor.h)
zx_include_probe(EditorIncludesLinks LAYER zx_editors FOLDER editors/eq
                 INCLUDES device/links/LinkProcessor.h MISSING device/links/LinkProcessor.h)
zx_include_probe(SimulatorIncludesLinks LAYER zx_sim FOLDER tests/sim
                 INCLUDES device/links/LinkProcessor.h MISSING device/links/LinkProcessor.h)
# The escape through a folder of the root and back out of it, angle-bracketed or quoted: every
# folder of a root is a real folder, so ".." leads to the root's own folders, never into the
# repository.
zx_include_probe(DialogIncludesMainWindowThroughItsView LAYER zx_dialogs FOLDER dialogs
                 INCLUDES <dialogs/../app/BlockDiagram.h> MISSING dialogs/../app/BlockDiagram.h)
zx_include_probe(DialogIncludesMainWindowThroughItsViewQuoted LAYER zx_dialogs FOLDER dialogs
                 INCLUDES dialogs/../app/BlockDiagram.h MISSING dialogs/../app/BlockDiagram.h)

# Allowed: one header of every layer the prober may see, its own included.
zx_include_probe(ModelIncludesWhatItSees LAYER zx_device FOLDER device
                 INCLUDES device/LCmd.h platform/TrackBar.h)
zx_include_probe(SessionIncludesWhatItSees LAYER zx_session FOLDER session
                 INCLUDES session/DeviceSession.h device/links/LinkProcessor.h device/LCmd.h
                          platform/TrackBar.h)
zx_include_probe(LinksIncludeWhatTheySee LAYER zx_links FOLDER device/links
                 INCLUDES device/links/LinkProcessor.h device/LCmd.h platform/TrackBar.h)
zx_include_probe(DisplayIncludesWhatItSees LAYER zx_display FOLDER display
                 INCLUDES display/Plot.h platform/TrackBar.h)
zx_include_probe(DialogIncludesWhatItSees LAYER zx_dialogs FOLDER dialogs
                 INCLUDES dialogs/TfmCopy.h device/LCmd.h device/UnansweredFrame.h
                          device/Ipv4Text.h platform/TrackBar.h)
zx_include_probe(EditorIncludesWhatItSees LAYER zx_editors FOLDER editors/eq
                 INCLUDES editors/eq/EqWindow.h dialogs/TfmCopy.h services/EditorServices.h
                          display/Plot.h device/LCmd.h platform/TrackBar.h)
zx_include_probe(ServicesIncludeWhatTheySee LAYER zx_services FOLDER services
                 INCLUDES services/EditorServices.h device/LCmd.h platform/TrackBar.h)
zx_include_probe(SimulatorIncludesWhatItSees LAYER zx_sim FOLDER tests/sim
                 INCLUDES tests/sim/SimProcessor.h device/LCmd.h platform/TrackBar.h)

# The include check's own probes: each writes one source that makes a mistake, with the files
# it would reach, into include-check-probes/<probe>/ and runs the check on that tree. A refused
# include must be named in the check's failure; the allowed probe must pass, which shows the
# refusals come from the mistake and not from a broken tree.
# zx_include_check_probe(Name FOLDER dir INCLUDES header [FILES files...] [REFUSED])
function(zx_include_check_probe name)
    cmake_parse_arguments(P "REFUSED" "FOLDER;INCLUDES" "FILES" ${ARGN})
    set(tree ${CMAKE_BINARY_DIR}/include-check-probes/${name})
    if(P_INCLUDES MATCHES "^<")
        set(written "${P_INCLUDES}")
    else()
        set(written "\"${P_INCLUDES}\"")
    endif()
    file(CONFIGURE OUTPUT ${tree}/${P_FOLDER}/Probe.cpp CONTENT "#include ${written}\n")
    foreach(f ${P_FILES})
        file(CONFIGURE OUTPUT ${tree}/${f} CONTENT "#pragma once\n")
    endforeach()
    add_test(NAME LayerInclude.${name}
             COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree}
                     -P ${CMAKE_SOURCE_DIR}/tests/layers/CheckIncludePaths.cmake ${P_FOLDER})
    set_tests_properties(LayerInclude.${name} PROPERTIES LABELS unit)
    if(P_REFUSED)
        string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern
               "${P_FOLDER}/Probe.cpp: ${written} (")
        set_tests_properties(LayerInclude.${name} PROPERTIES PASS_REGULAR_EXPRESSION
            "includes not written from the repository root:.*${pattern}")
    endif()
endfunction()

# Relative to the including file: found beside a source in the repository.
zx_include_check_probe(DialogIncludesEditorByRelativePath FOLDER dialogs
                       INCLUDES ../editors/eq/PlotPointer.h FILES editors/eq/PlotPointer.h REFUSED)
zx_include_check_probe(EditorIncludesMainWindowByRelativePath FOLDER editors/eq
                       INCLUDES ../../app/TfmMain.h FILES app/TfmMain.h REFUSED)
# A bare name beside the includer, and a path from the root that names a file beside it as well
# (device/device/X.h): either is found in the includer's own folder before any root is tried.
zx_include_check_probe(DialogIncludesItsNeighbourByName FOLDER dialogs
                       INCLUDES TfmCopy.h FILES dialogs/TfmCopy.h REFUSED)
zx_include_check_probe(ModelIncludesAPathFoundBesideIt FOLDER device
                       INCLUDES device/LCmd.h FILES device/LCmd.h device/device/LCmd.h REFUSED)
# Also refused by the compiler (above); the check names it before any build.
zx_include_check_probe(DialogIncludesMainWindowThroughItsFolder FOLDER dialogs
                       INCLUDES <dialogs/../app/BlockDiagram.h> FILES app/BlockDiagram.h REFUSED)
zx_include_check_probe(ModelIncludesWrittenFromTheRoot FOLDER device
                       INCLUDES device/LCmd.h FILES device/LCmd.h)
