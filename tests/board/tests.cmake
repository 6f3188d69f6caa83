ludo_test_program(board_tests
  board/board_fixture.cpp
  board/bot_choice_test.cpp
  board/bot_levels_test.cpp
  board/finish_test.cpp
  board/move_test.cpp
  board/presentation_test.cpp
  board/route_and_stacking_test.cpp
  board/turn_test.cpp
)
target_link_libraries(board_tests PRIVATE ludo_board ludo_menus)
