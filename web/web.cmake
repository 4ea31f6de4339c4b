# The WebAssembly build (emcmake, see `make web`). Its libraries come built for the browser from
# scripts/install-deps-web; they are given the same target names the desktop build gets from
# pkg-config, so the engine's own CMake files do not change between the two.
set(TILTWAY_WEB_DEPS ${CMAKE_BINARY_DIR}/deps CACHE PATH "Libraries built for the browser (scripts/install-deps-web)")
set(web_prefix ${TILTWAY_WEB_DEPS}/prefix)
if(NOT EXISTS ${web_prefix}/lib/libSDL2.a OR NOT EXISTS ${web_prefix}/lib/libBulletDynamics.a OR
   NOT EXISTS ${web_prefix}/lib/libvorbisfile.a OR NOT EXISTS ${TILTWAY_WEB_DEPS}/imgui/imgui.cpp)
  message(FATAL_ERROR "the browser's libraries are not in ${TILTWAY_WEB_DEPS}: run scripts/install-deps-web")
endif()

set(TILTWAY_TESTS OFF CACHE BOOL "" FORCE)
set(TILTWAY_BENCH OFF CACHE BOOL "" FORCE)
# No model library in the browser: the models come as the model files a native build converts
# them to (its model_convert), packaged with the data.
set(TILTWAY_WITH_ASSIMP OFF CACHE BOOL "" FORCE)
set(ENGINE_ASSIMP "")
if(NOT TILTWAY_MODEL_CONVERTER)
  set(TILTWAY_MODEL_CONVERTER ${TILTWAY_SOURCE_DIR}/build/model_convert CACHE FILEPATH
      "A native build's model_convert, for a build without assimp" FORCE)
endif()

# CMake's Emscripten platform does not know the whole-archive link that the desktop's does; the
# linker takes the same flags.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# The engine reports its faults as exceptions: on, in every object and at the link.
add_compile_options(-fexceptions)
# Its compiler takes the coroutines under their draft name (compat/coroutine) and says so.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# Header-only libraries of the machine, each seen alone: the rest of /usr/include is the
# desktop's C library, not the browser's.
set(web_includes ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${web_includes})
file(CREATE_LINK /usr/include/nlohmann ${web_includes}/nlohmann SYMBOLIC)
file(CREATE_LINK /usr/include/stb ${web_includes}/stb SYMBOLIC)

include_directories(SYSTEM ${web_includes})
# Parts of the C++20 library the browser's C++ library does not have yet, ahead of its own headers.
include_directories(BEFORE SYSTEM ${TILTWAY_SOURCE_DIR}/game/engine/platform/web/compat)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${web_includes})

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 SYSTEM INTERFACE ${web_prefix}/include ${web_prefix}/include/SDL2)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${web_prefix}/lib/libSDL2.a)

# WebGL 2 through emscripten's GL, with the desktop calls the renderer makes mapped onto it.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_include_directories(PkgConfig::EPOXY SYSTEM INTERFACE ${TILTWAY_SOURCE_DIR}/game/engine/platform/web/gl)

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE ${web_prefix}/include/bullet)
target_link_libraries(PkgConfig::BULLET INTERFACE ${web_prefix}/lib/libBulletDynamics.a
                      ${web_prefix}/lib/libBulletCollision.a ${web_prefix}/lib/libLinearMath.a)

add_library(PkgConfig::VORBISFILE INTERFACE IMPORTED)
target_include_directories(PkgConfig::VORBISFILE SYSTEM INTERFACE ${web_prefix}/include)
target_link_libraries(PkgConfig::VORBISFILE INTERFACE ${web_prefix}/lib/libvorbisfile.a
                      ${web_prefix}/lib/libvorbis.a ${web_prefix}/lib/libogg.a)


# The tools' overlay, compiled from its sources with its SDL and OpenGL ES 3 backends.
set(imgui_src ${TILTWAY_WEB_DEPS}/imgui)
add_library(web_imgui STATIC ${imgui_src}/imgui.cpp ${imgui_src}/imgui_draw.cpp ${imgui_src}/imgui_tables.cpp
                             ${imgui_src}/imgui_widgets.cpp ${imgui_src}/backends/imgui_impl_sdl.cpp
                             ${imgui_src}/backends/imgui_impl_opengl3.cpp)
target_include_directories(web_imgui SYSTEM PUBLIC ${imgui_src})
target_link_libraries(web_imgui PRIVATE PkgConfig::SDL2)
set(IMGUI_INCLUDE_DIRS ${imgui_src})
set(IMGUI_LINK_LIBRARIES web_imgui)

# The runner as the page's program: runner.js, runner.wasm and runner.data (the scenes and
# assets, under the same paths the native build reads them from), beside the page's files.
set(web_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(NOT EXISTS ${web_font})
  message(FATAL_ERROR "${web_font} is missing: the GUI's font comes with Debian's fonts-dejavu-core")
endif()

function(tiltway_web_program target)
  set(page ${TILTWAY_SOURCE_DIR}/web/page)
  file(GLOB page_files CONFIGURE_DEPENDS ${page}/*)
  file(GLOB_RECURSE data_files CONFIGURE_DEPENDS ${TILTWAY_SOURCE_DIR}/assets/* ${TILTWAY_SOURCE_DIR}/scenes/*)
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sTOTAL_STACK=1MB -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=1
    # The frame loop waits for the browser's next frame where the desktop's swaps buffers.
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
    -sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency]
    -sEXPORTED_FUNCTIONS=[_main,_tiltway_web_motion,_tiltway_web_pause]
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[tiltway_sdl_audio_needs]
    "SHELL:--js-library ${TILTWAY_SOURCE_DIR}/game/engine/platform/web/web_library.js"
    -lidbfs.js
    "SHELL:--pre-js ${TILTWAY_SOURCE_DIR}/game/engine/platform/web/web_backend.js"
    "SHELL:--preload-file ${TILTWAY_SOURCE_DIR}/assets@${TILTWAY_SOURCE_DIR}/assets"
    "SHELL:--preload-file ${TILTWAY_SOURCE_DIR}/scenes@${TILTWAY_SOURCE_DIR}/scenes"
    "SHELL:--preload-file ${TILTWAY_MODEL_FILES_DIR}@${TILTWAY_MODEL_FILES_DIR}"
    # The GUI's font, from the system's fonts-dejavu-core on the desktop.
    "SHELL:--preload-file ${web_font}@${web_font}")
  set_target_properties(${target} PROPERTIES SUFFIX ".js"
                        LINK_DEPENDS "${TILTWAY_SOURCE_DIR}/game/engine/platform/web/web_backend.js;${TILTWAY_SOURCE_DIR}/game/engine/platform/web/web_library.js;${data_files}")
  if(NOT TARGET model_files)
    message(FATAL_ERROR "the browser's build needs the models converted: build the native model_convert first "
                        "(make web does), or give TILTWAY_MODEL_CONVERTER")
  endif()
  add_dependencies(${target} model_files)
  set(copied "")
  foreach(f ${page_files})
    get_filename_component(name ${f} NAME)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${f} ${CMAKE_BINARY_DIR}/${name}
                       DEPENDS ${f} VERBATIM)
    list(APPEND copied ${CMAKE_BINARY_DIR}/${name})
  endforeach()
  add_custom_target(${target}_page ALL DEPENDS ${copied})
  # The scene chooser's list.
  file(GLOB scenes CONFIGURE_DEPENDS ${TILTWAY_SOURCE_DIR}/scenes/*.scene.json)
  set(names "")
  foreach(f ${scenes})
    get_filename_component(name ${f} NAME)
    string(REPLACE ".scene.json" "" name ${name})
    list(APPEND names "\"${name}\"")
  endforeach()
  list(JOIN names ", " names)
  file(WRITE ${CMAKE_BINARY_DIR}/scenes.json "[${names}]\n")
endfunction()
