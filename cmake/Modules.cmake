# ss_module(<target> DIR <dir> [DEPS ...])
# A static library made of every .cpp under <dir>; its headers are included as "engine/x/Y.h".
# Each module has its own include root (build/include/<target>/engine/<x> -> <dir>), so it sees
# only its own headers and, through DEPS, those of the modules it declares: an include of another
# module, the game or the app does not compile (ss_check_layering checks that in every build).
function(ss_module target)
  cmake_parse_arguments(M "" "DIR" "DEPS" ${ARGN})
  get_filename_component(name ${M_DIR} NAME)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root}/engine)
  file(CREATE_LINK ${M_DIR} ${root}/engine/${name} SYMBOLIC)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${M_DIR}/*.cpp)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${M_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
  set(roots ${root})
  foreach(dep ${M_DEPS})
    get_property(dep_roots GLOBAL PROPERTY SS_ROOTS_${dep})
    list(APPEND roots ${dep_roots})
  endforeach()
  list(REMOVE_DUPLICATES roots)
  set_property(GLOBAL PROPERTY SS_ROOTS_${target} ${roots})
  set_property(GLOBAL PROPERTY SS_DIR_${target} ${M_DIR})
  set_property(GLOBAL APPEND PROPERTY SS_MODULES ${target})
endfunction()

# ss_one_header_each(<out> <folder>...): one header of each folder of the source tree (searched
# through), as it is included: what a probe expects to be out of reach for the whole folder.
function(ss_one_header_each out)
  set(found "")
  foreach(area ${ARGN})
    file(GLOB_RECURSE hs RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${area}/*.h)
    if(hs)
      list(GET hs 0 h)
      list(APPEND found ${h})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# ss_layering_probe(<target> <stamp list> ROOTS ... FORBIDDEN ...): a build step that compiles,
# with <target>'s include roots alone, an include of each FORBIDDEN header and fails the build if
# any of them is found; its stamp is appended to the caller's <stamp list>.
function(ss_layering_probe target stamp_list)
  cmake_parse_arguments(P "" "" "ROOTS;FORBIDDEN" ${ARGN})
  set(stamp ${CMAKE_BINARY_DIR}/layering/${target}.ok)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} "-DROOTS=${P_ROOTS}" "-DFORBIDDEN=${P_FORBIDDEN}"
            -DMODULE=${target} -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayering.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/CheckLayering.cmake
    COMMENT "Checking what ${target} can include" VERBATIM)
  set(${stamp_list} ${${stamp_list}} ${stamp} PARENT_SCOPE)
endfunction()

# ss_check_layering(): a step of every build that compiles, with each module's include roots
# alone, an include of one header of every other module, of the game and of the app, and fails
# the build if any of them is found.
function(ss_check_layering)
  get_property(modules GLOBAL PROPERTY SS_MODULES)
  ss_one_header_each(outside game app)
  set(stamps "")
  foreach(m ${modules})
    get_property(roots GLOBAL PROPERTY SS_ROOTS_${m})
    set(forbidden ${outside})
    foreach(other ${modules})
      get_property(dir GLOBAL PROPERTY SS_DIR_${other})
      get_filename_component(name ${dir} NAME)
      if(NOT "${CMAKE_BINARY_DIR}/include/${other}" IN_LIST roots)
        file(GLOB hs RELATIVE ${dir} ${dir}/*.h)
        if(hs)
          list(GET hs 0 h)
          list(APPEND forbidden engine/${name}/${h})
        endif()
      endif()
    endforeach()
    ss_layering_probe(${m} stamps ROOTS ${roots} FORBIDDEN ${forbidden})
  endforeach()
  add_custom_target(layering ALL DEPENDS ${stamps})
endfunction()

# ss_test_dir(<dir> DEPS ...): one GoogleTest executable per folder of tests/.
function(ss_test_dir dir)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${dir})
  string(REPLACE "/" "_" name "test_${rel}")
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})  # tests/... helpers
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE SS_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets"
                             SS_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  # The whole environment of every test (no display or sound card is opened; the sanitizer build
  # checks for leaks), set once the tests are discovered: a list given through the discovery's
  # PROPERTIES loses all but its first entry. The tests that draw real GL frames (the renderer's,
  # the interface's, the enemies', the arena's and the popups' screenshots) get
  # ${SS_GL_TEST_ENVIRONMENT}.
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  set(gl_env ${SS_GL_TEST_ENVIRONMENT})
  file(WRITE ${env_file}
    "foreach(t IN LISTS ${name}_TESTS)\n"
    "  if(t MATCHES \"^(Contexts/(Demo|Ui|Enemy|ConsoleOverlay|DevOverlay)Screenshot|ArenaFrames|Screens/PopupScreenshotTest|Replay)\\\\.\")\n"
    "    set_tests_properties(\"\${t}\" PROPERTIES ENVIRONMENT \"${gl_env}\")\n"
    "  else()\n"
    "    set_tests_properties(\"\${t}\" PROPERTIES ENVIRONMENT \"${SS_TEST_ENVIRONMENT}\")\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()

# Each build tree's tests keep their scratch folders in the tree: two trees tested at once on one
# machine (two checkouts, or a build beside CI) never remove each other's fixed-name folders.
set(SS_TEST_TMPDIR ${CMAKE_BINARY_DIR}/test-tmp)
file(MAKE_DIRECTORY ${SS_TEST_TMPDIR})
set(SS_TEST_ENVIRONMENT
  "TMPDIR=${SS_TEST_TMPDIR}"
  "SDL_VIDEODRIVER=offscreen"
  "SDL_AUDIODRIVER=dummy"
  "ASAN_OPTIONS=detect_leaks=1"
  "UBSAN_OPTIONS=print_stacktrace=1")

# Mesa's software driver is unloaded when the last GL context goes, before the leak check at exit:
# what it still holds then shows up as leaks from "<unknown module>". Preloaded, it stays loaded,
# its allocations stay reachable and the GL tests are checked for leaks like every other test.
# Without the driver file the screenshot tests alone are not checked for leaks.
set(SS_GL_TEST_ENVIRONMENT ${SS_TEST_ENVIRONMENT})
if(SS_SANITIZE)
  find_file(SS_MESA_SWRAST swrast_dri.so PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib/dri
            NO_DEFAULT_PATH)
  if(SS_MESA_SWRAST)
    list(TRANSFORM SS_GL_TEST_ENVIRONMENT REPLACE "^ASAN_OPTIONS=.*"
         "ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0")
    list(APPEND SS_GL_TEST_ENVIRONMENT "LD_PRELOAD=${SS_MESA_SWRAST}")
  else()
    list(TRANSFORM SS_GL_TEST_ENVIRONMENT REPLACE "^ASAN_OPTIONS=.*" "ASAN_OPTIONS=detect_leaks=0")
  endif()
endif()

# ss_game_layers(<folder>...): the folders of game/ as layers, lowest first. Each is a static
# library (game_<folder>) of the .cpp files under it that sees the engine and the layers before it
# through include roots of its own (build/include/game_<folder>/game/<folder> -> game/<folder>):
# an include of a later layer, of the app or of the tests does not compile, and
# ss_check_layering probes that in every build. The files at the top of game/ (the registration
# of every type, the boot) are the last layer, ssgame, which links them all. A folder of game/
# missing from the list stops the configure: a new folder takes its place in the order first.
function(ss_game_layers)
  set(game_dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${game_dir}/*)
  foreach(c ${children})
    get_filename_component(n ${c} NAME)
    if(IS_DIRECTORY ${c} AND NOT n IN_LIST ARGN)
      message(FATAL_ERROR "game/${n} is not in the game's layer order (game/CMakeLists.txt): put it "
                          "after the layers it includes and before those that include it")
    endif()
  endforeach()
  get_property(engine_roots GLOBAL PROPERTY SS_ROOTS_engine_app)
  set(below "")
  set(below_roots ${engine_roots})
  foreach(layer ${ARGN})
    set(dir ${game_dir}/${layer})
    if(NOT IS_DIRECTORY ${dir})
      continue()  # a layer not written yet keeps its place
    endif()
    set(target game_${layer})
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${root}/game)
    file(CREATE_LINK ${dir} ${root}/game/${layer} SYMBOLIC)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(srcs)
      add_library(${target} STATIC ${srcs})
      target_include_directories(${target} PUBLIC ${root})
      target_link_libraries(${target} PUBLIC engine ${below})
    else()
      add_library(${target} INTERFACE)
      target_include_directories(${target} INTERFACE ${root})
      target_link_libraries(${target} INTERFACE engine ${below})
    endif()
    list(APPEND below_roots ${root})
    set_property(GLOBAL PROPERTY SS_ROOTS_${target} ${below_roots})
    set_property(GLOBAL PROPERTY SS_DIR_${target} ${dir})
    set_property(GLOBAL APPEND PROPERTY SS_GAME_LAYERS ${target})
    list(APPEND below ${target})
  endforeach()
  # The top: game/*.cpp and game/*.h, seeing every layer.
  set(root ${CMAKE_BINARY_DIR}/include/ssgame)
  file(MAKE_DIRECTORY ${root}/game)
  file(GLOB top_headers CONFIGURE_DEPENDS ${game_dir}/*.h)
  foreach(h ${top_headers})
    get_filename_component(n ${h} NAME)
    file(CREATE_LINK ${h} ${root}/game/${n} SYMBOLIC)
  endforeach()
  file(GLOB top_sources CONFIGURE_DEPENDS ${game_dir}/*.cpp)
  add_library(ssgame STATIC ${top_sources})
  target_include_directories(ssgame PUBLIC ${root})
  target_link_libraries(ssgame PUBLIC engine ${below})
endfunction()

# ss_check_game_layering(): like ss_check_layering for the game's layers: with each layer's include
# roots alone, one header of every later layer, of the top of game/, of the app and of the tests
# must be out of reach.
function(ss_check_game_layering)
  get_property(layers GLOBAL PROPERTY SS_GAME_LAYERS)
  ss_one_header_each(outside app tests)
  file(GLOB top RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/game/*.h)
  if(top)
    list(GET top 0 h)
    list(APPEND outside ${h})
  endif()
  set(stamps "")
  set(later_layers ${layers})
  foreach(layer ${layers})
    list(REMOVE_AT later_layers 0)
    get_property(roots GLOBAL PROPERTY SS_ROOTS_${layer})
    set(forbidden ${outside})
    foreach(later ${later_layers})
      get_property(dir GLOBAL PROPERTY SS_DIR_${later})
      file(GLOB_RECURSE hs RELATIVE ${CMAKE_SOURCE_DIR} ${dir}/*.h)
      if(hs)
        list(GET hs 0 h)
        list(APPEND forbidden ${h})
      endif()
    endforeach()
    ss_layering_probe(${layer} stamps ROOTS ${roots} FORBIDDEN ${forbidden})
  endforeach()
  add_custom_target(game_layering ALL DEPENDS ${stamps})
endfunction()
