# The third-party libraries of the Windows build. GLFW, NanoVG and the sound libraries are
# compiled here from Debian's source packages, which scripts/windows-sources.sh fetches and
# unpacks into WINDOWS_SOURCES_DIR; the header-only libraries are taken from the host's
# Debian packages. Everything is linked statically, so the executables need no DLL beside
# them.

set(WINDOWS_SOURCES_DIR "" CACHE PATH "Unpacked library sources (scripts/windows-sources.sh)")
foreach(probe glfw/CMakeLists.txt nanovg/nanovg.c libsndfile/CMakeLists.txt libsamplerate/CMakeLists.txt aubio/src/aubio.h)
  if(NOT EXISTS "${WINDOWS_SOURCES_DIR}/${probe}")
    message(FATAL_ERROR "WINDOWS_SOURCES_DIR (\"${WINDOWS_SOURCES_DIR}\") holds no ${probe}; "
                        "build for Windows with scripts/build-windows.sh, which fetches the sources")
  endif()
endforeach()

add_link_options(-static)

# linked_headers(<target> <name> <path>): puts the folder or header <path> on <target>'s
# include path under <name> (a link in the build tree), for headers that are included as
# <name/header.h> but live in a folder of another name, or that lie among others that must
# stay off the path.
function(linked_headers target name path)
  set(dir ${CMAKE_BINARY_DIR}/linked-headers/${target})
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${path} ${dir}/${name} SYMBOLIC)
  target_include_directories(${target} SYSTEM INTERFACE ${dir})
endfunction()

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
  add_library(${target} INTERFACE)
  linked_headers(${target} ${folder} ${${target}_HOST_INCLUDE}/${folder})
endfunction()
host_header_library(host_glm glm glm.hpp)
add_library(glm::glm ALIAS host_glm)
host_header_library(host_cli11 CLI CLI.hpp)
add_library(CLI11::CLI11 ALIAS host_cli11)

set(ENGINE_LIBRARIES glfw nanovg glm::glm CLI11::CLI11 opengl32 gdi32 winmm)

# The sound libraries. AUDIO_LIBRARIES: libsndfile, which reads WAV, FLAC, Ogg Vorbis, Opus
# and MP3, and libsamplerate; ANALYSIS_LIBRARIES: aubio's onset and tempo detection. They
# are added EXCLUDE_FROM_ALL with their tests, programs, examples and documentation off, so
# only the libraries something links are compiled, and their install rules stay out of the
# installed folder. Their warnings are not this project's to fix and are left out of the
# build's output (-w, through CMAKE_C_FLAGS for their own directories and as an option of
# the targets defined here); the engine's targets keep theirs.
set(SOUND_SOURCES ${WINDOWS_SOURCES_DIR})
foreach(option BUILD_SHARED_LIBS BUILD_TESTING BUILD_PROGRAMS BUILD_EXAMPLES BUILD_DOCS BUILD_CXXLIBS
    INSTALL_DOCS INSTALL_MANPAGES INSTALL_PKG_CONFIG_MODULE INSTALL_PKGCONFIG_MODULE INSTALL_PKGCONFIG_MODULES
    INSTALL_CMAKE_CONFIG_MODULE ENABLE_PACKAGE_CONFIG ENABLE_CPACK
    BUILD_LIBOUT123 LIBSAMPLERATE_EXAMPLES LIBSAMPLERATE_INSTALL)
  set(${option} OFF CACHE BOOL "" FORCE)
endforeach()
# (libogg's and libvorbis's INSTALL_CMAKE_PACKAGE_MODULE stays on: the projects' export sets
# share one namespace, mpg123's set "targets" takes in FLAC's library too, and that one
# needs ogg in an installed set. The install rules themselves never run.)
# GCC's stack protector and fortified sources need MinGW's libssp, which a static link of
# these libraries does not bring along.
foreach(option WITH_STACK_PROTECTOR WITH_FORTIFY_SOURCE)
  set(${option} OFF CACHE BOOL "" FORCE)
endforeach()
# libsndfile's codecs beyond its own: FLAC, Vorbis and Opus as one switch, MPEG (mpg123
# reading, LAME writing) as another.
set(ENABLE_EXTERNAL_LIBS ON CACHE BOOL "" FORCE)
set(ENABLE_MPEG ON CACHE BOOL "" FORCE)
set(ENGINE_C_FLAGS "${CMAKE_C_FLAGS}")
string(APPEND CMAKE_C_FLAGS " -w")
# Nor are their CMake files: libsndfile and libsamplerate set a policy to its old behaviour,
# which CMake warns of at every configure.
set(CMAKE_WARN_DEPRECATED OFF)

# Each library's CMake looks for the ones below it with find_package() and a find module of
# its own, which searches installed files. Here they are targets of this tree instead: a
# find module per package, written into the build tree ahead of theirs on
# CMAKE_MODULE_PATH, reports the package found, and the targets the consumers link
# (Ogg::ogg, Vorbis::vorbisenc, FLAC::FLAC, Opus::opus, MPG123::libmpg123,
# mp3lame::mp3lame) are defined before they look.
set(IN_TREE_FIND_MODULES ${CMAKE_BINARY_DIR}/in-tree-find-modules)
list(PREPEND CMAKE_MODULE_PATH ${IN_TREE_FIND_MODULES})
function(in_tree_package package target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "${package}: no target ${target} in this tree")
  endif()
  string(TOUPPER ${package} upper)
  file(CONFIGURE OUTPUT ${IN_TREE_FIND_MODULES}/Find${package}.cmake CONTENT
    "# Written by cmake/windows-libraries.cmake: ${package} is built in this tree (${target}).\nset(${package}_FOUND TRUE)\nset(${upper}_FOUND TRUE)\n")
endfunction()

add_subdirectory(${SOUND_SOURCES}/libogg ${CMAKE_BINARY_DIR}/libogg EXCLUDE_FROM_ALL)
in_tree_package(Ogg Ogg::ogg)

add_subdirectory(${SOUND_SOURCES}/libvorbis ${CMAKE_BINARY_DIR}/libvorbis EXCLUDE_FROM_ALL)
add_library(Vorbis::vorbis ALIAS vorbis)
add_library(Vorbis::vorbisenc ALIAS vorbisenc)
in_tree_package(Vorbis Vorbis::vorbisenc)

add_subdirectory(${SOUND_SOURCES}/flac ${CMAKE_BINARY_DIR}/flac EXCLUDE_FROM_ALL)
in_tree_package(FLAC FLAC::FLAC)

# automake_sources(<variable> <directory> <file> <name>): the C sources an automake file of
# <directory> lists as <name> (a "name = a.c b.c ..." assignment, over continued lines),
# with their paths. The libraries whose CMake build is missing or unfit for a subdirectory
# are compiled from the lists their own autotools build compiles.
function(automake_sources variable directory file name)
  file(READ ${directory}/${file} text)
  string(REPLACE "\\\n" " " text "${text}")
  string(REGEX MATCH "(^|\n)${name}[ \t]*=[^\n]*" line "${text}")
  string(REGEX MATCHALL "[A-Za-z0-9_/.-]+\\.c" sources "${line}")
  if(NOT sources)
    message(FATAL_ERROR "No ${name} in ${directory}/${file}")
  endif()
  list(TRANSFORM sources PREPEND ${directory}/)
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# Opus, which libsndfile's CMake takes as one with FLAC and Vorbis (its ENABLE_EXTERNAL_LIBS
# links all three). The CMake build of the 1.3.1 tarball does not configure (it lacks its
# opus_buildtype.cmake and reads its version from the top-level project's directory), so
# the floating-point library is compiled here from its automake lists, without the optional
# SIMD routines, with the definitions its configure writes for a C99 compiler. Its users
# include its headers as <opus/opus.h>.
set(OPUS_DIR ${SOUND_SOURCES}/opus)
set(OPUS_SOURCES)
foreach(list celt_sources.mk:CELT_SOURCES silk_sources.mk:SILK_SOURCES silk_sources.mk:SILK_SOURCES_FLOAT
    opus_sources.mk:OPUS_SOURCES opus_sources.mk:OPUS_SOURCES_FLOAT)
  string(REPLACE ":" ";" list ${list})
  automake_sources(sources ${OPUS_DIR} ${list})
  list(APPEND OPUS_SOURCES ${sources})
endforeach()
add_library(windows_opus STATIC EXCLUDE_FROM_ALL ${OPUS_SOURCES})
target_compile_definitions(windows_opus PRIVATE OPUS_BUILD VAR_ARRAYS HAVE_LRINT HAVE_LRINTF)
target_include_directories(windows_opus PRIVATE ${OPUS_DIR}/include ${OPUS_DIR}/celt ${OPUS_DIR}/silk
  ${OPUS_DIR}/silk/float)
target_compile_options(windows_opus PRIVATE -w)
linked_headers(windows_opus opus ${OPUS_DIR}/include)
add_library(Opus::opus ALIAS windows_opus)
in_tree_package(Opus Opus::opus)

# mpg123's CMake build lives in ports/cmake; only the decoding library is wanted.
add_subdirectory(${SOUND_SOURCES}/mpg123/ports/cmake ${CMAKE_BINARY_DIR}/mpg123 EXCLUDE_FROM_ALL)
# Its mpg123.h, generated in the build tree, includes fmt123.h, which stays among the
# library's private headers in the sources (an install puts it beside).
add_library(windows_mpg123 INTERFACE)
target_link_libraries(windows_mpg123 INTERFACE libmpg123)
linked_headers(windows_mpg123 fmt123.h ${SOUND_SOURCES}/mpg123/src/libmpg123/fmt123.h)
add_library(MPG123::libmpg123 ALIAS windows_mpg123)
in_tree_package(Mpg123 MPG123::libmpg123)

# LAME's encoding library. libsndfile's MPEG support is one switch for reading (mpg123) and
# writing (LAME), and its MPEG code includes lame.h, so reading MP3 needs LAME linked too.
# LAME builds with autotools only; its library is compiled here from its automake list,
# without the optional assembly, vector routines and mpglib decoder, with the config.h its
# configure would write for MinGW reduced to what those sources read.
set(LAME_DIR ${SOUND_SOURCES}/lame)
set(LAME_CONFIG_DIR ${CMAKE_BINARY_DIR}/lame-config)
file(CONFIGURE OUTPUT ${LAME_CONFIG_DIR}/config.h CONTENT [[
#ifndef LAME_CONFIG_H
#define LAME_CONFIG_H
#define STDC_HEADERS 1
#define HAVE_ERRNO_H 1
#define HAVE_FCNTL_H 1
#define HAVE_LIMITS_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_STDINT_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRING_H 1
#define TAKEHIRO_IEEE754_HACK 1
#define USE_FAST_LOG 1
#include <stdint.h>
typedef float ieee754_float32_t;
typedef double ieee754_float64_t;
typedef long double ieee854_float80_t;
#endif
]])
automake_sources(LAME_SOURCES ${LAME_DIR}/libmp3lame Makefile.am libmp3lame_la_SOURCES)
add_library(mp3lame STATIC EXCLUDE_FROM_ALL ${LAME_SOURCES})
target_compile_definitions(mp3lame PRIVATE HAVE_CONFIG_H)
target_compile_options(mp3lame PRIVATE -w)
target_include_directories(mp3lame PRIVATE ${LAME_CONFIG_DIR} ${LAME_DIR}/include ${LAME_DIR}/libmp3lame)
linked_headers(mp3lame lame ${LAME_DIR}/include)
add_library(mp3lame::mp3lame ALIAS mp3lame)
in_tree_package(mp3lame mp3lame::mp3lame)

add_subdirectory(${SOUND_SOURCES}/libsndfile ${CMAKE_BINARY_DIR}/libsndfile EXCLUDE_FROM_ALL)
foreach(feature ENABLE_EXTERNAL_LIBS ENABLE_MPEG)
  get_directory_property(enabled DIRECTORY ${SOUND_SOURCES}/libsndfile DEFINITION ${feature})
  if(NOT enabled)
    message(FATAL_ERROR "libsndfile turned ${feature} off: a codec library it looks for is missing")
  endif()
endforeach()

add_subdirectory(${SOUND_SOURCES}/libsamplerate ${CMAKE_BINARY_DIR}/libsamplerate EXCLUDE_FROM_ALL)

set(AUDIO_LIBRARIES SndFile::sndfile SampleRate::samplerate)

# aubio builds with waf; its C sources are compiled here, those of onset and tempo
# detection and what they stand on: the vectors and maths, the spectral folder (its FFT is
# the bundled Ooura FFT, as no FFTW, Accelerate or IPP is configured), the filters and the
# utilities. Its file reading and writing (io/), pitch, notes and synthesis are left out:
# the sound files are libsndfile's. The definitions are those of the config.h its waf
# script writes when none of the optional libraries is found. Included as <aubio/aubio.h>.
set(AUBIO_DIR ${SOUND_SOURCES}/aubio/src)
file(GLOB AUBIO_SOURCES ${AUBIO_DIR}/*.c ${AUBIO_DIR}/spectral/*.c ${AUBIO_DIR}/onset/*.c ${AUBIO_DIR}/tempo/*.c
  ${AUBIO_DIR}/temporal/*.c ${AUBIO_DIR}/utils/*.c)
# utils/windll.c is the entry point of aubio as a DLL.
list(FILTER AUBIO_SOURCES EXCLUDE REGEX "/utils/windll\\.c$")
add_library(aubio STATIC EXCLUDE_FROM_ALL ${AUBIO_SOURCES})
target_compile_definitions(aubio PRIVATE HAVE_STDLIB_H HAVE_STDIO_H HAVE_MATH_H HAVE_STRING_H HAVE_ERRNO_H
  HAVE_LIMITS_H HAVE_STDARG_H HAVE_C99_VARARGS_MACROS HAVE_MEMCPY_HACKS)
target_include_directories(aubio PRIVATE ${AUBIO_DIR})
target_compile_options(aubio PRIVATE -w)
linked_headers(aubio aubio ${AUBIO_DIR})

set(ANALYSIS_LIBRARIES aubio)

set(CMAKE_C_FLAGS "${ENGINE_C_FLAGS}")
unset(CMAKE_WARN_DEPRECATED)
