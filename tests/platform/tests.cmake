ludo_test_program(platform_tests
  platform/engine_test.cpp
  platform/letterbox_test.cpp
  platform/script_runner_test.cpp
  platform/settings_store_test.cpp
)
target_link_libraries(platform_tests PRIVATE ludo_platform SQLite::SQLite3)
target_compile_definitions(platform_tests PRIVATE
  LUDO_KILL_CHILD="$<TARGET_FILE:settings_kill_child>")
add_dependencies(platform_tests ludo settings_kill_child)

add_executable(settings_kill_child platform/settings_kill_child.cpp)
target_link_libraries(settings_kill_child PRIVATE ludo_platform)
