ludo_test_program(board3d_tests
  board3d/main_fixture.cpp
  board3d/autoplay_test.cpp
  board3d/close_up_test.cpp
  board3d/dice_test.cpp
  board3d/formation_test.cpp
  board3d/geometry_test.cpp
  board3d/menu_test.cpp
  board3d/move_test.cpp
  board3d/scene_test.cpp
  board3d/seats_test.cpp
  board3d/selection_test.cpp
  board3d/winner_test.cpp
)
target_link_libraries(board3d_tests PRIVATE ludo_scenes)
add_dependencies(board3d_tests ludo)
