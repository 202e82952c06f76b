// Main: the scene, built once, and the portrait layout. Layers back to front:
// the stadium, the effect layer, then the shaking root with the portrait
// column, which holds the rails, the play screen, the title, the career
// screens, the toast, the modals, the banners and the update dialog.

#include <algorithm>
#include <cmath>

#include "ui/Main.h"
#include "ui/kit/CinematicOverlay.h"
#include "ui/kit/ParticleFX.h"
#include "ui/kit/PlayColumnLayout.h"
#include "ui/kit/ThemeHelper.h"
#include "ui/screens/ChapterSplash.h"
#include "ui/screens/ClubOfferScreen.h"
#include "ui/screens/CodexModal.h"
#include "ui/screens/GameOverModal.h"
#include "ui/screens/ManagerSetupScreen.h"
#include "ui/screens/SeasonSummaryModal.h"
#include "ui/screens/UpdateModal.h"
#include "ui/widgets/ChapterProgressBar.h"
#include "ui/widgets/PillarMeter.h"
#include "ui/widgets/PillarTopBar.h"
#include "ui/widgets/SwipeCard.h"

namespace veldar {

namespace {

using Layout = PlayColumnLayout;

Label& add_label(Control& parent, const std::string& name, const std::string& text, const FontRef& font, float size,
                 Color color) {
    auto& l = parent.add<Label>(name, text);
    l.font = font;
    l.font_size = size;
    l.color = color;
    l.mouse_filter = MouseFilter::Ignore;
    return l;
}

void centre_in_cell(Control& c) {
    c.h_flags.fill = false;
    c.h_flags.align = Anchor::Center;
}

}  // namespace

IntRect Main::portrait_window_for(const IntRect& usable) {
    const int h = static_cast<int>(std::min(896.0, std::floor(usable.h * 0.9)));
    const int w = static_cast<int>(std::lround(h * 9.0 / 16.0));
    return {usable.x + (usable.w - w) / 2, usable.y + (usable.h - h) / 2, w, h};
}

void Main::enforce_portrait_desktop_window() {
    Display* display = services_.display;
    if (!display || !display->is_desktop()) return;
    const IntRect area = display->usable_area();
    if (area.w <= 0 || area.h <= 0) return;
    const IntRect r = portrait_window_for(area);
    display->set_windowed();
    display->set_window_size(r.w, r.h);
    display->set_window_position(r.x, r.y);
}

float Main::stage_center_x() const { return tree_.viewport_size().x * 0.5f; }

void Main::update_portrait_layout() {
    const Vec2 vp = tree_.viewport_size();
    fx_->sync_viewport_center(vp);
    const float w = Layout::column_width(vp.x);
    portrait_shell_->set_anchors(0.5f, 0, 0.5f, 1);
    portrait_shell_->set_offsets(-w / 2, 0, w / 2, 0);
    const bool rails = Layout::shows_side_rails(vp.x);
    for (ColorRect* rail : rails_) rail->visible = rails;
    place_gameplay_bands(w);
}

void Main::build_scene() {
    background_ = &root_->add<ImageRect>("StadiumBackground");
    background_->set_path("assets/backgrounds/stadium_bg.jpg");
    background_->stretch = StretchMode::Cover;
    background_->set_anchors_preset(Preset::FullRect);
    background_->mouse_filter = MouseFilter::Ignore;
    if (auto effect = ShaderEffect::load("stadium_atmosphere"); effect && effect->is_loaded())
        background_->effect = std::move(effect);

    fx_ = &root_->add<ParticleFX>("ParticleFX", tree_.viewport_size());

    shake_root_ = &root_->add<Control>("ShakeRoot");
    shake_root_->set_anchors_preset(Preset::FullRect);
    shake_root_->mouse_filter = MouseFilter::Ignore;
    portrait_shell_ = &shake_root_->add<Control>("PortraitShell");
    portrait_shell_->mouse_filter = MouseFilter::Ignore;
    Control& shell = *portrait_shell_;

    for (int i = 0; i < 2; ++i) {
        auto& rail = shell.add<ColorRect>(i == 0 ? "RailLeft" : "RailRight", COL_GOLD_BRIGHT.with_alpha(0.22f));
        rail.set_anchors(static_cast<float>(i), 0, static_cast<float>(i), 1);
        rail.set_offsets(i == 0 ? -2.0f : 0.0f, 0, i == 0 ? 0.0f : 2.0f, 0);
        rail.mouse_filter = MouseFilter::Ignore;
        rails_[static_cast<std::size_t>(i)] = &rail;
    }

    build_gameplay_layer(shell);
    build_title_layer(shell);
    setup_screen_ = &shell.add<ManagerSetupScreen>(context_);
    offer_screen_ = &shell.add<ClubOfferScreen>(context_);
    build_toast_banner(shell);
    splash_ = &shell.add<ChapterSplash>(context_);
    report_modal_ = &shell.add<SeasonSummaryModal>(context_);
    game_over_modal_ = &shell.add<GameOverModal>(context_);
    codex_modal_ = &shell.add<CodexModal>(context_);
    codex_modal_->set_diary_source([this] { return services_.rules.career_story_log().to_vector(); });
    overlay_ = &shell.add<CinematicOverlay>("CinematicOverlay");
    overlay_->set_anchors_preset(Preset::FullRect);
    update_modal_ = &shell.add<UpdateModal>(context_, services_.updates);
}

Button& Main::make_icon_button(Control& parent, const std::string& icon_path, const std::string& name) {
    auto& b = parent.add<Button>(name);
    ThemeHelper::style_ghost_button(b, 16, 14);
    b.focus_mode = FocusMode::None;
    b.custom_minimum_size = {48, 48};
    ImageRect& icon = b.set_icon(icon_path, 11);
    icon.tint = COL_GOLD_BRIGHT;
    icon.mouse_filter = MouseFilter::Ignore;
    return b;
}

void Main::build_gameplay_layer(Control& parent) {
    game_layer_ = &parent.add<Control>("GameLayer");
    game_layer_->set_anchors_preset(Preset::FullRect);
    game_layer_->mouse_filter = MouseFilter::Ignore;
    game_layer_->visible = false;
    Control& layer = *game_layer_;
    const CardDatabase& db = services_.content;

    // Translucent, so the orbs landing on the gauges show through it.
    const PillarTopBar top = build_pillar_top_bar(layer, db, 0.74f);
    top_bar_ = top.bar;
    pillar_meters_ = top.meters;

    auto& sub = layer.add<HBox>("SubBar");
    sub.separation = 8;
    sub.mouse_filter = MouseFilter::Ignore;
    sub_bar_ = &sub;
    auto pill_box = ThemeHelper::make_panel(COL_PANEL_DARK.with_alpha(0.86f), COL_GOLD_DIM, 14, 1);
    pill_box->content_margin = {4, 16, 16, 4};
    auto& pill = sub.add<Panel>("LeaguePill", pill_box);
    pill.h_flags.expand = true;
    pill.mouse_filter = MouseFilter::Ignore;
    auto& pill_row = pill.add<HBox>("LeaguePillRow");
    pill_row.set_anchors_preset(Preset::FullRect);
    pill_row.separation = 10;
    pill_row.mouse_filter = MouseFilter::Ignore;
    club_season_lbl_ = &add_label(pill_row, "ClubSeasonLabel", "ANADOLU KARTALI  •  SEZON 1", ThemeHelper::cond_bold(),
                                  20, COL_CREAM);
    club_season_lbl_->h_flags.expand = true;
    club_season_lbl_->v_align = VAlign::Center;
    rank_lbl_ = &add_label(pill_row, "RankLabel", "5. SIRA • 0 P", ThemeHelper::cond_bold(), 20, COL_GOLD_BRIGHT);
    rank_lbl_->v_align = VAlign::Center;
    codex_btn_ = &make_icon_button(sub, "assets/icons/book-cover.svg", "CodexButton");
    subscriptions_.push_back(codex_btn_->pressed.connect([this] {
        if (!signing_) open_codex("diary");
    }));
    audio_btn_ = &make_icon_button(sub, "assets/icons/sound-on.svg", "AudioButton");
    subscriptions_.push_back(audio_btn_->pressed.connect([this] { on_audio_toggle(); }));
    sync_audio_icon();

    chapter_bar_ = &layer.add<ChapterProgressBar>("ChapterBar", db);

    // The chips and the scoreboard share the middle slot; a match shows one, play the other.
    auto& middle = layer.add<Control>("MiddleSlot");
    middle.mouse_filter = MouseFilter::Ignore;
    middle.set_name("MiddleSlot");
    status_row_ = &middle.add<HBox>("StatusRow");
    status_row_->set_anchors_preset(Preset::FullRect);
    status_row_->separation = 8;
    status_row_->alignment = Anchor::Center;
    status_row_->mouse_filter = MouseFilter::Ignore;

    auto banner_box = ThemeHelper::make_panel(Color::hex("0E3622").mixed(Color::hex("081410"), 0.3f), COL_GOLD, 14, 2);
    banner_box->content_margin = {2, 14, 14, 3};
    match_banner_ = &middle.add<Panel>("MatchBanner", banner_box);
    match_banner_->set_anchors_preset(Preset::FullRect);
    match_banner_->pivot_at_center = true;
    match_banner_->mouse_filter = MouseFilter::Ignore;
    match_banner_->visible = false;
    auto& board = match_banner_->add<VBox>("ScoreboardColumn");
    board.set_anchors_preset(Preset::FullRect);
    board.alignment = Anchor::Center;
    board.separation = 0;
    board.mouse_filter = MouseFilter::Ignore;
    competition_lbl_ = &add_label(board, "CompetitionLabel", "SÜPER LİG", ThemeHelper::cond_bold(), 12, COL_GOLD);
    competition_lbl_->h_align = HAlign::Center;
    auto& score_row = board.add<HBox>("ScoreRow");
    score_row.separation = 12;
    score_row.mouse_filter = MouseFilter::Ignore;
    home_lbl_ = &add_label(score_row, "HomeName", "KULÜBÜMÜZ", ThemeHelper::cond_bold(), 20, COL_CREAM);
    home_lbl_->h_flags.expand = true;
    home_lbl_->h_align = HAlign::Right;
    home_lbl_->v_align = VAlign::Center;
    score_lbl_ = &add_label(score_row, "ScoreLabel", "0 - 0", ThemeHelper::cond_bold(), 28, COL_GOLD_BRIGHT);
    score_lbl_->v_align = VAlign::Center;
    away_lbl_ = &add_label(score_row, "AwayName", "RAKİP", ThemeHelper::cond_bold(), 20, COL_CREAM);
    away_lbl_->h_flags.expand = true;
    away_lbl_->v_align = VAlign::Center;
    minute_lbl_ = &add_label(score_row, "MinuteLabel", "24'", ThemeHelper::cond_bold(), 18, Color::hex("6EF2AF"));
    minute_lbl_->v_align = VAlign::Center;

    match_event_lbl_ = &add_label(layer, "MatchEventLine", "", ThemeHelper::sans_bold(), 14, COL_GOLD_BRIGHT);
    match_event_lbl_->h_align = HAlign::Center;
    match_event_lbl_->v_align = VAlign::Center;
    match_event_lbl_->set_opacity(0);

    auto dialogue_box =
        ThemeHelper::make_panel({0.04f, 0.07f, 0.09f, 0.72f}, COL_GOLD.with_alpha(0.25f), 18, 1);
    dialogue_box->content_margin = {12, 22, 22, 12};
    dialogue_panel_ = &layer.add<Panel>("DialoguePanel", dialogue_box);
    dialogue_panel_->mouse_filter = MouseFilter::Ignore;
    dialogue_label_ = &add_label(*dialogue_panel_, "DialogueText", "", ThemeHelper::sans_med(), 22, COL_CREAM);
    dialogue_label_->line_spacing = 4;
    dialogue_label_->autowrap = true;
    dialogue_label_->h_align = HAlign::Center;
    dialogue_label_->v_align = VAlign::Center;
    dialogue_label_->set_anchors_preset(Preset::FullRect);

    card_stage_ = &layer.add<Control>("CardStage");
    card_stage_->mouse_filter = MouseFilter::Ignore;
    swipe_card_ = &card_stage_->add<SwipeCard>("SwipeCard", db, widget_sounds_);
    swipe_card_->set_rect(0, 0, SwipeCard::CARD_SIZE.x, SwipeCard::CARD_SIZE.y);

    lower_row_ = &layer.add<HBox>("LowerRow");
    lower_row_->separation = 12;
    lower_row_->mouse_filter = MouseFilter::Ignore;
    auto& left = lower_row_->add<Button>("LeftChoice3DBtn", "◄");
    ThemeHelper::style_gold_button(left, 28, 18);
    auto& name_box = lower_row_->add<VBox>("NameBox");
    name_box.h_flags.expand = true;
    name_box.alignment = Anchor::Center;
    name_box.separation = 4;
    name_box.mouse_filter = MouseFilter::Ignore;
    accent_bar_ = &name_box.add<ColorRect>("AccentBar", COL_GOLD);
    accent_bar_->custom_minimum_size = {96, 3};
    accent_bar_->mouse_filter = MouseFilter::Ignore;
    centre_in_cell(*accent_bar_);
    name_lbl_ = &add_label(name_box, "CharacterName", "BAŞKAN DEMİR", ThemeHelper::serif_bold(), 29, COL_GOLD_BRIGHT);
    name_lbl_->h_align = HAlign::Center;
    role_lbl_ = &add_label(name_box, "CharacterRole", "Kulüp Başkanı", ThemeHelper::sans_med(), 16, COL_CREAM_MUTED);
    role_lbl_->h_align = HAlign::Center;
    auto& right = lower_row_->add<Button>("RightChoice3DBtn", "►");
    ThemeHelper::style_emerald_button(right, 28, 18);
    for (auto [btn, side] : {std::pair{&left, "left"}, std::pair{&right, "right"}}) {
        btn->custom_minimum_size = {82, 64};
        btn->focus_mode = FocusMode::None;
        btn->v_flags.fill = false;
        btn->v_flags.align = Anchor::Center;
        connect_quick_answer(*btn, side, swipe_card_, subscriptions_);
    }

    footer_ = &layer.add<Panel>("Footer", ThemeHelper::make_footer_bar({16, 22, 22, 14}));
    footer_->mouse_filter = MouseFilter::Ignore;
    auto& footer_col = footer_->add<VBox>("FooterColumn");
    footer_col.set_anchors_preset(Preset::FullRect);
    footer_col.separation = 10;
    footer_col.mouse_filter = MouseFilter::Ignore;
    auto& footer_row = footer_col.add<HBox>("FooterRow");
    footer_row.separation = 12;
    footer_row.mouse_filter = MouseFilter::Ignore;
    manager_lbl_ = &add_label(footer_row, "ManagerLabel", "T.D. FATİH KAYA  •  ÖNDE PRES", ThemeHelper::cond_bold(),
                              21, COL_CREAM);
    manager_lbl_->h_flags.expand = true;
    record_lbl_ = &add_label(footer_row, "RecordLabel", "0G • 0B • 0M", ThemeHelper::cond_bold(), 21, COL_GOLD);
    auto& hint = add_label(footer_col, "SwipeHint", "◄  KARTI SOLA VEYA SAĞA KAYDIR  ►", ThemeHelper::sans_bold(), 14,
                           COL_GOLD.with_alpha(0.65f));
    hint.h_align = HAlign::Center;
}

void Main::place_gameplay_bands(float w) {
    top_bar_->set_rect(Layout::top_bar(w));
    sub_bar_->set_rect(Layout::sub_bar(w));
    chapter_bar_->set_rect(Layout::chapter_row(w));
    if (Control* middle = status_row_->parent()->as_control()) middle->set_rect(Layout::middle_slot(w));
    match_event_lbl_->set_rect(Layout::event_line(w));
    dialogue_panel_->set_rect(Layout::dialogue(w));
    // A wrapping label needs its width before layout, or it wraps at every word.
    dialogue_label_->custom_minimum_size = {Layout::dialogue(w).size.x - 44, 0};
    card_stage_->set_rect(Layout::card_stage(w, SwipeCard::CARD_SIZE));
    lower_row_->set_rect(Layout::lower_row(w));
    Layout::anchor_footer(*footer_, w);
}

void Main::build_title_layer(Control& parent) {
    title_layer_ = &parent.add<Control>("TitleLayer");
    title_layer_->set_anchors_preset(Preset::FullRect);
    title_layer_->mouse_filter = MouseFilter::Ignore;

    title_column_ = &title_layer_->add<VBox>("TitleColumn");
    title_column_->set_anchors(0.08f, 0.06f, 0.92f, 0.94f);
    title_column_->set_offsets(0, 0, 0, 0);
    title_column_->separation = 18;
    title_column_->alignment = Anchor::Center;
    title_column_->mouse_filter = MouseFilter::Ignore;
    VBox& col = *title_column_;

    title_crest_stage_ = &col.add<Control>("TitleCrestStage");
    title_crest_stage_->custom_minimum_size = {360, 440};
    title_crest_stage_->mouse_filter = MouseFilter::Ignore;
    centre_in_cell(*title_crest_stage_);
    title_glow_ = &title_crest_stage_->add<ImageRect>("TitleGlow");
    title_glow_->set_path("assets/particles/flare_01.png");
    title_glow_->set_rect((360 - 520) / 2.0f, (440 - 520) / 2.0f, 520, 520);
    title_glow_->pivot_at_center = true;
    title_glow_->blend = BlendMode::Additive;
    title_glow_->tint = COL_GOLD.with_alpha(0.32f);
    title_glow_->mouse_filter = MouseFilter::Ignore;

    auto crest_box = ThemeHelper::make_panel(COL_CARD_FRAME, COL_GOLD, 24, 3);
    crest_box->shadow_color = {0, 0, 0, 0.7f};
    crest_box->shadow_size = 26;
    crest_box->shadow_offset = {0, 14};
    title_crest_wrap_ = &title_crest_stage_->add<Panel>("TitleCrest", crest_box);
    title_crest_wrap_->set_rect(22, 14, 316, 412);
    title_crest_wrap_->pivot_at_center = true;
    title_crest_wrap_->mouse_filter = MouseFilter::Ignore;
    title_crest_art_ = &title_crest_wrap_->add<ImageRect>("TitleCrestArt");
    title_crest_art_->set_path(SwipeCard::CARD_BACK);
    title_crest_art_->stretch = StretchMode::Cover;
    title_crest_art_->set_anchors_preset(Preset::FullRect, 8);
    title_crest_art_->mouse_filter = MouseFilter::Ignore;
    if (auto effect = ShaderEffect::load("card_portrait"); effect && effect->is_loaded()) {
        effect->set("corner_radius", 0.045f);
        effect->set("sheen_strength", 0.38f);
        effect->set("bottom_fade", 0.05f);
        effect->set("sheen_pos", -0.7f);
        effect->set("rim_strength", 0.0f);
        effect->set("parallax_offset", Vec2{0, 0});
        effect->set("tilt_3d", Vec2{0, 0});
        title_crest_art_->effect = std::move(effect);
    }

    auto& title = add_label(col, "GameTitle", "VELDAR VE ZIMRAL", ThemeHelper::serif_bold(), 54, COL_GOLD_BRIGHT);
    title.h_align = HAlign::Center;
    title.shadow_color = {0, 0, 0, 0.6f};
    title.shadow_offset = {0, 5};
    auto& tagline = add_label(col, "Tagline", "HER KARAR BİR KADER  •  FUTBOLUN VELDARI", ThemeHelper::cond_bold(), 22,
                              COL_CREAM_MUTED);
    tagline.h_align = HAlign::Center;

    auto& pillars = col.add<HBox>("TitlePillars");
    pillars.separation = 24;
    pillars.mouse_filter = MouseFilter::Ignore;
    centre_in_cell(pillars);
    for (const PillarInfo& info : services_.content.PILLAR_INFO()) {
        auto& cell = pillars.add<VBox>("TitlePillar_" + info.id);
        cell.separation = 4;
        cell.mouse_filter = MouseFilter::Ignore;
        auto& icon = cell.add<ImageRect>("TitlePillarIcon_" + info.id);
        icon.set_path(icon_path(info.icon));
        icon.custom_minimum_size = {36, 36};
        icon.tint = color_of(info.color);
        icon.mouse_filter = MouseFilter::Ignore;
        centre_in_cell(icon);
        auto& name = add_label(cell, "TitlePillarName_" + info.id, info.name, ThemeHelper::cond_bold(), 14,
                               Color::hex("A8A08E"));
        name.h_align = HAlign::Center;
    }

    title_stats_lbl_ = &add_label(col, "TitleStats", STATS_BEFORE_FIRST_REIGN, ThemeHelper::sans_med(), 16, COL_GOLD);
    title_stats_lbl_->h_align = HAlign::Center;

    play_btn_ = &col.add<Button>("PlayButton", "KARİYERE BAŞLA");
    ThemeHelper::style_gold_button(*play_btn_, 28, 18);
    play_btn_->custom_minimum_size = {400, 72};
    centre_in_cell(*play_btn_);
    subscriptions_.push_back(play_btn_->pressed.connect([this] { on_start_pressed(); }));

    museum_btn_ = &col.add<Button>("MuseumButton", "KUPA & SONLAR DEFTERİ");
    ThemeHelper::style_ghost_button(*museum_btn_, 17, 14);
    museum_btn_->custom_minimum_size = {310, 52};
    centre_in_cell(*museum_btn_);
    subscriptions_.push_back(museum_btn_->pressed.connect([this] {
        if (screen_state_ == ScreenState::TITLE) open_codex("trophies");
    }));

    version_btn_ = &col.add<Button>("VersionCheckButton", version_caption("Güncellemeleri Kontrol Et"));
    version_btn_->font = ThemeHelper::sans_med();
    version_btn_->font_size = 14;
    version_btn_->focus_mode = FocusMode::None;
    version_btn_->label_normal = COL_GOLD.with_alpha(0.72f);
    version_btn_->label_focus = version_btn_->label_normal;
    version_btn_->label_hover = COL_GOLD_BRIGHT;
    version_btn_->label_pressed = COL_GOLD_BRIGHT;
    auto flat = make_box(Color::transparent());
    flat->content_margin = {6, 12, 12, 6};
    version_btn_->style_normal = version_btn_->style_hover = version_btn_->style_pressed = version_btn_->style_focus =
        version_btn_->style_disabled = flat;
    centre_in_cell(*version_btn_);
    subscriptions_.push_back(version_btn_->pressed.connect([this] { on_version_pressed(); }));
}

std::string Main::version_caption(const std::string& tail) const {
    return services_.updates.get_display_version() + "  •  " + tail;
}

void Main::build_toast_banner(Control& parent) {
    auto box = ThemeHelper::make_panel(COL_PANEL_DEEP.with_alpha(0.96f), COL_GOLD_BRIGHT, 18, 2, 16);
    box->content_margin = {10, 18, 18, 10};
    toast_panel_ = &parent.add<Panel>("ToastBanner", box);
    toast_panel_->set_anchors(0.08f, 0, 0.92f, 0);
    toast_panel_->set_offsets(0, -120, 0, -28);
    toast_panel_->mouse_filter = MouseFilter::Ignore;
    auto& row = toast_panel_->add<HBox>("ToastRow");
    row.set_anchors_preset(Preset::FullRect);
    row.separation = 14;
    row.mouse_filter = MouseFilter::Ignore;
    toast_icon_ = &row.add<ImageRect>("ToastIcon");
    toast_icon_->set_path("assets/icons/trophy-cup.svg");
    toast_icon_->custom_minimum_size = {44, 44};
    toast_icon_->tint = COL_GOLD_BRIGHT;
    toast_icon_->v_flags.fill = false;
    toast_icon_->v_flags.align = Anchor::Center;
    toast_icon_->mouse_filter = MouseFilter::Ignore;
    auto& texts = row.add<VBox>("ToastTexts");
    texts.h_flags.expand = true;
    texts.alignment = Anchor::Center;
    texts.separation = 2;
    texts.mouse_filter = MouseFilter::Ignore;
    toast_title_ = &add_label(texts, "ToastTitle", "", ThemeHelper::cond_bold(), 21, COL_GOLD_BRIGHT);
    toast_subtitle_ = &add_label(texts, "ToastSubtitle", "", ThemeHelper::sans_med(), 15, COL_CREAM);
}

void Main::refresh_title_stats() {
    const ProfileData& p = services_.profile.data();
    if (p.reign_count > 0) {
        title_stats_lbl_->set_text(std::to_string(p.unlocked_trophies.size()) + "/8 Kupa  •  " +
                                   std::to_string(p.total_cups_won) + " Türkiye Kupası  •  " +
                                   std::to_string(p.unlocked_endings.size()) + "/8 Son Keşfedildi");
    } else {
        title_stats_lbl_->set_text(STATS_BEFORE_FIRST_REIGN);
    }
}

void Main::animate_title_intro() {
    title_layer_->set_opacity(0);
    title_crest_wrap_->scale = {0.72f, 0.72f};
    play_btn_->pivot = {200, 36};
    play_btn_->scale = {0.8f, 0.8f};
    auto tw = tree_.create_tween(*title_layer_);
    if (!tw) return;
    tw->set_parallel();
    tw->property(*title_layer_, Prop::Opacity, 1.0f, 0.45);
    tw->property(*title_crest_wrap_, Prop::Scale, Vec2{1, 1}, 0.68).trans(Trans::Elastic).ease(EaseDir::Out);
    tw->property(*play_btn_, Prop::Scale, Vec2{1, 1}, 0.56).delay(0.16).trans(Trans::Back).ease(EaseDir::Out);
    title_intro_ = tw;
}

}  // namespace veldar
