# The scenes, built in code, and the registry of them.
add_library(ludo_scenes STATIC
  ${CMAKE_CURRENT_LIST_DIR}/autoplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/autoplay3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bot_level_ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bot_match.cpp
  ${CMAKE_CURRENT_LIST_DIR}/continue_offer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ludo_dice_roll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ludo_menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ludo_scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_menu_scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/match_prompts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/saved_match.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scenes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/start_scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_kit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options_ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options_3d.cpp
)
target_link_libraries(ludo_scenes PUBLIC ludo_frontend ludo_board ludo_menus ludo_ads ludo_board3d ludo_art3d)
