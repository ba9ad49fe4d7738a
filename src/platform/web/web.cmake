# The web build: the game compiled to WebAssembly with Emscripten, drawn by the page in web/.
#   emcmake cmake -S . -B build-web -G Ninja && cmake --build build-web
# leaves the whole site in build-web/dist (page, module, artwork, service worker), assembled in
# build-web/site under the files' own names from the module as linked in build-web/module.

set(SLOTS_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(SLOTS_MODULE_DIR ${CMAKE_BINARY_DIR}/module)
set(SLOTS_STAGE_DIR ${CMAKE_BINARY_DIR}/site)
set(SLOTS_DIST_DIR ${CMAKE_BINARY_DIR}/dist)

# Size first: the page's first download is the wasm and the JavaScript.
set(SLOTS_WEB_CXX_FLAGS -Oz -flto -fno-exceptions -fno-rtti -fvisibility=hidden)
foreach(layer ${SLOTS_LAYERS})
  target_compile_options(slots_${layer} PRIVATE ${SLOTS_WEB_CXX_FLAGS})
endforeach()

# The browser backend: like the headless one, it sees the platform only.
slots_sources(WEB_BACKEND_SRC src/platform/web)
add_library(slots_platform_web STATIC ${WEB_BACKEND_SRC})
target_compile_options(slots_platform_web PRIVATE ${SLOTS_WEB_CXX_FLAGS})
target_link_libraries(slots_platform_web PUBLIC slots_platform PRIVATE slots_warnings)

# The page's entry points (tools/web, beside the other programs' mains) over the whole game.
# The test build (-DSLOTS_WEB_TEST=ON, scripts/web-build.sh --test) adds the driver's commands and
# the page's test interface (window.slots) for the browser tests and the benchmark; what players
# load has neither.
option(SLOTS_WEB_TEST "the web build with the driver's commands and window.slots, for tests" OFF)
add_executable(slots_web ${CMAKE_SOURCE_DIR}/tools/web/web_main.cpp)
target_compile_options(slots_web PRIVATE ${SLOTS_WEB_CXX_FLAGS})
target_link_libraries(slots_web PRIVATE slots_machine slots_platform_web slots_warnings)
if(SLOTS_WEB_TEST)
  target_sources(slots_web PRIVATE ${CMAKE_SOURCE_DIR}/tools/web/web_commands.cpp)
  target_link_libraries(slots_web PRIVATE slots_driver)
endif()
set_target_properties(slots_web PROPERTIES
  # Debian's Emscripten finds its optimiser's acorn only on this path.
  CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs"
  OUTPUT_NAME slots
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${SLOTS_MODULE_DIR})

set(SLOTS_WEB_EXPORTS
  _malloc _free _slots_start _slots_frame _slots_resize _slots_tap _slots_pointer
  _slots_lifecycle _slots_back_key _slots_dialog_answered _slots_ad_notice _slots_notification
  _slots_form_answered _slots_connection _slots_turned _slots_insets _slots_semantics
  _slots_still_ms)
if(SLOTS_WEB_TEST)
  list(APPEND SLOTS_WEB_EXPORTS _slots_command)
endif()
string(REPLACE ";" "," SLOTS_WEB_EXPORTS "${SLOTS_WEB_EXPORTS}")
target_link_options(slots_web PRIVATE
  -Oz -flto -fno-exceptions --no-entry
  -sENVIRONMENT=web
  -sMALLOC=emmalloc
  -sMODULARIZE=1 -sEXPORT_NAME=createSlotsModule
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sFILESYSTEM=0 -sDYNAMIC_EXECUTION=0 -sTEXTDECODER=2 -sSUPPORT_LONGJMP=0
  -sEXIT_RUNTIME=0 -sASSERTIONS=0
  # The page hands the module only these (host.js); the loader reads no other property.
  -sINCOMING_MODULE_JS_API=print,printErr
  -sEXPORTED_FUNCTIONS=${SLOTS_WEB_EXPORTS}
  -sEXPORTED_RUNTIME_METHODS=[])
# Emscripten's link runs Binaryen's size passes once; run until they gain nothing more (about
# 1 KB of brotli off the module).
find_program(WASM_OPT wasm-opt)
if(WASM_OPT)
  add_custom_command(TARGET slots_web POST_BUILD
    COMMAND ${WASM_OPT} ${SLOTS_MODULE_DIR}/slots.wasm -Oz --converge --enable-mutable-globals
            -o ${SLOTS_MODULE_DIR}/slots.wasm
    VERBATIM)
else()
  message(WARNING "wasm-opt is missing: the module goes out as Emscripten links it (apt-get install -y binaryen)")
endif()

# The rest of the site beside the module: the page, its scripts, the manifest and icons, the
# artwork library and the service worker stamped
# with a hash of everything it caches.
# It runs on every build (it is quick), so an edit of the page needs no relink.
add_custom_target(slots_site ALL
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${CMAKE_COMMAND}
    -DWEB_DIR=${SLOTS_WEB_DIR}
    -DMODULE_DIR=${SLOTS_MODULE_DIR}
    -DSTAGE_DIR=${SLOTS_STAGE_DIR}
    -DDIST_DIR=${SLOTS_DIST_DIR}
    -DTOOLS_DIR=${CMAKE_SOURCE_DIR}/tools
    -DASSETS_DIR=${SLOTS_ASSETS_DIR}
    -DTEST_API=${SLOTS_WEB_TEST}
    -P ${CMAKE_SOURCE_DIR}/src/platform/web/assemble.cmake
  VERBATIM)
add_dependencies(slots_site slots_web)
