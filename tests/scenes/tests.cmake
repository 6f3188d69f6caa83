ludo_test_program(scenes_tests
  automation/bot_match_test.cpp
  scenes/ludo_scene_test.cpp
  scenes/ludo_scenario_test.cpp
  scenes/main3d_scenario_test.cpp
  scenes/options_test.cpp
)
target_link_libraries(scenes_tests PRIVATE ludo_scenes nlohmann_json::nlohmann_json)
# The scenario tests run the game binary.
add_dependencies(scenes_tests ludo)
ludo_test_program(saved_match_tests
  save/saved_match_test.cpp
  save/saved_match_format_test.cpp
  board3d/main_fixture.cpp
)
target_link_libraries(saved_match_tests PRIVATE ludo_scenes SQLite::SQLite3)
# Kills the game binary and starts it again.
ludo_test_program(saved_match_scenario_tests
  save/saved_match_scenario_test.cpp
)
# The store's own code puts a saved match in place before the game starts.
target_link_libraries(saved_match_scenario_tests PRIVATE ludo_platform nlohmann_json::nlohmann_json)
add_dependencies(saved_match_scenario_tests ludo)
ludo_test_program(art3d_tests
  art3d/art3d_test.cpp
)
target_link_libraries(art3d_tests PRIVATE ludo_art3d)
# A short run of the kill-and-continue measurement; scripts/match-durability --runs 500 gives
# the figure. The sanitizer pass leaves it out by its name, as it kills its games on purpose.
find_program(LUDO_PYTHON3 python3)
if(LUDO_PYTHON3)
  add_test(NAME match_durability
    COMMAND ${LUDO_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/match-durability
            --ludo $<TARGET_FILE:ludo> --runs 25 --jobs 4)
  set_tests_properties(match_durability PROPERTIES TIMEOUT 300)
endif()
