/*
 * Forwards a component's timing, input, settings, random and log calls to the engine reached
 * through its object, naming the component as owner of the sequences and delayed calls it starts.
 */
#include "platform/component.hpp"

#include "platform/engine.hpp"

namespace platform {

component::~component() {
  // The object must still be alive here, since eng() goes through it.
  engine& e = eng();
  e.sched().stop_owner(this);
  e.component_removed(*this);
}

// m_object is still null while a constructor runs, so nothing that relies on eng() may be called
// there.
engine& component::eng() const { return m_object->eng(); }

sequence_id component::start_sequence(sequence s) { return eng().sched().start(std::move(s), this); }
// Goes by id alone; no owner is passed, unlike in cancel_invoke.
void component::stop_sequence(sequence_id id) { eng().sched().stop(id); }
void component::stop_all_sequences() { eng().sched().stop_owner(this); }

void component::invoke(std::string name, float delay_seconds, std::function<void()> fn) {
  eng().sched().invoke(std::move(name), delay_seconds, std::move(fn), this);
}
void component::cancel_invoke(std::string_view name) { eng().sched().cancel_invoke(this, name); }
bool component::is_invoking(std::string_view name) const {
  return eng().sched().is_invoking(this, name);
}

float component::delta_time() const { return eng().delta_time(); }
const input_state& component::input() const { return eng().input(); }
settings_store& component::settings() const { return eng().settings(); }
random_source& component::random() const { return eng().random(); }
void component::log(std::string_view line) const { eng().log(line); }

}  // namespace platform
