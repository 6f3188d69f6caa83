/*
 * Reorders the canvas once, at start; without an object set it does nothing.
 */
#include "board3d/test.hpp"

#include "board3d/record_refs.hpp"

namespace ludo {

void test::start() {
  if (players_obj) players_obj->bring_to_front();
}

void test::write_record(platform::record_writer& w) const {
  record_refs::ref(w, "players_obj", players_obj);
}

}  // namespace ludo
