# Writes a C++ source that holds each of the given text files as a string, so that the game
# and the headless tests read the model descriptions (and the shaders) without any file I/O.
#
# Run as: cmake -DOUT=<file.cpp> -DFILES=<a;b;...> -P embed_files.cmake
# with, for a list other than the models', -DHEADER=<include> -DNAMESPACE=<ns> -DFROM=<folder>
# naming the header that declares embedded_file and embedded_files() in that namespace.
if(NOT HEADER)
  set(HEADER "art3d/embedded_files.hpp")
endif()
if(NOT NAMESPACE)
  set(NAMESPACE "ludo::art3d")
endif()
if(NOT FROM)
  set(FROM "assets/models")
endif()
set(body "")
foreach(path IN LISTS FILES)
  get_filename_component(name "${path}" NAME)
  file(READ "${path}" text)
  string(FIND "${text}" ")ludo_text\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${path} contains the string delimiter )ludo_text\"")
  endif()
  string(APPEND body "    {\"${name}\", R\"ludo_text(${text})ludo_text\"},\n")
endforeach()
set(content "// Made by the build from ${FROM}; edit those files instead.\n\
#include \"${HEADER}\"\n\
\n\
namespace ${NAMESPACE} {\n\
\n\
namespace {\n\
const embedded_file files[] = {\n\
${body}};\n\
}  // namespace\n\
\n\
std::span<const embedded_file> embedded_files() { return files; }\n\
\n\
}  // namespace ${NAMESPACE}\n")
# Rewrite only on a change, so that an unrelated configure does not rebuild the game.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${content}")
