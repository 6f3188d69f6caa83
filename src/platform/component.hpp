#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/object.hpp"
#include "platform/record.hpp"
#include "platform/scheduler.hpp"
#include "platform/sequence.hpp"

namespace platform {

class input_state;
class random_source;
class settings_store;

// A behaviour attached to one object. The engine calls the hooks; see engine.hpp for the
// order of a frame.
class component {
 public:
  component() = default;
  component(const component&) = delete;
  component& operator=(const component&) = delete;
  virtual ~component();

  // Hooks. awake: creation (after the whole scene is built, in the order components were
  // added); start: once before the first frame, by execution order; update: once a frame
  // while enabled and the object is active in the hierarchy; fixed_update: every 0.02 s of
  // scaled time; on_application_pause: the application was paused (true) or resumed.
  virtual void awake() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixed_update() {}
  virtual void on_application_pause(bool /*paused*/) {}

  // True while the per-frame step counts frame time or moves something with it (a spin, a
  // countdown), so that every frame matters to it. A headless run passes over idle frames
  // only while no running component says so.
  virtual bool keeps_time() const { return false; }

  // Start-ups and per-frame steps run by ascending order, then by creation.
  virtual int execution_order() const { return 0; }

  // A record component names itself here and writes its fields for the automation dump.
  virtual const char* record_name() const { return nullptr; }
  virtual void write_record(record_writer& /*w*/) const {}

  bool enabled = true;

  object& game_object() const { return *m_object; }
  engine& eng() const;
  bool started() const { return m_started; }
  std::uint64_t creation_index() const { return m_creation_index; }
  // A passive component (a picture, a label, a button, a sound) has no steps of its own, so
  // the frame loop does not visit it.
  bool passive() const { return m_passive; }
  // The kind it was added as (component_kind), or 0 for a class without one.
  std::uint32_t kind_added() const { return m_kind; }

  // The first component of type T in the current scene or among the persistent objects,
  // in creation order.
  template <class T>
  T* find() const;

  // Timed sequences and delayed calls owned by this component; they end with it.
  sequence_id start_sequence(sequence s);
  void stop_sequence(sequence_id id);
  void stop_all_sequences();
  void invoke(std::string name, float delay_seconds, std::function<void()> fn);
  void cancel_invoke(std::string_view name);
  bool is_invoking(std::string_view name) const;

  // Shortcuts to the engine's services.
  float delta_time() const;
  const input_state& input() const;
  settings_store& settings() const;
  random_source& random() const;
  void log(std::string_view line) const;

 protected:
  explicit component(bool is_passive) : m_passive(is_passive) {}

 private:
  friend class object;
  friend class scene;
  friend class engine;
  object* m_object = nullptr;
  bool m_passive = false;
  std::uint32_t m_kind = 0;
  std::uint64_t m_creation_index = 0;
  bool m_awoken = false;
  bool m_started = false;
};

}  // namespace platform
