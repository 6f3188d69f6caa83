ludo_test_program(platform_tests
  platform/command_line_test.cpp
  platform/engine_test.cpp
  platform/headless_backend_test.cpp
  platform/letterbox_test.cpp
  platform/script_runner_test.cpp
  platform/match_store_test.cpp
  platform/settings_store_test.cpp
)
target_link_libraries(platform_tests PRIVATE ludo_platform SQLite::SQLite3)
target_compile_definitions(platform_tests PRIVATE
  LUDO_KILL_CHILD="$<TARGET_FILE:settings_kill_child>")
add_dependencies(platform_tests ludo settings_kill_child)

add_executable(settings_kill_child platform/settings_kill_child.cpp)
target_link_libraries(settings_kill_child PRIVATE ludo_platform)

# The 3D services: camera, ray casts, animators, particles, navigation.
ludo_test_program(world3d_tests
  platform/world3d_test.cpp
)
target_link_libraries(world3d_tests PRIVATE ludo_platform)
ludo_test_program(navigation_tests
  platform/nav_mesh_test.cpp
  platform/navigation_test.cpp
)
target_link_libraries(navigation_tests PRIVATE ludo_platform)

# The window backend's parts that need no window: texts drawn ahead on worker threads, and
# pictures kept without their repeated columns and rows, in fewer channels or read in strips.
ludo_test_program(sdl_text_tests
  platform/picture_cut_test.cpp
  platform/png_strips_test.cpp
  platform/texel_channels_test.cpp
  platform/text_prefetch_test.cpp
)
target_link_libraries(sdl_text_tests PRIVATE ludo_sdl)
add_dependencies(sdl_text_tests ludo)

# The world renderer's shaders as the build embeds them, their includes replaced.
ludo_test_program(sdl_shader_tests
  platform/shader_source_test.cpp
)
target_link_libraries(sdl_shader_tests PRIVATE ludo_sdl)
