# The browser build's libraries: the same targets as cmake/Dependencies.cmake, made from the static
# libraries scripts/web builds into SS_WEB_PREFIX (from Debian's source packages) and from the
# header-only libraries Debian ships.
if(NOT SS_WEB_PREFIX)
  message(FATAL_ERROR "the browser build is made by scripts/web (SS_WEB_PREFIX is not set)")
endif()
set(web_inc ${SS_WEB_PREFIX}/include)
set(web_lib ${SS_WEB_PREFIX}/lib)
set(web_hdr ${SS_WEB_PREFIX}/header-only)

function(ss_web_lib target)
  cmake_parse_arguments(L "" "" "LIBS;INCLUDES;DEFINES;OPTIONS;LINK" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs "")
  foreach(l ${L_LIBS})
    list(APPEND libs ${web_lib}/lib${l}.a)
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}"
                        INTERFACE_LINK_LIBRARIES "${libs};${L_LINK}" INTERFACE_COMPILE_DEFINITIONS "${L_DEFINES}"
                        INTERFACE_COMPILE_OPTIONS "${L_OPTIONS}")
endfunction()

# Debian's library headers are used as installed, so /usr/include is searched only through these
# folders of header-only libraries, never as a whole.
ss_web_lib(SDL2::SDL2 LIBS SDL2 INCLUDES ${web_inc}/SDL2)
ss_web_lib(SDL2_mixer::SDL2_mixer LIBS SDL2_mixer INCLUDES ${web_inc}/SDL2 LINK SDL2::SDL2)
# The browser's WebGL 2 is OpenGL ES 3.0: its headers stand in for the GL loader.
ss_web_lib(PkgConfig::EPOXY INCLUDES ${CMAKE_SOURCE_DIR}/cmake/web/include)
ss_web_lib(PkgConfig::STB INCLUDES ${web_hdr}/stb)
ss_web_lib(PkgConfig::IMGUI LIBS imgui INCLUDES ${web_inc}/imgui)
ss_web_lib(Bullet::Bullet LIBS BulletDynamics BulletCollision LinearMath INCLUDES ${web_inc}/bullet)
foreach(c Recast Detour DetourCrowd DetourTileCache)
  ss_web_lib(RecastNavigation::${c} LIBS ${c} INCLUDES ${web_inc}/recastnavigation)
endforeach()
ss_web_lib(nlohmann_json::nlohmann_json INCLUDES ${web_hdr})
ss_web_lib(SQLite::SQLite3 LIBS sqlite3 INCLUDES ${web_inc})
ss_web_lib(fmt::fmt INCLUDES ${web_hdr} DEFINES FMT_HEADER_ONLY)
ss_web_lib(spdlog::spdlog INCLUDES ${web_hdr} DEFINES SPDLOG_FMT_EXTERNAL LINK fmt::fmt)
ss_web_lib(CLI11::CLI11 INCLUDES ${web_hdr})
ss_web_lib(glm::glm INCLUDES ${web_hdr})
ss_web_lib(Freetype::Freetype LIBS freetype INCLUDES ${web_inc}/freetype2)
ss_web_lib(tinyobjloader::tinyobjloader INCLUDES ${web_hdr})
set(TWEENY_INCLUDE_DIR ${web_hdr})

# Debian's stb and tinyobjloader are compiled libraries; here their single headers are compiled
# once, into one object.
add_library(ss_web_header_impl STATIC ${CMAKE_SOURCE_DIR}/cmake/web/HeaderImplementations.cpp)
target_include_directories(ss_web_header_impl PRIVATE ${web_hdr}/stb ${web_hdr})
set_property(TARGET PkgConfig::STB APPEND PROPERTY INTERFACE_LINK_LIBRARIES ss_web_header_impl)

# The engine's C++20 routines: this libc++ has only the experimental coroutine header (it warns
# that the experimental names go away in the next compiler; this one is fixed by the Debian release).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web/include/std)
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
