# End-to-end tests: the real game in a real window on a virtual X display, driven with
# xdotool and checked with ImageMagick. They are left out where those tools are missing.
find_package(X11)
find_program(LUDO_XVFB_RUN xvfb-run)
find_program(LUDO_XDOTOOL xdotool)
find_program(LUDO_IMPORT import)

if(X11_FOUND AND LUDO_XVFB_RUN AND LUDO_XDOTOOL AND LUDO_IMPORT AND EXISTS /usr/bin/convert)
  add_executable(e2e_close_window ${CMAKE_CURRENT_LIST_DIR}/close_window.cpp)
  target_link_libraries(e2e_close_window PRIVATE X11::X11)

  # ludo_e2e_test(NAME SCRIPT): runs a bash test that sources harness.sh. The ctest name
  # is e2e_NAME.
  function(ludo_e2e_test name script)
    add_test(NAME e2e_${name} COMMAND bash ${script})
    set_tests_properties(e2e_${name} PROPERTIES
      TIMEOUT 180
      ENVIRONMENT "LUDO_BINARY=$<TARGET_FILE:ludo>;E2E_CLOSE_WINDOW=$<TARGET_FILE:e2e_close_window>;LUDO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endfunction()

  ludo_e2e_test(window ${CMAKE_CURRENT_LIST_DIR}/window_test.sh)
  ludo_e2e_test(frontend ${CMAKE_CURRENT_LIST_DIR}/frontend_e2e.sh)
  ludo_e2e_test(ludo_match ${CMAKE_CURRENT_LIST_DIR}/ludo_match_e2e.sh)
  ludo_e2e_test(menus ${CMAKE_CURRENT_LIST_DIR}/menus_e2e.sh)
  ludo_e2e_test(main3d ${CMAKE_CURRENT_LIST_DIR}/main3d_e2e.sh)
  ludo_e2e_test(quiet_start ${CMAKE_CURRENT_LIST_DIR}/quiet_start_e2e.sh)
  ludo_e2e_test(options ${CMAKE_CURRENT_LIST_DIR}/options_e2e.sh)
  ludo_e2e_test(ui_layer ${CMAKE_CURRENT_LIST_DIR}/ui_layer_e2e.sh)
  ludo_e2e_test(ui_dirty ${CMAKE_CURRENT_LIST_DIR}/ui_dirty_e2e.sh)
else()
  message(STATUS "e2e tests skipped: they need libx11-dev, xvfb, xdotool and imagemagick")
endif()

# The 3D renderer's probe: draws one view built in code in the real window and writes a
# screenshot (or times it). Artists use it to look at their models; the e2e test below and
# scripts/measure-render3d use it too.
add_executable(render3d_probe ${CMAKE_CURRENT_LIST_DIR}/render3d_probe.cpp)
target_link_libraries(render3d_probe PRIVATE ludo_sdl ludo_art3d ludo_board3d)
# It reads what the X server shows in its window, to check what frames put on the screen.
if(X11_FOUND)
  target_link_libraries(render3d_probe PRIVATE X11::X11)
  target_compile_definitions(render3d_probe PRIVATE LUDO_PROBE_X11)
endif()
set_target_properties(render3d_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/e2e)
if(LUDO_XVFB_RUN AND EXISTS /usr/bin/convert)
  add_test(NAME e2e_render3d COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/render3d_e2e.sh)
  # Its pixel-for-pixel comparisons of repaired frames with frames drawn whole have come out
  # different only on a machine loaded with other tests; alone, it shows what the renderer does.
  set_tests_properties(e2e_render3d PROPERTIES
    TIMEOUT 300
    RUN_SERIAL TRUE
    ENVIRONMENT "RENDER3D_PROBE=$<TARGET_FILE:render3d_probe>;LUDO_BINARY=$<TARGET_FILE:ludo>")
endif()

# The yardstick of scripts/measure-render: a window that only clears and presents.
add_executable(bare_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
target_link_libraries(bare_window PRIVATE PkgConfig::SDL2)
set_target_properties(bare_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/e2e)
# The least program doing the 3D match's work on the card, for scripts/measure-render's
# memory floor.
add_executable(world_floor ${CMAKE_CURRENT_LIST_DIR}/world_floor.cpp)
target_link_libraries(world_floor PRIVATE ludo_sdl ludo_art3d)
set_target_properties(world_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/e2e)
# The least program drawing what the 3D match's walk and winner frames draw, for
# scripts/measure-render's drawing floors.
add_executable(frame_floor ${CMAKE_CURRENT_LIST_DIR}/frame_floor.cpp)
target_link_libraries(frame_floor PRIVATE ludo_sdl ludo_art3d ${CMAKE_DL_LIBS})
set_target_properties(frame_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/e2e)
if(LUDO_XVFB_RUN)
  add_test(NAME e2e_frame_floor COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/frame_floor_e2e.sh)
  set_tests_properties(e2e_frame_floor PROPERTIES
    TIMEOUT 120
    ENVIRONMENT "FRAME_FLOOR=$<TARGET_FILE:frame_floor>")
endif()

# The README explains every option and LUDO_ variable the game reads.
add_test(NAME readme_options COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/readme_options.sh)
set_tests_properties(readme_options PROPERTIES ENVIRONMENT "LUDO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
