# The scenes, built in code, and the registry of them; with them the automation players
# (src/automation) and the saved match with its keepers and the Continue offer (src/save),
# which reach into the scenes and the scenes into them.
add_library(ludo_scenes STATIC
  ${CMAKE_SOURCE_DIR}/src/automation/autoplay.cpp
  ${CMAKE_SOURCE_DIR}/src/automation/autoplay3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bot_level_ui.cpp
  ${CMAKE_SOURCE_DIR}/src/automation/bot_match.cpp
  ${CMAKE_SOURCE_DIR}/src/save/continue_offer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ludo_dice_roll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ludo_menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ludo_scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_menu_scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/match_prompts.cpp
  ${CMAKE_SOURCE_DIR}/src/save/saved_field.cpp
  ${CMAKE_SOURCE_DIR}/src/save/saved_match_format.cpp
  ${CMAKE_SOURCE_DIR}/src/save/saved_match_keeper.cpp
  ${CMAKE_SOURCE_DIR}/src/save/saved_match_keeper3d.cpp
  ${CMAKE_SOURCE_DIR}/src/save/saved_match_rules.cpp
  ${CMAKE_SOURCE_DIR}/src/save/saved_match_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scenes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/start_scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_kit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options_ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options_3d.cpp
)
target_link_libraries(ludo_scenes PUBLIC ludo_frontend ludo_board ludo_menus ludo_ads ludo_board3d ludo_art3d)
