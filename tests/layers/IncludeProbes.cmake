# The include views, proven by compiling. A probe is one source, written into the include view
# of the layer it stands for, in the folder it names, and compiled as that layer's sources are
# (through a one-line unit that includes it by its path in the view) with that layer's include
# flags: it links the layer's library and nothing else. Its test builds it; a probe that names a header the layer may not see must
# fail with that header missing, a probe of allowed headers must compile. The allowed probes
# show that the refused ones fail for the header and not for a broken probe.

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
    set(rel ${P_FOLDER}/${name}.probe.cpp)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/layers/${P_LAYER}/${rel} CONTENT "${text}")
    set(unit ${zx_probe_dir}/${name}/${rel})
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${rel}\"\n")
    add_library(probe_${name} OBJECT EXCLUDE_FROM_ALL ${unit})
    set_target_properties(probe_${name} PROPERTIES AUTOMOC OFF)
    # What the layer's own sources see: its view, what it links, and what only they link.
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
# Only the dialogs' own sources see the links (the network setup dialog's address text); an
# editor, which links the dialogs, does not.
zx_include_probe(EditorIncludesLinks LAYER zx_editors FOLDER editors/eq
                 INCLUDES device/links/LinkProcessor.h MISSING device/links/LinkProcessor.h)
zx_include_probe(SimulatorIncludesLinks LAYER zx_sim FOLDER tests/sim
                 INCLUDES device/links/LinkProcessor.h MISSING device/links/LinkProcessor.h)
# The escapes past a view: a path relative to the including file, and a path through a folder
# of the view and back out of it, angle-bracketed or quoted. Every folder of a view is a real
# folder, so ".." leads to the view's parent folder, never into the repository.
zx_include_probe(DialogIncludesEditorByRelativePath LAYER zx_dialogs FOLDER dialogs
                 INCLUDES ../editors/eq/PlotPointer.h MISSING ../editors/eq/PlotPointer.h)
zx_include_probe(EditorIncludesMainWindowByRelativePath LAYER zx_editors FOLDER editors/eq
                 INCLUDES ../../app/TfmMain.h MISSING ../../app/TfmMain.h)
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
                 INCLUDES dialogs/TfmCopy.h device/LCmd.h device/links/NetDiscovery.h
                          platform/TrackBar.h)
zx_include_probe(EditorIncludesWhatItSees LAYER zx_editors FOLDER editors/eq
                 INCLUDES editors/eq/EqWindow.h dialogs/TfmCopy.h services/EditorServices.h
                          display/Plot.h device/LCmd.h platform/TrackBar.h)
zx_include_probe(ServicesIncludeWhatTheySee LAYER zx_services FOLDER services
                 INCLUDES services/EditorServices.h device/LCmd.h platform/TrackBar.h)
zx_include_probe(SimulatorIncludesWhatItSees LAYER zx_sim FOLDER tests/sim
                 INCLUDES tests/sim/SimProcessor.h device/LCmd.h platform/TrackBar.h)
