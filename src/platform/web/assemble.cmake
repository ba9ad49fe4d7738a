# Lays out the site in STAGE_DIR: the module as linked in MODULE_DIR (slots.js, slots.wasm),
# web/site/* as it is, but for the page's ES modules (scripts that import or export), which go
# out as one script, host.js; the artwork library (assets/library.json) in two parts. Then
# copies it into DIST_DIR, the folder that is served, under content-hashed names but for the
# page, and stamps sw.js there with the list of files to cache and a version that changes
# whenever one of them does.

# The module, copied afresh each time (terser below minifies the copies in place).
foreach(f slots.js slots.wasm)
  configure_file(${MODULE_DIR}/${f} ${STAGE_DIR}/${f} COPYONLY)
endforeach()
file(GLOB_RECURSE site RELATIVE ${WEB_DIR}/site ${WEB_DIR}/site/*)
foreach(f ${site})
  set(module_lines "")
  if(f MATCHES "\\.js$")
    file(STRINGS ${WEB_DIR}/site/${f} module_lines REGEX "^(import|export) ")
  endif()
  if(module_lines)
    file(REMOVE ${STAGE_DIR}/${f})
  elseif(NOT f STREQUAL "sw.js")
    configure_file(${WEB_DIR}/site/${f} ${STAGE_DIR}/${f} COPYONLY)
  endif()
endforeach()

# host.js and the modules it imports, bundled (Debian's esbuild) into one plain script, strict as
# modules are: the page loads it as it loads the others, in one request.
find_program(ESBUILD esbuild)
if(NOT ESBUILD)
  message(FATAL_ERROR "esbuild is missing: apt-get install -y esbuild")
endif()
# SLOTS_TEST_API keeps window.slots (test_api.js) in the test build only; elsewhere the code is
# dropped.
if(TEST_API)
  set(test_api true)
else()
  set(test_api false)
endif()
execute_process(COMMAND ${ESBUILD} ${WEB_DIR}/site/host.js --bundle --format=iife --target=es2020 --minify-syntax
                        --define:SLOTS_TEST_API=${test_api}
                        "--banner:js=\"use strict\";" --log-level=warning --outfile=${STAGE_DIR}/host.js
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "esbuild could not bundle host.js")
endif()

if(NOT EXISTS ${ASSETS_DIR}/library.json)
  message(FATAL_ERROR "assets/library.json is missing: make it with tools/artwork/build_library.py")
endif()
# The page starts from the library with the drawings of its first screens; the rest come after
# the first frame (tools/web/split_library.mjs).
find_program(NODE node)
if(NOT NODE)
  message(FATAL_ERROR "node is missing: apt-get install -y nodejs")
endif()
execute_process(COMMAND ${NODE} ${TOOLS_DIR}/web/split_library.mjs ${ASSETS_DIR}/library.json ${STAGE_DIR}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "tools/web/split_library.mjs could not split assets/library.json")
endif()

# The scripts go out minified (Debian's terser): every script of the site (host.js as bundled)
# and the module's loader; not the service worker, which is stamped below.
find_program(TERSER terser)
if(TERSER)
  file(GLOB scripts RELATIVE ${STAGE_DIR} ${STAGE_DIR}/*.js)
  list(REMOVE_ITEM scripts sw.js)
  foreach(js ${scripts})
    execute_process(COMMAND ${TERSER} ${STAGE_DIR}/${js} --compress --mangle --ecma 2020 -o ${STAGE_DIR}/${js}.min
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "terser could not minify ${js}")
    endif()
    file(RENAME ${STAGE_DIR}/${js}.min ${STAGE_DIR}/${js})
  endforeach()
else()
  message(WARNING "terser is missing: the scripts go out as they are (apt-get install -y terser)")
endif()

# Into the served folder, under content-hashed names (tools/web/fingerprint.mjs).
execute_process(COMMAND ${NODE} ${TOOLS_DIR}/web/fingerprint.mjs ${STAGE_DIR} ${DIST_DIR} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "tools/web/fingerprint.mjs could not lay out ${DIST_DIR}")
endif()

file(GLOB_RECURSE cached RELATIVE ${DIST_DIR} ${DIST_DIR}/*)
list(REMOVE_ITEM cached sw.js)
list(FILTER cached EXCLUDE REGEX "\\.(br|gz)$")  # the compressed siblings written below
# The app's PNG icons are fetched by the browser when the app is installed, robots.txt only by
# crawlers; play offline needs none of them.
list(FILTER cached EXCLUDE REGEX "^icons/.*\\.png$")
list(REMOVE_ITEM cached robots.txt)
list(SORT cached)
set(hashes "")
set(SLOTS_CACHE_FILES "")
foreach(f ${cached})
  file(SHA256 ${DIST_DIR}/${f} h)
  string(APPEND hashes "${f}:${h};")
  # The page is kept once, as the scope's own address.
  if(f STREQUAL "index.html")
    string(APPEND SLOTS_CACHE_FILES "  './',\n")
  else()
    string(APPEND SLOTS_CACHE_FILES "  './${f}',\n")
  endif()
endforeach()
string(SHA256 SLOTS_BUILD_VERSION "${hashes}")
string(SUBSTRING ${SLOTS_BUILD_VERSION} 0 16 SLOTS_BUILD_VERSION)
configure_file(${WEB_DIR}/site/sw.js ${DIST_DIR}/sw.js @ONLY)

# Brotli (quality 11) and gzip (-9) siblings of every text and wasm file, for a server to send
# to browsers that take them; remade only when their file is newer.
find_program(BROTLI brotli)
find_program(GZIP gzip)
if(NOT BROTLI OR NOT GZIP)
  message(WARNING "brotli or gzip is missing: no compressed siblings (apt-get install -y brotli gzip)")
  return()
endif()
file(GLOB_RECURSE served RELATIVE ${DIST_DIR} ${DIST_DIR}/*)
list(FILTER served INCLUDE REGEX "\\.(html|js|mjs|css|json|webmanifest|svg|txt|wasm)$")
foreach(f ${served})
  set(src ${DIST_DIR}/${f})
  if(NOT EXISTS ${src}.br OR ${src} IS_NEWER_THAN ${src}.br)
    execute_process(COMMAND ${BROTLI} -q 11 -f -o ${src}.br ${src} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "brotli could not compress ${f}")
    endif()
  endif()
  if(NOT EXISTS ${src}.gz OR ${src} IS_NEWER_THAN ${src}.gz)
    execute_process(COMMAND ${GZIP} -9 -n -c ${src} OUTPUT_FILE ${src}.gz RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip could not compress ${f}")
    endif()
  endif()
endforeach()
