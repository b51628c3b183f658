# The third-party libraries of the Windows build. GLFW and NanoVG are compiled here from
# Debian's source packages, which scripts/windows-sources.sh fetches and unpacks into
# WINDOWS_SOURCES_DIR; the header-only libraries are taken from the host's Debian packages.
# Everything is linked statically, so the executables need no DLL beside them.

set(WINDOWS_SOURCES_DIR "" CACHE PATH "Unpacked GLFW and NanoVG sources (scripts/windows-sources.sh)")
if(NOT EXISTS "${WINDOWS_SOURCES_DIR}/glfw/CMakeLists.txt" OR NOT EXISTS "${WINDOWS_SOURCES_DIR}/nanovg/nanovg.c")
  message(FATAL_ERROR "WINDOWS_SOURCES_DIR (\"${WINDOWS_SOURCES_DIR}\") holds no GLFW and NanoVG sources; "
                      "build for Windows with scripts/build-windows.sh, which fetches them")
endif()

add_link_options(-static)

set(GLFW_BUILD_DOCS OFF CACHE BOOL "" FORCE)
set(GLFW_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(GLFW_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
set(GLFW_INSTALL OFF CACHE BOOL "" FORCE)
add_subdirectory(${WINDOWS_SOURCES_DIR}/glfw ${CMAKE_BINARY_DIR}/glfw EXCLUDE_FROM_ALL)

# NanoVG with its GL3 back end, whose GL calls go through the generated loader. The
# bundled copy is written to be compiled as C++ (its sources name enum types without
# "enum").
add_library(nanovg STATIC ${WINDOWS_SOURCES_DIR}/nanovg/nanovg.c ${CMAKE_CURRENT_LIST_DIR}/nanovg-gl3.cpp)
set_source_files_properties(${WINDOWS_SOURCES_DIR}/nanovg/nanovg.c PROPERTIES LANGUAGE CXX)
target_include_directories(nanovg SYSTEM PUBLIC ${WINDOWS_SOURCES_DIR}/nanovg)
target_link_libraries(nanovg PRIVATE glad)
set(NANOVG_INCLUDE_DIR ${WINDOWS_SOURCES_DIR}/nanovg)

# Header-only libraries from the host's packages. Only their own folder is put on the
# include path (through a link in the build tree), never the host's /usr/include, whose
# other headers would shadow the toolchain's.
function(host_header_library target folder probe)
  find_path(${target}_HOST_INCLUDE ${folder}/${probe} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(dir ${CMAKE_BINARY_DIR}/host-headers/${target})
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${${target}_HOST_INCLUDE}/${folder} ${dir}/${folder} SYMBOLIC)
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${dir})
endfunction()
host_header_library(host_glm glm glm.hpp)
add_library(glm::glm ALIAS host_glm)
host_header_library(host_cli11 CLI CLI.hpp)
add_library(CLI11::CLI11 ALIAS host_cli11)

set(ENGINE_LIBRARIES glfw nanovg glm::glm CLI11::CLI11 opengl32 gdi32 winmm)
