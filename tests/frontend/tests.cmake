ludo_test_program(frontend_tests
  frontend/async_load_test.cpp
)
target_link_libraries(frontend_tests PRIVATE ludo_frontend)
