# The C# side of the build.

find_program(VARNELT_MCS mcs REQUIRED)

# All that an application ships. It works from wherever it is copied.
set(VARNELT_DIST ${PROJECT_BINARY_DIR}/dist)

# varnelt_assembly(<file> SOURCES <source>... [OPTIONS <option>...] [DEPENDS <file or target>...]): a rule for it.
function(varnelt_assembly file)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;OPTIONS;DEPENDS")
    if(CMAKE_COMPILE_WARNING_AS_ERROR)
        list(APPEND arg_OPTIONS -warnaserror)
    endif()
    cmake_path(GET file PARENT_PATH folder)
    add_custom_command(OUTPUT ${file}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${VARNELT_MCS} -sdk:4.6.1 -platform:anycpu -optimize -warn:4 -out:${file} ${arg_OPTIONS} ${arg_SOURCES}
        DEPENDS ${arg_SOURCES} ${arg_DEPENDS}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        VERBATIM)
endfunction()

# varnelt_application(<name> <source>...): <name>.exe, which runs once the files of dist/ lie beside it.
function(varnelt_application name)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}.exe)
    set(library ${VARNELT_DIST}/VarneltCore.dll)
    varnelt_assembly(${file} SOURCES ${ARGN} OPTIONS -reference:${library} DEPENDS managed ${library})
    add_custom_target(${name} ALL DEPENDS ${file})
endfunction()
