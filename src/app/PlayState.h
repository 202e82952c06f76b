#pragma once
// What a page's test or tool may read of a running game, as one JSON object:
// the rules' phase, the season and its answers, the pillars, what each answer
// of the card on the table would do to them, whether the card takes input,
// the sound switches and whether the music is playing, and the version that
// runs. Read-only; the browser build exports it to the page as
// veldar_play_state().
//
//   {"phase": "card", "season": 1, "chapter": 2, "season_cards": 9, "card_ready": true,
//    "pillars": [61, 48, 55, 50], "left": [-5, 0, 3, 0], "right": [4, -6, 0, 0],
//    "sfx": true, "music": true, "music_playing": true, "version": "v1.0.0"}

#include <nlohmann/json.hpp>

namespace veldar {

class GameSession;

nlohmann::json play_state(GameSession& game);

}  // namespace veldar
