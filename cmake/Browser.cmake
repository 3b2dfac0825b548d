# The browser build (emcmake): the libraries come from RIMEWAY_WEB_PREFIX, built by scripts/web,
# under the same target names the desktop build finds on the system.
set(RIMEWAY_WEB_PREFIX "" CACHE PATH "where scripts/web installed the browser's libraries")
set(RIMEWAY_WEB_FONTS "/usr/share/fonts/truetype/dejavu" CACHE PATH "the DejaVu fonts to pack")
set(RIMEWAY_WEB_CONTENT "${CMAKE_SOURCE_DIR}/content" CACHE PATH "the content folder to pack")
if(NOT RIMEWAY_WEB_PREFIX)
  message(FATAL_ERROR "the browser build is made by scripts/web")
endif()
set(prefix "${RIMEWAY_WEB_PREFIX}")

function(rimeway_web_target name)
  add_library(${name} INTERFACE IMPORTED)
  target_include_directories(${name} INTERFACE "${prefix}/include")
  target_link_libraries(${name} INTERFACE ${ARGN})
endfunction()

rimeway_web_target(PkgConfig::SDL2 "${prefix}/lib/libSDL2_ttf.a" "${prefix}/lib/libfreetype.a"
                   "${prefix}/lib/libSDL2.a")
target_include_directories(PkgConfig::SDL2 INTERFACE "${prefix}/include/SDL2")
rimeway_web_target(PkgConfig::EPOXY)
rimeway_web_target(PkgConfig::OPENAL -lopenal)
rimeway_web_target(SQLite::SQLite3 "${prefix}/lib/libsqlite3.a")
rimeway_web_target(nlohmann_json::nlohmann_json)
rimeway_web_target(glm::glm)
rimeway_web_target(CLI11::CLI11)
rimeway_web_target(Threads::Threads)
set(BULLET_INCLUDE_DIRS "${prefix}/include/bullet")
set(BULLET_LIBRARIES "${prefix}/lib/libBulletDynamics.a" "${prefix}/lib/libBulletCollision.a"
                     "${prefix}/lib/libLinearMath.a")

# The game throws and catches (bad content, bad saves); wasm needs that asked for everywhere.
add_compile_options(-fwasm-exceptions)
# clang (emscripten's compiler) also warns of private fields kept but never read, which g++ does
# not: the game keeps a few such fields on purpose.
add_compile_options(-Wno-unused-private-field)
# WebGL2 is GLES 3.0: its functions are linked in both programs (the node one never draws).
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3)
set(RIMEWAY_CONTENT_DIR "/content")

# The page's program: WebGL2 through the GLES 3.0 path, saves in IndexedDB, the content packed.
set(RIMEWAY_WEB_LINK
  -sENVIRONMENT=web -lidbfs.js
  "--pre-js=${CMAKE_SOURCE_DIR}/src/platform/web/page.js"
  "--preload-file=${RIMEWAY_WEB_CONTENT}@/content"
  "--preload-file=${RIMEWAY_WEB_FONTS}/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "--preload-file=${RIMEWAY_WEB_FONTS}/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
  -sEXPORTED_RUNTIME_METHODS=FS,HEAP8)
# The same program under node, reading and writing the real files: `rimeway sim` for the traces.
set(RIMEWAY_NODE_LINK -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  "--pre-js=${CMAKE_SOURCE_DIR}/src/platform/web/node.js")

# Debian's stb is a shared library; here its two readers and writers are compiled in.
# Written only when it changes, so that configuring again builds nothing again.
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/stb.cpp" CONTENT
  "#define STB_IMAGE_IMPLEMENTATION\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb/stb_image.h>\n#include <stb/stb_image_write.h>\n")
add_library(stb STATIC "${CMAKE_BINARY_DIR}/stb.cpp")
target_include_directories(stb PUBLIC "${prefix}/include")
target_compile_options(stb PRIVATE -w)
