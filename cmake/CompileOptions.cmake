add_library(bv_options INTERFACE)
target_compile_features(bv_options INTERFACE cxx_std_20)
target_compile_options(bv_options INTERFACE
  -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
# GCC 12's optimiser reports "literal" + std::string as an overlapping memcpy (GCC bug 105651),
# a false alarm on every such concatenation in a release build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(bv_options INTERFACE -Wno-restrict)
endif()
if(BALLVANE_WERROR)
  target_compile_options(bv_options INTERFACE -Werror)
endif()
target_include_directories(bv_options INTERFACE "${PROJECT_SOURCE_DIR}/src")

set(BALLVANE_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, asan-ubsan, tsan or fuzz")
if(BALLVANE_SANITIZE STREQUAL "asan-ubsan")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(BALLVANE_SANITIZE STREQUAL "fuzz")
  # Coverage for libFuzzer in every library; only the fuzz targets link its main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(BALLVANE_SANITIZE STREQUAL "tsan")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
