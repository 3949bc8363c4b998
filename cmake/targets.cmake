# What every target of the project has in common.

set(CMAKE_CXX_EXTENSIONS OFF)
# The static libraries end up in one shared library, which exports only what it marks.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

add_compile_options(-Wall -Wextra)
if(VARNELT_SANITIZE)
    add_compile_options(-fsanitize=${VARNELT_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VARNELT_SANITIZE})
endif()

# varnelt_library(<name> <source>...): the static library of one top-level folder of src/.
function(varnelt_library name)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_features(${name} PUBLIC cxx_std_20)
endfunction()
