#include "scenes/main_menu_scene.hpp"

#include <string>
#include <vector>

#include "frontend/Play_with_bots.hpp"
#include "frontend/options_panel.hpp"
#include "frontend/pass_n_play.hpp"
#include "scenes/bot_level_ui.hpp"
#include "save/continue_offer.hpp"
#include "scenes/options_ui.hpp"
#include "scenes/ui_kit.hpp"

namespace ludo {

namespace {

constexpr glm::vec4 ink{0x26 / 255.0f, 0x32 / 255.0f, 0x38 / 255.0f, 1.0f};
constexpr glm::vec4 white{1.0f};

// Positions of the seat preview and of the colour buttons across a panel.
constexpr float column_x[] = {-225, -75, 75, 225};

platform::object& obj(platform::button& b) { return b.game_object(); }

void outlined(platform::object& label_obj) {
  label_obj.get<platform::text_label>()->outline = 2.0f;
}

// The objects of one setup panel that its component needs, whichever panel it is.
struct panel_parts {
  platform::object* root = nullptr;
  platform::object* card = nullptr;
  std::vector<platform::image*> player_btn_img;
  std::vector<platform::object*> player_btn_selected_img;
  std::vector<platform::image*> choose_clr_img;
  std::vector<platform::object*> choose_clr_selected_img;
  std::vector<platform::object*> bot_and_player;
  platform::button* close = nullptr;
  platform::button* play = nullptr;
  std::vector<platform::button*> number_buttons;
  std::vector<platform::button*> colour_buttons;
};

// A human's avatar in colour c: the coloured frame with the face over it.
platform::object& human_avatar(platform::scene& s, const std::string& name,
                               platform::object* parent, int c) {
  auto& frame = ui::picture(s, name, parent, std::string("avatar_frame_") + ui::colour_names[c],
                            {0, 86}, {112, 112});
  ui::picture(s, name + "_face", &frame, "avatar_human", {0, 0}, {96, 96});
  return frame;
}

// Where the rows of a setup panel stand on its card. The panel against bots has one row more,
// the Bots choice, so its rows stand closer together.
struct panel_rows {
  float players_heading, players, colour_heading, colour, choice_size, seats_heading, seats;
};
constexpr panel_rows roomy_rows{350, 250, 130, 30, 120, -110, -310};
constexpr panel_rows rows_with_bots{368, 282, 182, 96, 110, -168, -330};
constexpr float bots_heading_y = -4;
constexpr float bots_choice_y = -76;

// A setup panel (against bots or pass and play) over a cover, hidden: title, close button,
// the number-of-players and colour choices, the seat preview labels and the Play button.
// `prefix` starts every object name of the panel.
panel_parts setup_panel(platform::scene& s, const std::string& prefix, const std::string& title,
                        const std::vector<std::string>& seat_texts, const panel_rows& y) {
  panel_parts p;
  p.root = &ui::group(s, prefix + "panel", nullptr);
  ui::cover(s, prefix + "cover", p.root, 0.75f);
  p.card =
      &ui::picture(s, prefix + "card", p.root, "panel_setup", ui::screen_centre, {660, 1000}, true);
  outlined(ui::label(s, prefix + "title", p.card, title, {0, 444}, {480, 64}, 46, white));
  p.close = &ui::button(s, prefix + "close_button", p.card, "btn_close", {270, 444}, {84, 84});

  const glm::vec2 choice{y.choice_size, y.choice_size};
  const glm::vec2 ring{y.choice_size * 1.2f, y.choice_size * 1.2f};
  ui::label(s, prefix + "players_heading", p.card, "Players", {0, y.players_heading}, {400, 50}, 36,
            ink);
  const char* counts[] = {"2", "3", "4"};
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    auto& b = ui::button(s, prefix + "players_button" + n, p.card, "btn_choice",
                         {-170.0f + 170.0f * i, y.players}, choice, counts[i], 60);
    auto& marker =
        ui::picture(s, prefix + "players_marker" + n, &obj(b), "select_ring", {0, 0}, ring);
    p.player_btn_img.push_back(obj(b).get<platform::image>());
    p.player_btn_selected_img.push_back(&marker);
    p.number_buttons.push_back(&b);
  }

  ui::label(s, prefix + "color_heading", p.card, "Your colour", {0, y.colour_heading}, {400, 50},
            36, ink);
  for (int c = 0; c < 4; ++c) {
    const std::string n = std::to_string(c);
    auto& b = ui::button(s, prefix + "color_button" + n, p.card, "btn_choice",
                         {column_x[c], y.colour}, choice);
    ui::picture(s, prefix + "color_pawn" + n, &obj(b), std::string("pawn_") + ui::colour_names[c],
                {0, 4}, {60, 72});
    auto& marker =
        ui::picture(s, prefix + "color_marker" + n, &obj(b), "select_ring", {0, 0}, ring);
    p.choose_clr_img.push_back(obj(b).get<platform::image>());
    p.choose_clr_selected_img.push_back(&marker);
    p.colour_buttons.push_back(&b);
  }

  ui::label(s, prefix + "seats_heading", p.card, "Seats", {0, y.seats_heading}, {400, 50}, 36, ink);
  // Each preview position is a label with its avatars above it, so that hiding the label of
  // an unused seat hides the whole position.
  for (int i = 0; i < 4; ++i) {
    auto& l = ui::label(s, prefix + "seat_label" + std::to_string(i), p.card, seat_texts[i],
                        {column_x[i], y.seats}, {150, 40}, 28, ink);
    p.bot_and_player.push_back(&l);
  }

  p.play = &ui::button(s, prefix + "play_button", p.card, "btn_green", {0, -420}, {400, 110},
                       "Play", 46);
  p.root->set_active(false);
  return p;
}

// Both panel components take the same references, under the same field names.
template <class panel>
void give_parts(panel& c, const panel_parts& p) {
  c.highlight_img = "btn_choice_selected";
  c.normal_img = "btn_choice";
  c.player_btn_img = p.player_btn_img;
  c.player_btn_selected_img = p.player_btn_selected_img;
  c.choose_clr_img = p.choose_clr_img;
  c.choose_clr_selected_img = p.choose_clr_selected_img;
  c.bot_and_player = p.bot_and_player;
}

}  // namespace

void build_main_menu_scene(platform::scene& s) {
  ui::picture(s, "background", nullptr, "bg_setup", ui::screen_centre, ui::screen_size);
  // The top 100 units belong to the banner ad; the way back sits just under it.
  auto& launcher_button =
      ui::button(s, "launcher_button", nullptr, "btn_home", {70, 1110}, {96, 96});
  ui::picture(s, "logo", nullptr, "logo", {360, 980}, {496, 256});
  // The player's options, across from the way back; the setup panels cover it when open.
  auto& options_button =
      ui::button(s, "options_button", nullptr, "btn_options", {650, 1110}, {96, 96});

  auto& bots_obj = s.create("bots_setup");
  Play_with_bots* bots = &bots_obj.add<Play_with_bots>();
  auto& pnp_obj = s.create("pnp_setup");
  pass_n_play* pnp = &pnp_obj.add<pass_n_play>();

  outlined(
      ui::label(s, "mode_heading", nullptr, "Choose a game", {360, 800}, {500, 60}, 40, white));
  auto& open_bots = ui::button(s, "play_with_bots_button", nullptr, "btn_orange", {360, 660},
                               {460, 138}, "Play with Bots", 44);
  auto& open_pnp = ui::button(s, "pass_and_play_button", nullptr, "btn_blue", {360, 500},
                              {460, 138}, "Pass and Play", 44);
  outlined(ui::label(s, "mode_hint", nullptr, "2 to 4 players on one device", {360, 390}, {600, 44},
                     28, white));

  // Against bots: the human's avatar changes colour, the bots keep their own picture.
  panel_parts b =
      setup_panel(s, "bots_", "Play with Bots", {"You", "Bot", "Bot", "Bot"}, rows_with_bots);
  // How strong every bot of the match plays.
  ui::label(s, "bots_level_heading", b.card, "Bots", {0, bots_heading_y}, {400, 50}, 36, ink);
  build_bot_level_choice(s, "bots_", b.card, {0, bots_choice_y});
  for (int c = 0; c < 4; ++c)
    bots->avatar_clr_img.push_back(
        &human_avatar(s, "bots_avatar" + std::to_string(c), b.bot_and_player[0], c));
  for (int i = 1; i < 4; ++i)
    ui::picture(s, "bots_bot_avatar" + std::to_string(i), b.bot_and_player[i], "avatar_bot",
                {0, 86}, {112, 112});

  // Pass and play: every position shows its seat in the colour it will play.
  panel_parts q = setup_panel(s, "pnp_", "Pass and Play",
                              {"Player 1", "Player 2", "Player 3", "Player 4"}, roomy_rows);
  std::vector<platform::object*>* rows[] = {&pnp->avatar_clr_img_1, &pnp->avatar_clr_img_2,
                                            &pnp->avatar_clr_img_3, &pnp->avatar_clr_img_4};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      rows[r]->push_back(
          &human_avatar(s, "pnp_avatar_row" + std::to_string(r + 1) + "_" + std::to_string(c),
                        q.bot_and_player[r], c));

  bots->play_with_bot_panel = b.root;
  pnp->pass_and_play_panel = q.root;
  give_parts(*bots, b);
  give_parts(*pnp, q);

  launcher_button.on_click([bots] { bots->load_ludo_3d(); });
  open_bots.on_click([bots] { bots->play_with_bot_btn_clicked(); });
  open_pnp.on_click([pnp] { pnp->pass_and_play_btn_clicked(); });
  b.close->on_click([bots] { bots->close_btn_clicked(); });
  q.close->on_click([pnp] { pnp->close_btn_clicked(); });
  continue_offer* offer = &add_continue_offer(s);
  build_continue_prompt(s, *offer);
  offer->take_back_key_from = {&bots->back_key_taken};
  b.play->on_click([bots, offer] { offer->ask_first([bots] { bots->play_btn_clicked(); }); });
  q.play->on_click([pnp, offer] { offer->ask_first([pnp] { pnp->play_btn_clicked(); }); });
  for (int i = 0; i < 3; ++i) {
    b.number_buttons[i]->on_click([bots, i] { bots->number_of_player_btn_clicked(i); });
    q.number_buttons[i]->on_click([pnp, i] { pnp->number_of_player_btn_clicked(i); });
  }
  for (int c = 0; c < 4; ++c) {
    b.colour_buttons[c]->on_click([bots, c] { bots->choose_clr_btn_clicked(c); });
    q.colour_buttons[c]->on_click([pnp, c] { pnp->choose_clr_btn_clicked(c); });
  }

  // The options panel lies over the setup panels.
  options_panel& options = build_options_panel(s);
  options_button.on_click([&options] { options.open(); });
}

}  // namespace ludo
