# The ad SDK stand-ins and the game's ad services.
add_library(ludo_ads STATIC
  ${CMAKE_CURRENT_LIST_DIR}/placeholder.cpp
)
target_link_libraries(ludo_ads PUBLIC ludo_platform)
