ludo_test_program(board3d_tests
  board3d/layout_test.cpp
)
target_link_libraries(board3d_tests PRIVATE ludo_scenes)
add_dependencies(board3d_tests ludo)
