# The 2D match: rules and flow.
add_library(ludo_board STATIC
  ${CMAKE_CURRENT_LIST_DIR}/placeholder.cpp
)
target_link_libraries(ludo_board PUBLIC ludo_platform)
