# What `cmake -S . -B b && cmake --build b` gets without a word of configuration.

# A configure that names no build type builds what users run: optimised, with symbols.
get_property(multiConfig GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(NOT multiConfig AND NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING
        "Build type: Debug, Release, RelWithDebInfo or MinSizeRel" FORCE)
endif()

# A build folder inside the source tree ignores itself, so git and the checks that look at
# every new file see the sources only.
string(FIND "${PROJECT_BINARY_DIR}/" "${PROJECT_SOURCE_DIR}/" binaryInSource)
if(binaryInSource EQUAL 0 AND NOT PROJECT_BINARY_DIR STREQUAL PROJECT_SOURCE_DIR)
    file(WRITE ${PROJECT_BINARY_DIR}/.gitignore "*\n")
endif()
