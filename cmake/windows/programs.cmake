# What makes a program of this build a Windows program (included by the top CMakeLists.txt
# when building for Windows):
#   - every program carries a manifest (UTF-8 as the C library's code page, so file names and
#     the command line with letters outside ASCII work) and a version resource;
#   - SDL does not take main() over: the programs' own main() is the entry point.
# The game itself is a windowed program (no console window opens with it) with the game's
# icon; see arcwing_windows_game.
add_compile_definitions(SDL_MAIN_HANDLED)

#   arcwing_windows_program(TARGET DESCRIPTION [ICON file.ico])
function(arcwing_windows_program target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "ICON" "")
  set(manifest "${PROJECT_SOURCE_DIR}/cmake/windows/utf8.manifest")
  set(name "${target}")
  set(icon_line "")
  if(arg_ICON)
    set(icon_line "1 ICON \"${arg_ICON}\"")
  endif()
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/windows/program.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
  set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS "${manifest}" ${arg_ICON})
endfunction()

#   arcwing_windows_game(TARGET): the game's own program, with the game's icon (the ship's
#   sprite on its badge, drawn by the asset generator at the sizes Windows shows).
function(arcwing_windows_game target)
  set(dir "${CMAKE_BINARY_DIR}/windows-icon")
  set(icon "${CMAKE_BINARY_DIR}/arcwing.ico")
  set(pngs "")
  foreach(size 16 24 32 48 64 256)
    list(APPEND pngs "${dir}/${size}x${size}/apps/arcwing.png")
  endforeach()
  add_custom_command(OUTPUT "${icon}"
    COMMAND assetgen --icons "${dir}"
    COMMAND sh "${PROJECT_SOURCE_DIR}/cmake/windows/make-icon.sh" "${icon}" ${pngs}
    DEPENDS assetgen "${PROJECT_SOURCE_DIR}/cmake/windows/make-icon.sh"
    COMMENT "Drawing Arcwing's Windows icon"
    VERBATIM)
  add_custom_target(${target}_icon DEPENDS "${icon}")
  add_dependencies(${target} ${target}_icon)
  arcwing_windows_program(${target} "Arcwing" ICON "${icon}")
endfunction()
