/*
 * Passes the state flags of a `move` on one object to the animator on another, frame by frame.
 */
#include "board3d/Berserk_movement.hpp"

#include <cassert>

#include "board3d/move.hpp"
#include "board3d/record_refs.hpp"

namespace ludo {

void Berserk_movement::start() {
  assert(Berserk);
  script = Berserk->get<move>();
  animator = game_object().get<platform::animator>();
  // update() dereferences both pointers unchecked, so both components must exist by now.
  assert(script && animator);
}

void Berserk_movement::update() {
  animator->set_bool("walk", script->isWalking);
  animator->set_bool("attack", script->attack);
  animator->set_bool("killed", script->isKilled);
}

void Berserk_movement::write_record(platform::record_writer& w) const {
  record_refs::ref(w, "Berserk", Berserk);
  record_refs::ref(w, "script", script);
  record_refs::ref(w, "animator", animator);
}

}  // namespace ludo
