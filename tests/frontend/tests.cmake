ludo_test_program(frontend_tests
  frontend/async_load_test.cpp
  frontend/launcher_test.cpp
  frontend/launcher_script_test.cpp
  frontend/setup_panels_test.cpp
)
target_link_libraries(frontend_tests PRIVATE ludo_frontend ludo_scenes)
add_dependencies(frontend_tests ludo)
