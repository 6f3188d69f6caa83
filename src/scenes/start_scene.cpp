#include "scenes/start_scene.hpp"

#include <string>

#include "ads/ad_services.hpp"
#include "frontend/bot_level.hpp"
#include "frontend/loading_game.hpp"
#include "frontend/options_panel.hpp"
#include "frontend/pass_n_play_preview.hpp"
#include "frontend/quiz.hpp"
#include "frontend/quiz_panel_layout.hpp"
#include "save/continue_offer.hpp"
#include "scenes/bot_level_ui.hpp"
#include "scenes/options_ui.hpp"
#include "scenes/ui_kit.hpp"

namespace ludo {

namespace {

constexpr glm::vec4 ink{0x26 / 255.0f, 0x32 / 255.0f, 0x38 / 255.0f, 1.0f};
constexpr glm::vec4 white{1.0f};

platform::object& obj(platform::button& b) { return b.game_object(); }

// A line of dark text on a panel's cream body.
void body_text(platform::scene& s, const std::string& name, platform::object* parent,
               const std::string& text, glm::vec2 pos, float size = 30.0f) {
  ui::label(s, name, parent, text, pos, {560, size * 1.4f}, size, ink);
}

// White title letters on a panel's coloured band.
void title_text(platform::scene& s, const std::string& name, platform::object* parent,
                const std::string& text, glm::vec2 pos) {
  auto& t = ui::label(s, name, parent, text, pos, {480, 64}, 44, white);
  t.get<platform::text_label>()->outline = 2.0f;
}

// A round icon button with a small caption under it; the caption belongs to the button, so
// it disappears with it.
platform::button& icon_button(platform::scene& s, const std::string& name,
                              const std::string& sprite, const std::string& caption,
                              glm::vec2 pos) {
  auto& b = ui::button(s, name, nullptr, sprite, pos, {96, 96});
  auto& t = ui::label(s, name + "_caption", &obj(b), caption, {0, -70}, {150, 36}, 26, white);
  t.get<platform::text_label>()->outline = 2.0f;
  return b;
}

// A panel root: hidden, with a cover that keeps taps from what lies under it, and a card.
platform::object& panel_root(platform::scene& s, const std::string& name,
                             const std::string& card_sprite, glm::vec2 card_size,
                             platform::object*& card) {
  auto& root = ui::group(s, name, nullptr);
  ui::cover(s, name + "_cover", &root, 0.75f);
  card = &ui::picture(s, name + "_card", &root, card_sprite, ui::screen_centre, card_size, true);
  root.set_active(false);
  return root;
}

// What the launcher's building steps share: its component, the Continue offer, and the
// controls that a later step wires.
struct launcher_parts {
  platform::object* launcher = nullptr;
  loading_game* lg = nullptr;
  continue_offer* offer = nullptr;
  platform::button* quiz_button = nullptr;
};

void build_backdrop(platform::scene& s) {
  ui::picture(s, "background", nullptr, "bg_launcher", ui::screen_centre, ui::screen_size);
  // The top 100 units belong to the banner ad, so the title stays below them.
  ui::picture(s, "logo", nullptr, "logo", {360, 1020}, {580, 300});
}

// The ways into a match: the 2D game, the 3D match against the computer with its strength,
// 3D pass and play, and Continue while a match is kept.
void build_match_buttons(platform::scene& s, const launcher_parts& l) {
  loading_game* lg = l.lg;
  continue_offer* offer = l.offer;
  // The way to the 2D game comes first: it is what most players are here for.
  auto& offline = ui::button(s, "ludo_offline_button", nullptr, "btn_green", {360, 760}, {460, 138},
                             "Ludo Offline", 46);
  offline.on_click([lg] { lg->ludo_offline_btn_clicked(); });

  auto& heading =
      ui::label(s, "ludo_3d_heading", nullptr, "3D Ludo", {360, 630}, {400, 56}, 38, white);
  heading.get<platform::text_label>()->outline = 2.0f;
  auto& one = ui::button(s, "one_player_button", nullptr, "btn_orange", {360, 530}, {440, 132},
                         "vs Computer", 42);
  // A press the launcher's start-up guard ignores must not ask about the saved match either.
  const auto may_start = [lg] { return lg->can_start_3d_match(); };
  one.on_click([lg, offer, may_start] { offer->ask_first([lg] { lg->One_player(); }, may_start); });
  // How strong the computer plays, right under the button that starts the match against it.
  bot_level_choice& level =
      build_bot_level_choice(s, "launcher_", nullptr, {360, 432}, {140, 64}, 12, 26);
  auto& pnp = ui::button(s, "pass_n_play_button", nullptr, "btn_blue", {360, 326}, {440, 124},
                         "Pass & Play", 42);
  pnp.on_click([lg] { lg->pass_n_play_btn_clicked(); });
  // The saved match comes first while there is one; the title and the buttons move up for it.
  build_continue_button(s, *offer);
  offer->make_room = {{s.find_object("logo"), {360, 1062}, {460, 238}},
                      {&obj(offline), {360, 700}, {460, 138}},
                      {&heading, {360, 590}, {400, 56}},
                      {&obj(one), {360, 490}, {440, 132}},
                      {&obj(pnp), {360, 300}, {440, 116}}};
  for (int i = 0; i < 3; ++i)
    offer->make_room.push_back({&level.level_btn_img[static_cast<std::size_t>(i)]->game_object(),
                                {360.0f + 152.0f * static_cast<float>(i - 1), 396},
                                {140, 60}});
}

// The row of small buttons at the foot: options, privacy, the consent question, quiz, quit.
void build_small_buttons(platform::scene& s, launcher_parts& l) {
  loading_game* lg = l.lg;
  // The player's options first in the row; their panel is made further down.
  icon_button(s, "options_button", "btn_options", "Options", {100, 170}).on_click([&s] {
    if (auto* options = s.find<options_panel>()) options->open();
  });
  icon_button(s, "privacy_button", "btn_privacy", "Privacy", {230, 170}).on_click([lg] {
    lg->privacy_btn_clicked();
  });
  auto& consent_setting =
      icon_button(s, "consent_setting_button", "btn_settings", "Ads", {360, 170});
  consent_setting.on_click([lg] { lg->consent_setting_btn_clicked(); });
  lg->consent_setting_btn_obj = &obj(consent_setting);
  // The Quiz and Quit buttons open the same panel, the quit confirmation that offers the
  // quiz; the Quiz button has it lead with the quiz, once the panel is made.
  l.quiz_button = &icon_button(s, "quiz_button", "btn_quiz", "Quiz", {490, 170});
  icon_button(s, "quit_button", "btn_quit", "Quit", {620, 170}).on_click([lg] {
    lg->quiz_btn_clicked();
  });
}

// The 3D match for several humans on one device: choose how many, see who plays which
// character, then start.
void build_pass_n_play_panel(platform::scene& s, const launcher_parts& l) {
  loading_game* lg = l.lg;
  continue_offer* offer = l.offer;
  platform::object* card = nullptr;
  lg->pas_n_play_panel = &panel_root(s, "pass_n_play_panel", "panel", {600, 800}, card);
  title_text(s, "pass_n_play_title", card, "3D Pass & Play", {0, 344});
  auto& close_pnp =
      ui::button(s, "pass_n_play_close_button", card, "btn_close", {244, 344}, {80, 80});
  close_pnp.on_click([lg] { lg->close_pass_n_play(); });
  body_text(s, "pass_n_play_question", card, "How many players?", {0, 220}, 36);
  const char* counts[] = {"2", "3", "4"};
  for (int i = 0; i < 3; ++i) {
    const std::string name = std::string("players") + counts[i] + "_button";
    auto& b = ui::button(s, name, card, "btn_choice", {-170.0f + 170.0f * i, 70}, {120, 120},
                         counts[i], 60);
    auto& marker = ui::picture(s, std::string("players") + counts[i] + "_marker", &obj(b),
                               "select_ring", {0, 0}, {144, 144});
    lg->btn_img_obj.push_back(obj(b).get<platform::image>());
    lg->selected_img_obj.push_back(&marker);
    const int p = i + 2;
    b.on_click([lg, p] { lg->num_of_player_btn_clicked(p); });
  }
  lg->highlight_sprite = "btn_choice_selected";
  lg->nornal_sprite = "btn_choice";
  body_text(s, "pass_n_play_hint", card, "Take turns on this device.", {0, -20}, 28);
  // Who plays which character: each seat's portrait and name, for the players chosen.
  auto& preview = card->add<pass_n_play_preview>();
  preview.launcher = lg;
  const char* heroes[] = {"hero_arthur", "hero_chaos", "hero_ekard", "hero_berserk"};
  const char* hero_names[] = {"Knight", "Warrior", "Mage", "Barbarian"};
  for (int seat = 0; seat < 4; ++seat) {
    auto& spot = ui::group(s, "pass_n_play_seat" + std::to_string(seat), card,
                           {-210.0f + 140.0f * seat, -110});
    ui::picture(s, "pass_n_play_seat" + std::to_string(seat) + "_portrait", &spot, heroes[seat],
                {0, 0}, {96, 96});
    auto& name = ui::label(s, "pass_n_play_seat" + std::to_string(seat) + "_name", &spot,
                           hero_names[seat], {0, -66}, {136, 30}, 22, ink);
    name.get<platform::text_label>()->bold = true;
    preview.seat_obj[seat] = &spot;
  }
  auto& start =
      ui::button(s, "start_game_button", card, "btn_green", {0, -270}, {400, 110}, "Start", 46);
  const auto may_start = [lg] { return lg->can_start_3d_match(); };
  start.on_click(
      [lg, offer, may_start] { offer->ask_first([lg] { lg->start_game(); }, may_start); });
}

// The quit confirmation, which also offers the quiz; what opened it decides which of the two
// questions leads (see quiz_panel_layout).
void build_quit_panel(platform::scene& s, const launcher_parts& l) {
  loading_game* lg = l.lg;
  platform::object* card = nullptr;
  lg->quiz_panel = &panel_root(s, "quiz_panel", "panel_quiz", {600, 720}, card);
  title_text(s, "quiz_title", card, "Leaving the game?", {0, 304});
  auto& quit_section = ui::group(s, "quit_section", card);
  body_text(s, "quit_question", &quit_section, "Quit now, or stay and play?", {0, 55}, 30);
  auto& quit_yes = ui::button(s, "quit_yes_button", &quit_section, "btn_red", {-135, -45},
                              {250, 84}, "Quit", 38);
  quit_yes.on_click([lg] { lg->yes_quit_btn_clicked(); });
  auto& stay = ui::button(s, "quiz_close_button", &quit_section, "btn_green", {135, -45}, {250, 84},
                          "Stay", 38);
  stay.on_click([lg] { lg->quiz_close_btn_clicked(); });
  auto& quiz_section = ui::group(s, "quiz_section", card);
  body_text(s, "quiz_offer", &quiz_section, "Before you go, fancy a quiz?", {0, 130}, 28);
  auto& take = ui::button(s, "take_quiz_button", &quiz_section, "quiz_1", {0, 10}, {320, 200});
  quiz* qz = &obj(take).add<quiz>();
  qz->quizSprite = {"quiz_1", "quiz_2", "quiz_3"};
  qz->quizBtnImg = obj(take).get<platform::image>();
  take.on_click([qz] { qz->take_quiz_btn_clicked(); });
  body_text(s, "quiz_hint", &quiz_section, "Tap the picture to take the quiz.", {0, -118}, 26);
  // On the launcher object, which stays active: the layout must notice the panel closing.
  auto& layout = l.launcher->add<quiz_panel_layout>();
  layout.launcher = lg;
  layout.heading = card->find_child("quiz_title")->get<platform::text_label>();
  layout.quit_section = &quit_section;
  layout.quiz_section = &quiz_section;
  layout.quit_question = quit_section.find_child("quit_question")->get<platform::text_label>();
  layout.quiz_offer = quiz_section.find_child("quiz_offer");
  l.quiz_button->on_click([lg, &layout] {
    layout.opened_for_quiz();
    lg->quiz_btn_clicked();
  });
}

// Advertising consent, asked on the first run and whenever the player asks for it.
void build_consent_panel(platform::scene& s, const launcher_parts& l) {
  loading_game* lg = l.lg;
  platform::object* card = nullptr;
  lg->consent_panel = &panel_root(s, "consent_panel", "panel_consent", {620, 720}, card);
  title_text(s, "consent_title", card, "Your privacy", {0, 304});
  // A paragraph reads better in the regular weight; bold is kept for titles and buttons.
  const char* lines[] = {"We show ads to keep this game free.", "May our ad partners use data from",
                         "this device to pick ads for you?",    "",
                         "To change your answer later, tap",    "Ads on the first screen."};
  for (int i = 0; i < 6; ++i) {
    if (!*lines[i]) continue;
    const std::string name = "consent_text" + std::to_string(i);
    body_text(s, name, card, lines[i], {0, 200.0f - 46.0f * i}, 29);
    s.find_object(name)->get<platform::text_label>()->bold = false;
  }
  // The Ads button is hidden while this panel is up, so the panel shows what to look for:
  // a small copy of it before its name.
  platform::object* ads_line = s.find_object("consent_text5");
  ads_line->local_position.x += 36.0f;
  ui::picture(s, "consent_ads_icon", card, "btn_settings", {-164, 200.0f - 46.0f * 5}, {50, 50});
  auto& yes = ui::button(s, "consent_yes_button", card, "btn_green", {0, -150}, {380, 104},
                         "Yes, I agree", 38);
  yes.on_click([lg] { lg->yes_consent_btn_clicked(); });
  auto& no =
      ui::button(s, "consent_no_button", card, "btn_blue", {0, -270}, {380, 104}, "No, thanks", 38);
  no.on_click([lg] { lg->no_consent_btn_clicked(); });
}

// The loading screen lies over everything and takes every tap while a match loads; the
// launcher and the Continue offer both load through it.
void build_loading_screen(platform::scene& s, const launcher_parts& l) {
  auto& loading = ui::group(s, "loading_screen", nullptr);
  ui::picture(s, "loading_background", &loading, "bg_loading", ui::screen_centre, ui::screen_size,
              true);
  auto& loading_text =
      ui::label(s, "loading_text", &loading, "Loading...", {360, 350}, {500, 64}, 44, white);
  loading_text.get<platform::text_label>()->outline = 2.0f;
  auto& slider = ui::bar(s, "loading_slider", &loading, {360, 280}, {560, 32});
  loading.set_active(false);
  l.lg->loadingScreen = &loading;
  l.lg->slider = &slider;
  l.offer->loading_screen = &loading;
  l.offer->slider = &slider;
}

}  // namespace

const std::vector<std::string>& start_scene_pictures() {
  // The largest first, so that the workers finish together.
  static const std::vector<std::string> names{
      "bg_launcher", "panel_consent", "logo",        "cover_dim",          "btn_green",
      "btn_orange",  "btn_blue",      "btn_options", "btn_privacy",        "btn_settings",
      "btn_quiz",    "btn_quit",      "btn_choice",  "btn_choice_selected"};
  return names;
}

void build_start_scene(platform::scene& s) {
  // The ad services are made here, the first scene of every run; the copies made when the
  // launcher is loaded again remove themselves.
  add_ad_services(s);
  build_backdrop(s);
  launcher_parts l;
  l.launcher = &s.create("launcher");
  l.lg = &l.launcher->add<loading_game>();
  l.offer = &add_continue_offer(s);
  build_match_buttons(s, l);
  build_small_buttons(s, l);
  build_pass_n_play_panel(s, l);
  build_quit_panel(s, l);
  build_consent_panel(s, l);
  build_continue_prompt(s, *l.offer);
  // The player's options, over everything but the loading screen.
  build_options_panel(s);
  build_loading_screen(s, l);
  l.lg->Click_audio = &ui::sound(s, "click_audio", l.launcher, "button_click");
  l.offer->take_back_key_from = {&l.lg->back_key_taken};
}

}  // namespace ludo
