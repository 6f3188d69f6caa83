ludo_test_program(menus_tests
  menus/pause_menu_test.cpp
  menus/seat_panels_test.cpp
  menus/reward_dice_test.cpp
  menus/switch_rows_test.cpp
)
target_link_libraries(menus_tests PRIVATE ludo_scenes)
