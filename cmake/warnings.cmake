# slots_warnings: the compiler warnings every target of the project builds with. Each library,
# program, test, tool and benchmark links it PRIVATE; included by the top CMakeLists.txt and by
# server/CMakeLists.txt (which also builds alone), so it is defined once.
include_guard(GLOBAL)

# On in the test command (scripts/test.sh) and the presets but debug: a new warning fails the build.
option(SLOTS_WERROR "Treat compiler warnings as errors" OFF)

add_library(slots_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(slots_warnings INTERFACE -Wall -Wextra -Wshadow -Wconversion)
  # -Wsign-conversion (which Clang's -Wconversion includes) only on targets that set the property
  # SLOTS_SIGN_CONVERSION (the server): the game's pay rules and their tests index arrays with int
  # reels and symbols throughout, about a hundred casts that would only add noise.
  target_compile_options(slots_warnings INTERFACE
    $<IF:$<BOOL:$<TARGET_PROPERTY:SLOTS_SIGN_CONVERSION>>,-Wsign-conversion,-Wno-sign-conversion>)
  # GCC 12's -Wrestrict misfires on std::string assignments inlined at -O3 (its bug 105651, fixed in 13).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(slots_warnings INTERFACE -Wno-restrict)
  endif()
  # GCC's -Wmaybe-uninitialized misfires inside std::optional, std::variant and std::regex once the
  # sanitizers instrument them (the asan-ubsan build); the plain builds keep it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    target_compile_options(slots_warnings INTERFACE -Wno-maybe-uninitialized)
  endif()
  if(SLOTS_WERROR)
    target_compile_options(slots_warnings INTERFACE -Werror)
  endif()
endif()
