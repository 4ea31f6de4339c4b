# Writes the registration call of each of the engine's and the game's libraries (see
# engine/core/registration.h) from their sources: one function per library calling the
# library's registrations in source order, and game::RegisterTypes() calling the libraries from
# the lowest layer up. The file is rewritten only when that list changes.
#   cmake -DSOURCES=LIST -DOUT=FILE -P registration.cmake
# LIST holds one "library source" pair a line, libraries in layer order.
file(STRINGS ${SOURCES} entries)
set(declarations "")
set(functions "")
set(calls "")
set(library "")
set(body "")
macro(close_library)
  if(NOT body STREQUAL "")
    string(APPEND functions "void ${library}() {\n${body}}\n\n")
    string(APPEND calls "  ${library}();\n")
  endif()
  set(body "")
endmacro()
foreach(entry ${entries})
  string(FIND "${entry}" " " space)
  string(SUBSTRING "${entry}" 0 ${space} lib)
  math(EXPR space "${space} + 1")
  string(SUBSTRING "${entry}" ${space} -1 source)
  # engine_core -> RegisterEngineCore
  set(name "Register")
  string(REPLACE "_" ";" words "${lib}")
  foreach(word ${words})
    string(SUBSTRING "${word}" 0 1 first)
    string(SUBSTRING "${word}" 1 -1 others)
    string(TOUPPER "${first}" first)
    string(APPEND name "${first}${others}")
  endforeach()
  if(NOT name STREQUAL library)
    close_library()
    set(library ${name})
  endif()
  file(STRINGS ${source} lines REGEX "^ENGINE_REGIST(ER_TYPE|RATION)\\(")
  foreach(line ${lines})
    if(line MATCHES "^ENGINE_REGIST(ER_TYPE|RATION)\\(([A-Za-z0-9_]+)\\)")
      string(APPEND declarations "void tiltway_register_${CMAKE_MATCH_2}();\n")
      string(APPEND body "  tiltway_register_${CMAKE_MATCH_2}();\n")
    endif()
  endforeach()
endforeach()
close_library()

file(WRITE ${OUT}.new "// Made by the build (game/registration.cmake) from the sources of the engine's and the
// game's libraries: each library's registrations in source order, the libraries from the lowest
// layer up.
#include \"game.h\"

extern \"C\" {
${declarations}}

namespace {

${functions}}  // namespace

namespace game {

void RegisterTypes() {
  static bool done = false;
  if (done) return;
  done = true;
${calls}}

}  // namespace game
")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
