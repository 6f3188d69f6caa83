# Front end: scene names, scene loading, the launcher and the setup panels.
add_library(ludo_frontend STATIC
  ${CMAKE_CURRENT_LIST_DIR}/bot_level.cpp
  ${CMAKE_CURRENT_LIST_DIR}/async_load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loading_game.cpp
  ${CMAKE_CURRENT_LIST_DIR}/match_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pass_n_play.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pass_n_play_preview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Play_with_bots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quiz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quiz_panel_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/colour_marks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dice_stats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/move_speed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outcome_caption.cpp
  ${CMAKE_CURRENT_LIST_DIR}/restart_question.cpp
)
target_link_libraries(ludo_frontend PUBLIC ludo_platform)

# The two web pages the launcher opens, fixed with the build (see web_config.hpp).
set(LUDO_PRIVACY_PAGE_URL "https://ludo-offline.example/privacy" CACHE STRING
  "The privacy page the launcher opens")
set(LUDO_QUIZ_SITE_URL "https://quiz.ludo-offline.example/" CACHE STRING
  "The quiz site the launcher opens")
target_compile_definitions(ludo_frontend PUBLIC
  LUDO_PRIVACY_PAGE_URL="${LUDO_PRIVACY_PAGE_URL}"
  LUDO_QUIZ_SITE_URL="${LUDO_QUIZ_SITE_URL}")
