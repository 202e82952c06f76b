#pragma once
// The game's text sizes, each named for the role it plays, smallest first.
// Sizes are logical pixels of the 720 × 1280 canvas.
//
// TEXT_ names are references into the active table, as the COL_ names are
// (ui/kit/Palette.h): a screen built after the look changes takes the other
// table. Code that needs a size at compile time reads DEFAULT_TYPE_SCALE.

namespace veldar {

struct TypeScaleTable {
    float fine;           // the scoreboard's competition line
    float micro;          // the play screen's small badges
    float caption;        // hints, the event line, pillar names on the title
    float small;          // descriptions, toasts' second line, small buttons
    float note;           // secondary lines under a heading
    float body;           // body text and ghost buttons
    float body_large;     // emphasised body text, tags
    float label;          // labels on buttons and badges
    float lead;           // rank and team names, lead lines
    float tag;            // toast titles, record line, names in the codex
    float subhead;        // section headings and dialogue
    float choice;         // the answer on a leaning card
    float heading;        // headings and the main buttons
    float heading_large;  // the offers' profile line, the paper's masthead
    float stamp;          // the paper's stamp
    float score;          // the score and the play screen's big buttons
    float name;           // the character's name
    float title;          // modal titles and big figures
    float title_large;    // screen titles
    float headline;       // the paper's headline
    float display_small;  // the chapter title and the card's side hint
    float display;        // the season report's header
    float hero;           // the game's title
    float banner;         // the cinematic banner
};

inline constexpr TypeScaleTable DEFAULT_TYPE_SCALE{
    .fine = 12,
    .micro = 13,
    .caption = 14,
    .small = 15,
    .note = 16,
    .body = 17,
    .body_large = 18,
    .label = 19,
    .lead = 20,
    .tag = 21,
    .subhead = 22,
    .choice = 23,
    .heading = 24,
    .heading_large = 25,
    .stamp = 27,
    .score = 28,
    .name = 29,
    .title = 30,
    .title_large = 31,
    .headline = 33,
    .display_small = 34,
    .display = 44,
    .hero = 54,
    .banner = 66,
};

// Every step large enough to read at arm's length on a small phone; the
// titles grow less, so the screens keep their shape.
extern const TypeScaleTable LARGE_TYPE_SCALE;

// The table the TEXT_ names read. Swapped only by the theme (ui/kit/Theme.h).
inline TypeScaleTable active_type_scale = DEFAULT_TYPE_SCALE;

inline const float& TEXT_FINE = active_type_scale.fine;
inline const float& TEXT_MICRO = active_type_scale.micro;
inline const float& TEXT_CAPTION = active_type_scale.caption;
inline const float& TEXT_SMALL = active_type_scale.small;
inline const float& TEXT_NOTE = active_type_scale.note;
inline const float& TEXT_BODY = active_type_scale.body;
inline const float& TEXT_BODY_LARGE = active_type_scale.body_large;
inline const float& TEXT_LABEL = active_type_scale.label;
inline const float& TEXT_LEAD = active_type_scale.lead;
inline const float& TEXT_TAG = active_type_scale.tag;
inline const float& TEXT_SUBHEAD = active_type_scale.subhead;
inline const float& TEXT_CHOICE = active_type_scale.choice;
inline const float& TEXT_HEADING = active_type_scale.heading;
inline const float& TEXT_HEADING_LARGE = active_type_scale.heading_large;
inline const float& TEXT_STAMP = active_type_scale.stamp;
inline const float& TEXT_SCORE = active_type_scale.score;
inline const float& TEXT_NAME = active_type_scale.name;
inline const float& TEXT_TITLE = active_type_scale.title;
inline const float& TEXT_TITLE_LARGE = active_type_scale.title_large;
inline const float& TEXT_HEADLINE = active_type_scale.headline;
inline const float& TEXT_DISPLAY_SMALL = active_type_scale.display_small;
inline const float& TEXT_DISPLAY = active_type_scale.display;
inline const float& TEXT_HERO = active_type_scale.hero;
inline const float& TEXT_BANNER = active_type_scale.banner;

}  // namespace veldar
