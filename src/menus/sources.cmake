# The 2D match's menus: pause menu, seat panels, avatars.
add_library(ludo_menus STATIC
  ${CMAKE_CURRENT_LIST_DIR}/placeholder.cpp
)
target_link_libraries(ludo_menus PUBLIC ludo_board ludo_ads)
