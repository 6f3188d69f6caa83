#include "platform/headless/script_runner.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/animator.hpp"
#include "platform/camera.hpp"
#include "platform/mesh.hpp"
#include "platform/navigation.hpp"
#include "platform/physics.hpp"
#include "platform/ui.hpp"
#include "support/test_engine.hpp"

namespace {

using json = nlohmann::json;
using platform::component;
using platform::scene;

std::vector<json> lines_of(const std::string& out) {
  std::vector<json> v;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) v.push_back(json::parse(line));
  return v;
}

// A record that draws a die on every press of its button and says so.
class roller : public component {
 public:
  const char* record_name() const override { return "roller"; }
  void write_record(platform::record_writer& w) const override {
    w.field("value", value);
    w.field("history", history);
    w.field("paused", paused);
  }
  void awake() override {
    game_object().get<platform::button>()->on_click([this] {
      value = random().range(1, 7);
      history.push_back(value);
      log("rolled " + std::to_string(value));
      eng().play_sound("roll");
    });
  }
  void update() override {
    if (input().back_pressed) eng().open_url("https://example.invalid/back");
  }
  void on_application_pause(bool p) override { paused = p; }
  int value = 0;
  std::vector<int> history;
  bool paused = false;
};

// A die at (200, 300) that rolls when tapped.
void add_dice(scene& s) {
  platform::object& d = s.create("dice");
  d.local_position = {200, 300, 0};
  d.size = {80, 80};
  d.add<platform::image>("dice_1");
  d.add<platform::button>();
  d.add<roller>();
}

struct runner_fixture : ::testing::Test {
  void SetUp() override {
    t.eng.register_scene("other", [](scene& s) { s.create("elsewhere"); });
    t.start_scene("s", [](scene& s) { add_dice(s); });
  }
  int run(const std::string& script) {
    platform::script_runner r(t.eng, out, 60);
    std::istringstream in(script);
    return r.run(in, false);
  }
  ludo_test::test_engine t;
  std::ostringstream out;
};

TEST_F(runner_fixture, a_script_using_each_command) {
  const int status =
      run("# comment line\n"
          "set my_color 3\n"
          "get my_color\n"
          "get never_written   # reads its default\n"
          "random 5 2\n"
          "tap dice\n"
          "tap_at 200 980\n"
          "app_pause true\n"
          "back\n"
          "frames 3\n"
          "wait 0.5\n"
          "dump\n"
          "dump_object \"dice\"\n"
          "load other\n"
          "frames 3\n");
  ASSERT_EQ(status, 0) << out.str();
  const auto lines = lines_of(out.str());
  std::vector<json> settings, logs, dumps, objects, sounds, urls, scenes;
  for (const auto& l : lines) {
    if (l.contains("setting")) settings.push_back(l);
    if (l.contains("log")) logs.push_back(l);
    if (l.contains("dump")) dumps.push_back(l["dump"]);
    if (l.contains("object")) objects.push_back(l["object"]);
    if (l.contains("sound")) sounds.push_back(l);
    if (l.contains("url")) urls.push_back(l);
    if (l.contains("scene")) scenes.push_back(l);
  }
  ASSERT_EQ(settings.size(), 2u);
  EXPECT_EQ(settings[0], json({{"setting", "my_color"}, {"value", 3}}));
  EXPECT_EQ(settings[1]["value"], 0);
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0]["log"], "rolled 5");
  EXPECT_EQ(logs[1]["log"], "rolled 2");  // tap_at: window y 980 is canvas y 300
  EXPECT_EQ(sounds.size(), 2u);
  EXPECT_EQ(urls.size(), 1u);
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["scene"], "s");
  EXPECT_EQ(dumps[0]["state"]["roller"]["history"], json::array({5, 2}));
  EXPECT_EQ(dumps[0]["state"]["roller"]["paused"], true);
  EXPECT_EQ(dumps[0]["time_scale"], 1.0);
  // 2 + 2 for the taps, 1 for back, 3, and 30 for half a second at 60 frames a second.
  EXPECT_EQ(dumps[0]["frame"], 38);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]["sprite"], "dice_1");
  EXPECT_EQ(objects[0]["enabled"], true);
  EXPECT_EQ(objects[0]["text"], nullptr);
  EXPECT_EQ(objects[0]["position"], json::array({200.0, 300.0, 0.0}));
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]["scene"], "other");
}

TEST_F(runner_fixture, errors_name_their_line_and_stop_with_status_2) {
  struct bad_case {
    const char* script;
    int line;
  } cases[] = {
      {"frames 1\nfly away\n", 2},
      {"tap nobody\n", 1},
      {"set key notanumber\n", 1},
      {"\n\nframes -4\n", 3},
      {"dump_object \"dice\n", 1},
      {"set k 99999999999\n", 1},
      {"wait\n", 1},
  };
  for (const auto& c : cases) {
    out.str("");
    EXPECT_EQ(run(c.script), 2) << c.script;
    const auto lines = lines_of(out.str());
    ASSERT_FALSE(lines.empty()) << c.script;
    EXPECT_EQ(lines.back()["line"], c.line) << c.script;
    EXPECT_TRUE(lines.back().contains("error"));
  }
}

TEST_F(runner_fixture, an_out_of_range_random_value_is_an_error_at_the_draw) {
  EXPECT_EQ(run("random 3\nrandom 7\nframes 2\ntap dice\ntap dice\nframes 1\n"), 2);
  const auto lines = lines_of(out.str());
  EXPECT_EQ(lines.back()["line"], 2);  // the line that queued the 7
  EXPECT_NE(lines.back()["error"].get<std::string>().find("7"), std::string::npos);
}

// Text from outside the game that is not valid UTF-8 must never stop it: each line of output
// stays valid JSON, with U+FFFD where the bad bytes were, and a bad line is a script error.
TEST_F(runner_fixture, bytes_that_are_not_utf8_come_out_replaced) {
  const std::string replaced = "\xef\xbf\xbd";  // U+FFFD
  struct byte_case {
    const char* what;
    std::string script;
    int status;
    const char* key;       // the output line to look at
    std::string contains;  // what that line's value shows
  } cases[] = {
      {"tap", "tap \xff\n", 2, "error", "no object named '" + replaced},
      {"command word", "frames 1\n\xfe\xff go\n", 2, "error", "'" + replaced + replaced + "'"},
      {"number", "frames 1\xff\n", 2, "error", "'1" + replaced + "'"},
      {"dump_object", "dump_object \"\xc3\"\n", 2, "error", replaced},
      {"get", "get \xff\n", 0, "setting", replaced},
      {"set, then get", "set \xfe 3\nget \xfe\n", 0, "setting", replaced},
      {"a scene name in a log line", "load \"\xfe\"\n", 0, "log", "Scene '" + replaced},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    out.str("");
    EXPECT_EQ(run(c.script), c.status);
    const auto lines = lines_of(out.str());
    ASSERT_FALSE(lines.empty());
    const json& last = lines.back();
    ASSERT_TRUE(last.contains(c.key)) << last;
    const json& value = last[c.key];
    EXPECT_NE((value.is_string() ? value.get<std::string>() : value.dump()).find(c.contains),
              std::string::npos)
        << last;
    if (c.status == 2) {
      EXPECT_EQ(last["line"], std::count(c.script.begin(), c.script.end(), '\n'));
    }
  }
  EXPECT_EQ(t.settings.get_int("\xfe", 0), 3) << "the key is kept as it was given";

  // Random bytes, newlines included, the way a damaged or wrong file would arrive.
  std::mt19937 bytes(7);
  for (int round = 0; round < 50; ++round) {
    std::string script;
    for (int i = 0; i < 200; ++i) script += static_cast<char>(bytes() % 256);
    out.str("");
    const int status = run(script);
    EXPECT_TRUE(status == 0 || status == 2) << status;
    lines_of(out.str());  // throws, failing the test, on a line that is not valid JSON
  }
}

// A tap on a control that another control partly covers, as pawns sharing a square cover
// one another, lands on the part of it that shows; one covered whole is tapped at its
// centre, where a finger on it meets the control on top.
TEST_F(runner_fixture, a_tap_on_a_covered_control_lands_where_it_shows) {
  const struct {
    const char* name;
    glm::vec2 cover_at;
    const char* taken_by;
  } cases[] = {
      {"covered on its right, centre included", {230, 300}, "rolled 4"},
      {"covered whole", {200, 300}, "cover pressed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.start_scene(c.name, [&c](scene& s) {
      add_dice(s);
      // Made after the dice, so drawn over it and hit first.
      platform::object& cover = s.create("cover");
      cover.local_position = {c.cover_at, 0};
      cover.size = {90, 90};
      cover.add<platform::image>("pawn_red");
      cover.add<platform::button>().on_click([&s] { s.eng().log("cover pressed"); });
    });
    out.str("");
    ASSERT_EQ(run("random 4\ntap dice\n"), 0) << out.str();
    std::vector<json> logs;
    for (const json& l : lines_of(out.str()))
      if (l.contains("log")) logs.push_back(l["log"]);
    EXPECT_EQ(logs, std::vector<json>{c.taken_by}) << out.str();
  }
}

// Says which world object a press went to, through the real ray cast from the main camera.
class world_clicker : public component {
 public:
  void update() override {
    if (!input().pointer_pressed) return;
    const auto hit = platform::raycast_from_main_camera(eng(), input().pointer_position);
    log("pressed " + (hit ? hit->hit->name() : std::string("nothing")));
  }
};

// A board seen by the match camera: a pawn with a collider high above its feet, a pawn whose
// collider sits on a child, and two models the camera cannot see.
struct world_runner_fixture : runner_fixture {
  void SetUp() override {
    t.start_scene("board", [](scene& s) {
      platform::object& cam = s.create("match_camera");
      cam.local_position = {0, 40, -30};
      cam.local_rotation = {53.13f, 0, 0};
      cam.add<platform::camera>().viewport = {0, 0, 1, 1180.0f / 1280.0f};
      s.create("input").add<world_clicker>();

      platform::object& pawn = s.create("pawn");
      pawn.local_position = {6, 0, 3};
      pawn.add<platform::mesh_display>();
      // The collider floats above the pawn's origin, so a tap at the origin would miss it.
      pawn.add<platform::box_collider>(glm::vec3(0, 3, 0), glm::vec3(1, 2, 1));
      auto controller = std::make_shared<platform::animator_controller>();
      controller->states = {{"idle", nullptr, 1.0f}, {"walk", nullptr, 1.0f}};
      controller->parameters = {"walking", "jumping"};
      controller->transitions = {{"idle", "walk", {{"walking", true}}, 0.1f}};
      controller->entry = "idle";
      pawn.add<platform::animator>(controller);

      platform::object& walker = s.create("walker");
      walker.local_position = {-6, 0, -3};
      auto& agent = walker.add<platform::nav_agent>();
      agent.stopping_distance = 0.25f;
      agent.set_enabled(false);
      platform::object& body = s.create("body", &walker);
      body.add<platform::box_collider>();
      body.add<platform::mesh_display>();

      s.create("behind_camera").local_position = {0, 40, -40};
      s.find_object("behind_camera")->add<platform::mesh_display>();
      s.create("above_view").local_position = {0, 40, 0};
      s.find_object("above_view")->add<platform::mesh_display>();
    });
  }
  std::vector<json> lines_with(const char* key) {
    std::vector<json> v;
    for (const json& l : lines_of(out.str()))
      if (l.contains(key)) v.push_back(l[key]);
    return v;
  }
};

TEST_F(world_runner_fixture, a_tap_on_a_world_object_goes_through_the_camera) {
  ASSERT_EQ(run("tap pawn\ntap walker\n"), 0) << out.str();
  const auto logs = lines_with("log");
  ASSERT_EQ(logs.size(), 2u) << out.str();
  EXPECT_EQ(logs[0], "pressed pawn");
  // Without a collider of its own the walker is tapped at its origin, where its body is.
  EXPECT_EQ(logs[1], "pressed body");
  EXPECT_EQ(t.eng.frame_count(), 4);

  for (const char* name : {"behind_camera", "above_view"}) {
    out.str("");
    EXPECT_EQ(run(std::string("frames 1\ntap ") + name + "\n"), 2);
    const auto errors = lines_with("error");
    ASSERT_EQ(errors.size(), 1u) << name;
    EXPECT_EQ(errors[0], std::string("object ") + name + " is not on screen");
  }
}

TEST_F(world_runner_fixture, dump_object_adds_the_world_components) {
  auto* pawn = t.eng.find_object("pawn");
  ASSERT_EQ(run("dump_object pawn\n"), 0);
  pawn->get<platform::animator>()->set_bool("walking", true);
  pawn->get<platform::box_collider>()->enabled = false;
  pawn->get<platform::mesh_display>()->enabled = false;
  ASSERT_EQ(run("frames 1\ndump_object pawn\ndump_object walker\n"), 0);
  auto objects = lines_with("object");
  ASSERT_EQ(objects.size(), 3u);
  // The tap point is where the pawn's collider shows: a tap there hits the pawn.
  const json screen = objects[0]["screen"];
  ASSERT_TRUE(screen.is_array()) << objects[0];
  objects[0].erase("screen");
  pawn->get<platform::box_collider>()->enabled = true;
  out.str("");
  ASSERT_EQ(run("tap_at " + std::to_string(screen[0].get<double>()) + " " +
                std::to_string(platform::canvas_height - screen[1].get<double>()) +
                "\ndump_object behind_camera\n"),
            0);
  EXPECT_EQ(lines_with("log"), std::vector<json>{"pressed pawn"});
  EXPECT_EQ(lines_with("object").at(0)["screen"], nullptr);
  EXPECT_EQ(objects[0], json::parse(R"({"name":"pawn","active_self":true,"active":true,
      "position":[6.0,0.0,3.0],"scale":[1.0,1.0,1.0],"rotation":[0.0,0.0,0.0],
      "sprite":null,"text":null,"enabled":null,
      "animator":{"enabled":true,"state":"idle","walking":false,"jumping":false},
      "collider":{"enabled":true},"mesh":{"enabled":true}})"));
  EXPECT_EQ(objects[1]["animator"],
            json::parse(R"({"enabled":true,"state":"walk","walking":true,"jumping":false})"));
  EXPECT_EQ(objects[1]["collider"]["enabled"], false);
  EXPECT_EQ(objects[1]["mesh"]["enabled"], false);
  EXPECT_FALSE(objects[1].contains("agent"));

  const json& walker = objects[2];
  ASSERT_TRUE(walker.contains("agent"));
  EXPECT_EQ(walker["agent"]["enabled"], false);
  EXPECT_EQ(walker["agent"]["destination"], json::array({0.0, 0.0, 0.0}));
  EXPECT_EQ(walker["agent"]["remaining_distance"], 0.0);
  EXPECT_NEAR(walker["agent"]["stopping_distance"].get<double>(), 0.25, 1e-6);
  // The walker's parts are on its child, not on itself.
  EXPECT_FALSE(walker.contains("collider"));
  EXPECT_FALSE(walker.contains("mesh"));
  EXPECT_EQ(walker["position"], json::array({-6.0, 0.0, -3.0}));
}

// Runs the real binary with the script on its standard input, one command at a time, and
// reads each answer before sending the next, as a driving program would.
TEST(script_runner_stdin, answers_each_command_as_it_arrives) {
  int to_child[2], from_child[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(from_child), 0);
  char dir[] = "/tmp/ludo-stdin-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(to_child[0], 0);
    dup2(from_child[1], 1);
    close(to_child[1]);
    close(from_child[0]);
    execl(LUDO_BINARY, LUDO_BINARY, "--headless", "--script", "-", "--data-dir", dir,
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  FILE* w = fdopen(to_child[1], "w");
  FILE* r = fdopen(from_child[0], "r");
  const auto ask = [&](const std::string& cmd, const std::string& key) {
    std::fputs((cmd + "\n").c_str(), w);
    std::fflush(w);
    char buf[4096];
    while (std::fgets(buf, sizeof buf, r)) {
      json j = json::parse(buf);
      if (j.contains(key)) return j;
    }
    return json();
  };
  // Each answer arrives while the game still waits for more input (a hang fails the test).
  EXPECT_EQ(ask("get answer", "setting")["value"], 0);
  EXPECT_EQ(ask("set answer 42\nget answer", "setting")["value"], 42);
  const json d = ask("frames 2\ndump", "dump");
  EXPECT_EQ(d["dump"]["frame"], 3);
  std::fclose(w);
  std::fclose(r);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
