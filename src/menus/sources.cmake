# The 2D match's menus: pause menu, seat panels, avatars.
add_library(ludo_menus STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Remove_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/avatar_img.cpp
  ${CMAKE_CURRENT_LIST_DIR}/change_player_to_bot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/change_player_to_bot_UI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/change_to_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/change_to_player_UI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pause_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quit_to_home.cpp
  ${CMAKE_CURRENT_LIST_DIR}/remove_player_ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/seat_count.cpp
  ${CMAKE_CURRENT_LIST_DIR}/seat_level_caption.cpp
)
target_link_libraries(ludo_menus PUBLIC ludo_board ludo_ads)
