# Every quoted include in the layers' sources names its file from the repository root, and no
# include, quoted or angle-bracketed, has a "." or ".." in its path. The sources are compiled
# from their repository folders, and the compiler looks for a quoted include beside the
# including file before it tries the include roots: "TfmCopy.h" or "../app/TfmMain.h" written
# in dialogs/ would be found there, past the roots. So a quoted include must also name no file
# beside its includer; then only the roots can answer it. A path from the root reads the same
# wherever it is written.
# Run as: cmake -DSOURCE_DIR=<repository> -P CheckIncludePaths.cmake <folders...>
set(folders)
foreach(i RANGE 1 ${CMAKE_ARGC})
    if(i LESS CMAKE_ARGC AND DEFINED CMAKE_ARGV${i} AND CMAKE_ARGV${i} STREQUAL "-P")
        math(EXPR first "${i} + 2")
        foreach(j RANGE ${first} ${CMAKE_ARGC})
            if(j LESS CMAKE_ARGC)
                list(APPEND folders ${CMAKE_ARGV${j}})
            endif()
        endforeach()
        break()
    endif()
endforeach()
if(NOT folders)
    message(FATAL_ERROR "no folders to check")
endif()

# A folder may lie inside another (device/links in device): each source is read once.
set(sources)
foreach(folder ${folders})
    file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
    list(APPEND sources ${found})
endforeach()
list(REMOVE_DUPLICATES sources)

set(faults)
set(checked 0)
foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([\"<][^\">]*[\">]).*" "\\1" written
               "${line}")
        string(REGEX REPLACE "^.(.*).$" "\\1" header "${written}")
        math(EXPR checked "${checked} + 1")
        get_filename_component(beside ${source} DIRECTORY)
        set(fault "")
        if(header MATCHES "(^|/)\\.\\.?(/|$)")
            set(fault "a . or .. in the path")
        elseif(written MATCHES "^\"" AND NOT EXISTS ${SOURCE_DIR}/${header})
            set(fault "not named from the repository root")
        elseif(written MATCHES "^\"" AND NOT beside STREQUAL SOURCE_DIR
               AND EXISTS ${beside}/${header})
            set(fault "also names a file beside the includer")
        endif()
        if(fault)
            file(RELATIVE_PATH where ${SOURCE_DIR} ${source})
            list(APPEND faults "${where}: ${written} (${fault})")
        endif()
    endforeach()
endforeach()
if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "includes not written from the repository root:\n  ${text}")
endif()
if(checked EQUAL 0)
    message(FATAL_ERROR "no includes found under ${folders}")
endif()
message(STATUS "${checked} includes, none relative, each quoted one named from the repository root")
