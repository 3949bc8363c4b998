# The Lua interpreter is built from Debian's source archive, because the lock and the update request lie inside it.

set(VARNELT_LUA_ARCHIVE ${PROJECT_SOURCE_DIR}/build/downloads/lua5.3_5.3.6.orig.tar.gz
    CACHE FILEPATH "The archive of Debian's source package lua5.3, which scripts/setup fetches")

# varnelt_unpack_lua(<patch> <variable>): unpacks and patches the archive in the current build folder, unless that has
# been done with this patch, and sets the variable to the folder of the sources.
function(varnelt_unpack_lua patch variable)
    set(checksum fc5fd69bb8736323f026672b1b7235da613d7177e72558893a0bdcd320466d60)
    set(root ${CMAKE_CURRENT_BINARY_DIR}/lua-5.3.6)
    set(${variable} ${root}/src PARENT_SCOPE)

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patch})
    file(SHA256 ${patch} patch_checksum)
    set(stamp ${root}/patched-${patch_checksum})
    if(EXISTS ${stamp})
        return()
    endif()

    if(NOT EXISTS ${VARNELT_LUA_ARCHIVE})
        message(FATAL_ERROR "${VARNELT_LUA_ARCHIVE} is missing: run scripts/setup, or set VARNELT_LUA_ARCHIVE.")
    endif()
    file(SHA256 ${VARNELT_LUA_ARCHIVE} found)
    if(NOT found STREQUAL checksum)
        message(FATAL_ERROR "${VARNELT_LUA_ARCHIVE} has the SHA-256 ${found}, not ${checksum}: "
                            "remove it and run scripts/setup.")
    endif()

    find_program(VARNELT_PATCH patch REQUIRED)
    file(REMOVE_RECURSE ${root})
    file(ARCHIVE_EXTRACT INPUT ${VARNELT_LUA_ARCHIVE} DESTINATION ${CMAKE_CURRENT_BINARY_DIR} TOUCH)
    execute_process(COMMAND ${VARNELT_PATCH} --batch --quiet --strip=1 --input=${patch}
                    WORKING_DIRECTORY ${root} COMMAND_ERROR_IS_FATAL ANY)
    # It would declare the interface with C linkage.
    file(REMOVE ${root}/src/lua.hpp)
    file(TOUCH ${stamp})
endfunction()
