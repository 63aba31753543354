# The game built to WebAssembly with Debian's Emscripten (included by CMakeLists.txt when EMSCRIPTEN is set;
# scripts/web-build.sh configures it). The same engine and game sources as the desktop build, over
# Emscripten's devices: SDL2's Emscripten backends (window, touch, WebGL 2), Emscripten's OpenAL over
# WebAudio, and the libraries scripts/web-setup.sh built from Debian's source packages into the prefix.
#
# Nothing is baked here: the art and sound come from a desktop build's assets folder (MURKHOLD_WEB_BAKED),
# preloaded beside the authored assets. In the page the authored assets are /assets and the desktop build's
# assets folder is /build-assets, so the game's two asset roots are the same as on the desktop, and the
# test programs under Node see the same two folders through Node's file system.

set(MURKHOLD_WEB_BAKED "" CACHE PATH "The assets folder of a desktop build that holds baked/")
if(NOT IS_DIRECTORY "${MURKHOLD_WEB_BAKED}/baked")
  message(FATAL_ERROR "MURKHOLD_WEB_BAKED (${MURKHOLD_WEB_BAKED}) has no baked/ folder: build a desktop "
                      "build's bake targets first (scripts/web-build.sh does)")
endif()
set(MH_WEB_SOURCE_ROOT /assets)
set(MH_WEB_BAKED_ROOT /build-assets)
set(MH_WEB_MUSIC baked/audio/music)

# -O2: as fast in the browser as -O3 here, and quicker to build on CI's two cores.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# Wasm exceptions: the JSON readers catch what nlohmann-json throws. Tail calls: the routine awaiters hand
# control from one coroutine straight to the next.
add_compile_options(-fwasm-exceptions -mtail-call)
add_link_options(-fwasm-exceptions -mtail-call)
# This Emscripten's libc++ (13) lacks std::bit_cast, which the shim adds for C++ files; its coroutines
# are the Coroutines TS's (platform/runtime/Coroutine.h puts them in std), which its compiler calls
# deprecated at every coroutine.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-include;${CMAKE_SOURCE_DIR}/web/libcxx-compat.h>"
                    $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

find_package(SDL2 REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
find_package(Vorbis REQUIRED CONFIG)
find_package(Ogg REQUIRED CONFIG)

# The header-only libraries, copied into the prefix by scripts/web-setup.sh.
find_path(MH_JSON_INCLUDE nlohmann/json.hpp REQUIRED)
find_path(MH_STB_INCLUDE stb/stb_image.h REQUIRED)
add_library(nlohmann_json INTERFACE)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${MH_JSON_INCLUDE})
# Debian's stb has a desktop library only: the image reader compiles here from its header (the PNG
# writer compiles its own, in platform/codecs).
add_library(stb STATIC ${CMAKE_SOURCE_DIR}/web/stb.c)
target_include_directories(stb SYSTEM PUBLIC ${MH_STB_INCLUDE})
target_compile_options(stb PRIVATE -w)

# --- The engine and the game, from the same folders as the desktop build ---------------------------------
file(GLOB MH_CODEC_SOURCES CONFIGURE_DEPENDS platform/codecs/*.cpp)
add_library(mh_codecs STATIC ${MH_CODEC_SOURCES})
target_include_directories(mh_codecs PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(mh_codecs PRIVATE stb Vorbis::vorbisfile)

set(MH_PLATFORM_FOLDERS runtime physics tiles render audio input persistence ui ads headless box2d ads-standin)
set(MH_PLATFORM_SOURCES)
foreach(folder ${MH_PLATFORM_FOLDERS})
  file(GLOB folder_sources CONFIGURE_DEPENDS platform/${folder}/*.cpp)
  list(APPEND MH_PLATFORM_SOURCES ${folder_sources})
endforeach()
file(GLOB MH_PLATFORM_ROOT_SOURCES CONFIGURE_DEPENDS platform/*.cpp)
add_library(mh_platform STATIC ${MH_PLATFORM_ROOT_SOURCES} ${MH_PLATFORM_SOURCES})
target_include_directories(mh_platform PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(mh_platform PUBLIC nlohmann_json::nlohmann_json mh_codecs PRIVATE box2d::box2d)

file(GLOB MH_OPENAL_SOURCES CONFIGURE_DEPENDS platform/openal/*.cpp)
add_library(mh_openal STATIC ${MH_OPENAL_SOURCES})
target_link_libraries(mh_openal PUBLIC mh_platform)
target_link_options(mh_openal INTERFACE -lopenal)

file(GLOB MH_SDL_SOURCES CONFIGURE_DEPENDS platform/sdl/*.cpp)
add_library(mh_sdl STATIC ${MH_SDL_SOURCES})
target_link_libraries(mh_sdl PUBLIC mh_platform PRIVATE SDL2::SDL2-static stb)

set(MH_GAME_FOLDERS core flow dungeon rooms enemies combat player items ui audio ads)
set(MH_GAME_SOURCES)
foreach(folder ${MH_GAME_FOLDERS})
  file(GLOB folder_sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  list(APPEND MH_GAME_SOURCES ${folder_sources})
endforeach()
set(MH_APP_DEVICE_SOURCES ${CMAKE_SOURCE_DIR}/app/main.cpp ${CMAKE_SOURCE_DIR}/app/WindowedGame.cpp
                          ${CMAKE_SOURCE_DIR}/app/WebMain.cpp)
file(GLOB MH_APP_LIBRARY_SOURCES CONFIGURE_DEPENDS app/*.cpp)
list(REMOVE_ITEM MH_APP_LIBRARY_SOURCES ${MH_APP_DEVICE_SOURCES})
add_library(mh_game STATIC ${MH_GAME_SOURCES} ${MH_APP_LIBRARY_SOURCES})
target_link_libraries(mh_game PUBLIC mh_platform)
target_compile_definitions(mh_game PUBLIC MURKHOLD_SOURCE_ASSETS="${MH_WEB_SOURCE_ROOT}"
                                          MURKHOLD_BAKED_ASSETS="${MH_WEB_BAKED_ROOT}")

# --- The program and its page ----------------------------------------------------------------------------
# murkhold.js and murkhold.wasm, the preloaded assets in murkhold.data, and the music in menu-music.data
# and music.data, which the page fetches only once the first frame is on the screen. The page is
# web/index.html, copied beside.
set(MH_WEB_OUT ${CMAKE_BINARY_DIR}/site)
file(MAKE_DIRECTORY ${MH_WEB_OUT})
add_executable(murkhold app/WebMain.cpp web/PageProbe.cpp)
# The web build's own code is held to no warnings whatever MURKHOLD_WERROR says (scripts/web-build.sh
# leaves it off for the shared sources, which the desktop build holds to it).
target_compile_options(murkhold PRIVATE -Werror)
target_link_libraries(murkhold PRIVATE mh_game mh_sdl mh_openal SDL2::SDL2-static -lidbfs.js)
set_target_properties(murkhold PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${MH_WEB_OUT})
file(GLOB_RECURSE MH_WEB_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
file(GLOB_RECURSE MH_WEB_BAKED_FILES CONFIGURE_DEPENDS ${MURKHOLD_WEB_BAKED}/baked/*)
target_link_options(murkhold PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web
  --js-library ${CMAKE_SOURCE_DIR}/web/murkhold-library.js
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@${MH_WEB_SOURCE_ROOT}"
  "SHELL:--preload-file ${MURKHOLD_WEB_BAKED}/baked@${MH_WEB_BAKED_ROOT}/baked"
  # The music waits for after the first frame; the bakers' sources and the notes stay home; a link to a
  # build's baked folder (murkhold_tiled_link) is not the baked folder this build was given.
  "SHELL:--exclude-file ${MURKHOLD_WEB_BAKED}/${MH_WEB_MUSIC}"
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/baked"
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/art"
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/sound"
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/rooms/layouts"
  "SHELL:--exclude-file *.md")
set_property(TARGET murkhold APPEND PROPERTY LINK_DEPENDS ${MH_WEB_ASSET_FILES} ${MH_WEB_BAKED_FILES}
                                                         ${CMAKE_SOURCE_DIR}/web/murkhold-library.js)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(MH_FILE_PACKAGER ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py)
if(NOT EXISTS ${MH_FILE_PACKAGER})
  set(MH_FILE_PACKAGER /usr/share/emscripten/tools/file_packager.py)
endif()
# Two music packages: the main menu's track, which the menu waits for, then every other track, which
# arrives while the player is on the menu (app/WebMain.cpp holds the play button until it has).
set(MH_WEB_MENU_TRACK ${MH_WEB_MUSIC}/main_menu.ogg)
if(NOT EXISTS ${MURKHOLD_WEB_BAKED}/${MH_WEB_MENU_TRACK})
  message(FATAL_ERROR "The main menu's track ${MURKHOLD_WEB_BAKED}/${MH_WEB_MENU_TRACK} is missing: the web "
                      "build packs it on its own")
endif()
file(GLOB MH_WEB_MUSIC_FILES CONFIGURE_DEPENDS ${MURKHOLD_WEB_BAKED}/${MH_WEB_MUSIC}/*)
add_custom_command(
  OUTPUT ${MH_WEB_OUT}/menu-music.data ${MH_WEB_OUT}/menu-music.js
  COMMAND ${Python3_EXECUTABLE} ${MH_FILE_PACKAGER} menu-music.data
          --preload ${MURKHOLD_WEB_BAKED}/${MH_WEB_MENU_TRACK}@${MH_WEB_BAKED_ROOT}/${MH_WEB_MENU_TRACK}
          --js-output=menu-music.js
  WORKING_DIRECTORY ${MH_WEB_OUT}
  DEPENDS ${MURKHOLD_WEB_BAKED}/${MH_WEB_MENU_TRACK}
  COMMENT "Packing the main menu's music, which the page fetches after the first frame"
  VERBATIM)
add_custom_command(
  OUTPUT ${MH_WEB_OUT}/music.data ${MH_WEB_OUT}/music.js
  COMMAND ${Python3_EXECUTABLE} ${MH_FILE_PACKAGER} music.data
          --preload ${MURKHOLD_WEB_BAKED}/${MH_WEB_MUSIC}@${MH_WEB_BAKED_ROOT}/${MH_WEB_MUSIC}
          --exclude ${MURKHOLD_WEB_BAKED}/${MH_WEB_MENU_TRACK}
          --js-output=music.js
  WORKING_DIRECTORY ${MH_WEB_OUT}
  DEPENDS ${MH_WEB_MUSIC_FILES}
  COMMENT "Packing the rest of the music, which the page fetches after the main menu's"
  VERBATIM)
set(MH_WEB_PAGE_FILES index.html manifest.webmanifest)
set(MH_WEB_PAGE_OUTPUTS)
foreach(page ${MH_WEB_PAGE_FILES})
  add_custom_command(
    OUTPUT ${MH_WEB_OUT}/${page}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${page} ${MH_WEB_OUT}/${page}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${page}
    VERBATIM)
  list(APPEND MH_WEB_PAGE_OUTPUTS ${MH_WEB_OUT}/${page})
endforeach()
add_custom_target(murkhold_site ALL DEPENDS ${MH_WEB_OUT}/menu-music.data ${MH_WEB_OUT}/music.data
                                            ${MH_WEB_PAGE_OUTPUTS} murkhold)

# --- Test programs under Node ----------------------------------------------------------------------------
# Each tests/<folder> becomes test_<folder>.js, run by ctest under Node. The two asset roots are the host's
# folders, mounted through Node's file system, and the source tree is at /source; temporary files stay in
# memory. What cannot run under Node is listed in web/test/node-skips.txt with the reason, and skipped by
# name.
if(MURKHOLD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED CONFIG)
  configure_file(${CMAKE_SOURCE_DIR}/web/test/node-mounts.js.in ${CMAKE_BINARY_DIR}/node-mounts.js @ONLY)

  file(GLOB MH_TEST_SUPPORT CONFIGURE_DEPENDS tests/support/*.cpp)
  add_library(mh_test_support STATIC ${MH_TEST_SUPPORT})
  target_compile_options(mh_test_support PRIVATE -O1)
  target_link_libraries(mh_test_support PUBLIC mh_game GTest::gtest GTest::gmock)
  target_include_directories(mh_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  add_library(mh_roomgen STATIC tools/roomgen/RoomLayout.cpp tools/roomgen/RoomMapWriter.cpp)
  target_include_directories(mh_roomgen PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(mh_roomgen PUBLIC nlohmann_json::nlohmann_json)

  # Skips: "<program> <gtest pattern> <reason>", one a line; a program skipped whole has the pattern "*".
  # Each shows in ctest's summary as a skipped test that prints its reason.
  file(STRINGS ${CMAKE_SOURCE_DIR}/web/test/node-skips.txt MH_NODE_SKIPS REGEX "^[^#]")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/test/node-skips.txt)
  foreach(line ${MH_NODE_SKIPS})
    string(REGEX MATCH "^([^ ]+) +([^ ]+) +(.*)$" matched "${line}")
    if(matched)
      add_test(NAME "${CMAKE_MATCH_1} skips ${CMAKE_MATCH_2}"
               COMMAND /usr/bin/node -e "console.log(process.argv[1]); process.exit(77)" "${CMAKE_MATCH_3}")
      set_tests_properties("${CMAKE_MATCH_1} skips ${CMAKE_MATCH_2}" PROPERTIES SKIP_RETURN_CODE 77)
    endif()
  endforeach()

  file(GLOB test_folders LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/*)
  foreach(folder ${test_folders})
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/${folder} OR folder STREQUAL "support" OR folder STREQUAL "smoke")
      continue()
    endif()
    file(GLOB sources CONFIGURE_DEPENDS tests/${folder}/*.cpp)
    if(NOT sources)
      continue()
    endif()
    set(target test_${folder})
    set(excluded)
    set(skipped_whole FALSE)
    foreach(line ${MH_NODE_SKIPS})
      string(REGEX MATCH "^([^ ]+) +([^ ]+) +(.*)$" matched "${line}")
      if(matched AND CMAKE_MATCH_1 STREQUAL target)
        if(CMAKE_MATCH_2 STREQUAL "*")
          set(skipped_whole TRUE)
        else()
          list(APPEND excluded ${CMAKE_MATCH_2})
        endif()
      endif()
    endforeach()
    if(skipped_whole)
      continue()
    endif()
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE mh_test_support GTest::gtest_main)
    # The tests' own code is optimised a little and their wasm not at all: each program runs for seconds,
    # and optimising twenty of them would take most of the build.
    target_compile_options(${target} PRIVATE -O1)
    # There is no murkhold program to run as a child process here: the tests that would are skipped.
    target_compile_definitions(${target} PRIVATE MURKHOLD_BINARY="")
    target_link_options(${target} PRIVATE -O0 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
                        -lnodefs.js --pre-js ${CMAKE_BINARY_DIR}/node-mounts.js)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/node-mounts.js)
    set(filter)
    if(excluded)
      list(JOIN excluded ":" filter)
      set(filter "--gtest_filter=-${filter}")
    endif()
    add_test(NAME ${target} COMMAND /usr/bin/node --no-experimental-fetch $<TARGET_FILE:${target}> ${filter})
    set_tests_properties(${target} PROPERTIES LABELS ${folder})
  endforeach()
  if(TARGET test_audio)
    target_link_libraries(test_audio PRIVATE mh_openal Vorbis::vorbisenc)
  endif()
  if(TARGET test_render)
    target_link_libraries(test_render PRIVATE mh_sdl)
  endif()
  if(TARGET test_dungeon)
    target_link_libraries(test_dungeon PRIVATE mh_roomgen)
  endif()
  # The fuzz corpus replay reads the stored inputs from the source tree, mounted at /source.
  if(TARGET test_fuzz)
    target_sources(test_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/FuzzEntries.cpp)
    target_link_libraries(test_fuzz PRIVATE mh_sdl)
    target_compile_definitions(test_fuzz PRIVATE MURKHOLD_FUZZ_CORPUS="/source/fuzz/corpus"
                                                 MURKHOLD_FUZZ_REGRESSIONS="/source/tests/fuzz/regressions")
  endif()
endif()
