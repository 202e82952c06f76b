/*
 * Builds the sheet, its tab buttons and an empty scrolling list once, then fills the list from
 * present data for one tab at a time. Opening, a tab press and the arrow keys all lead to
 * switch_tab, which records the tab, restyles the buttons, empties rows_ and runs that tab's
 * builder. While the modal runs, step() hides the rows outside the visible strip. The value of
 * active_tab_ is also used as an index into TABS and tab_buttons_, so the enum and the table must
 * keep the same order.
 */
#include "ui/screens/CodexModal.h"

#include <algorithm>

#include "platform/SceneTree.h"
#include "ui/kit/ThemeHelper.h"

namespace veldar {

using modal_parts::add_label;

namespace {

constexpr Color LOCKED_ACCENT = Color::hex("4C565E");
constexpr Color LOCKED_ICON = Color::hex("3E4850");
constexpr Color LOCKED_TITLE = Color::hex("6C7880");
constexpr Color LOCKED_DESC = Color::hex("4C575E");
constexpr Color SILHOUETTE{0.12f, 0.14f, 0.16f, 0.9f};
// How far below its final place the sheet starts; entrance() runs this offset down to 0.
constexpr float RISE = 60;
constexpr float KEY_SCROLL = 90;
constexpr float BADGE = 58;
constexpr float PORTRAIT_HEIGHT = 168;

const char* const LOCKED_ENDING_TEXT = "Bu sonu keşfetmek için dengeyi uç noktaya taşı.";
const char* const EMPTY_DIARY_TEXT =
    "Henüz kaydedilmiş büyük bir hikaye kararı yok. Sezon içinde verdiğin kritik kararlar ve dallanan hikaye "
    "zincirleri burada arşivlenecek.";


std::string count_of(std::size_t n) { return std::to_string(n); }

}  // namespace

CodexModal::CodexModal(const ScreenContext& context) : ModalBase("CodexModal", context) { build(); }

void CodexModal::build() {
    dimmer_ = &modal_parts::add_window_dimmer(*this, "CodexDimmer", {0.02f, 0.03f, 0.04f, 0.8f});
    links_.push_back(dimmer_->pressed.connect([this] { hide_modal(); }));

    auto sheet_box = ThemeHelper::make_3d_panel(COL_PANEL_DARK, COL_GOLD_DEEP, 22, 9, 24);
    sheet_box->content_margin = {20, 20, 20, 22};
    sheet_ = &add<Panel>("CodexSheet", sheet_box);
    // The sheet covers 93% of the width and 92% of the height: in a 1000 by 2000 area it spans 35
    // to 965 across and 80 to 1920 down. Zero offsets are its resting place, the same one
    // entrance() ends on.
    sheet_->set_anchors(0.035f, 0.04f, 0.965f, 0.96f);
    sheet_->set_offsets(0, 0, 0, 0);

    auto& column = sheet_->add<VBox>("CodexColumn");
    column.set_anchors_preset(Preset::FullRect);
    column.separation = 14;
    column.mouse_filter = MouseFilter::Ignore;

    auto& header = column.add<HBox>("CodexHeader");
    header.separation = 12;
    header.alignment = Anchor::Center;
    header.mouse_filter = MouseFilter::Ignore;
    auto& title = add_label(header, "CodexTitle", TITLE, ThemeHelper::serif_bold(), 30, COL_GOLD_BRIGHT);
    title.h_flags.expand = true;
    title.v_flags.fill = false;
    title.v_flags.align = Anchor::Center;
    auto& close = header.add<Button>("CodexCloseButton", "✕");
    ThemeHelper::style_ghost_button(close, 22, 14);
    close.custom_minimum_size = {58, 54};
    links_.push_back(close.pressed.connect([this] { hide_modal(); }));

    build_tab_buttons(column);

    auto content_box = ThemeHelper::make_panel(COL_PANEL_DEEP, COL_GOLD.with_alpha(0.18f), 16, 1);
    content_box->content_margin = {4, 4, 4, 4};
    auto& content = column.add<Panel>("CodexContentPanel", content_box);
    // The header and the tabs keep their own height, and the list takes what is left of the sheet.
    content.v_flags.expand = true;
    content.mouse_filter = MouseFilter::Ignore;
    scroll_ = &content.add<ScrollArea>("CodexScroll");
    scroll_->set_anchors_preset(Preset::FullRect);
    scroll_->wheel_step = 64;
    auto& pad = scroll_->add<MarginBox>("CodexContentPad");
    pad.margin_left = pad.margin_right = 12;
    pad.margin_top = 12;
    pad.margin_bottom = 18;
    pad.mouse_filter = MouseFilter::Pass;
    // The rows sit inside the padding, so their container has an offset of its own within the
    // scrolled content; cull_rows adds it back.
    rows_ = &pad.add<VBox>("CodexRows");
    rows_->separation = 10;
    rows_->mouse_filter = MouseFilter::Pass;
}

void CodexModal::build_tab_buttons(Control& parent) {
    auto& row = parent.add<HBox>("CodexTabs");
    row.separation = 8;
    row.mouse_filter = MouseFilter::Ignore;
    for (std::size_t i = 0; i < TABS.size(); ++i) {
        auto& b = row.add<Button>(std::string("CodexTab_") + TABS[i].id, TABS[i].caption);
        ThemeHelper::style_ghost_button(b, 16, 12);
        b.h_flags.expand = true;
        b.custom_minimum_size = {0, 54};
        // Copied for the handler to capture by value, since it runs long after this loop has
        // ended.
        const Tab tab = TABS[i].tab;
        links_.push_back(b.pressed.connect([this, tab] {
            context().sounds.play_ui_click();
            switch_tab(tab);
        }));
        // Stored under the same index as its entry in TABS; style_tab_buttons and focus_active_tab
        // rely on that pairing.
        tab_buttons_[i] = &b;
    }
}

// Opening -----------------------------------------------------------------------

CodexModal::Tab CodexModal::tab_named(std::string_view id) {
    // The comparison is exact, letter case included: "endings" is found, while "Endings" falls
    // through to the trophies.
    for (const TabInfo& info : TABS)
        if (id == info.id) return info.tab;
    return Tab::trophies;
}

void CodexModal::open_modal(Tab initial_tab) {
    open();
    // Calls switch_tab directly rather than through a button, so the tab click is not heard along
    // with the opening sound. The focus comes after it because it goes to the button of
    // active_tab_, which is set here.
    switch_tab(initial_tab);
    focus_active_tab();
    context().sounds.play_sfx("ui_select", -4.0, 1.0);
}

void CodexModal::hide_modal() {
    // The check stands before the sound, so a second call on a closed modal stays silent as well.
    if (!is_open()) return;
    context().sounds.play_ui_back();
    close();
}

bool CodexModal::on_escape() {
    hide_modal();
    return true;
}

void CodexModal::entrance(Tween& tw) {
    // Both parts are made transparent first, whatever an earlier showing left behind, so that the
    // fades have something to rise from.
    dimmer_->set_opacity(0);
    sheet_->set_opacity(0);
    tw.property(*dimmer_, Prop::Opacity, 1.0f, 0.22);
    tw.property(*sheet_, Prop::Opacity, 1.0f, 0.24);
    // The sheet rises into place: its anchored edges move together.
    tw.method([this](float rise) { sheet_->set_offsets(0, rise, 0, rise); }, RISE, 0.0f, 0.28)
        .trans(Trans::Back)
        .ease(EaseDir::Out);
}

void CodexModal::exit(Tween& tw) {
    // Only the opacity changes on the way out; the sheet stays where it is.
    tw.property(*dimmer_, Prop::Opacity, 0.0f, 0.18);
    tw.property(*sheet_, Prop::Opacity, 0.0f, 0.18);
}

// Tabs ----------------------------------------------------------------------------

void CodexModal::switch_tab(Tab tab) {
    // Set first, because style_tab_buttons reads it. Choosing the tab that is already active is
    // not cut short: it rebuilds the list and so refreshes it.
    active_tab_ = tab;
    style_tab_buttons();
    // The builders only append to rows_, so without this the old tab's rows would stay above the
    // new ones.
    clear_rows();
    // There is no default case: a new tab needs its own line here, or its list stays empty.
    switch (tab) {
    case Tab::diary: build_diary(); break;
    case Tab::trophies: build_trophies(); break;
    case Tab::endings: build_endings(); break;
    case Tab::chars: build_characters(); break;
    case Tab::stats: build_stats(); break;
    }
    // The old position belonged to another list, perhaps a much longer one, so each tab starts at
    // its top.
    scroll_->set_scroll(0);
}

// The active tab is a raised gold slab with dark ink, under the pointer too;
// the others wear the ghost style again.
void CodexModal::style_tab_buttons() {
    for (std::size_t i = 0; i < TABS.size(); ++i) {
        Button& b = *tab_buttons_[i];
        // Laid on every button, the active one included, so that the gold faces of the previously
        // active tab are replaced before the new one is painted.
        ThemeHelper::style_ghost_button(b, 16, 12);
        if (active_tab_ != TABS[i].tab) continue;
        // Makes a new box on each call, so the states of the button do not share one object.
        auto slab = [](const char* face, const char* lip) {
            auto box = ThemeHelper::make_3d_panel(Color::hex(face), Color::hex(lip), 12, 5, 10);
            box->content_margin = {9, 10, 10, 7};
            return box;
        };
        // Normal, hover and pressed get equal faces, so the active tab does not change under the
        // pointer; only the focus face is brighter.
        b.style_normal = slab("F0C14B", "8F6012");
        b.style_hover = slab("F0C14B", "8F6012");
        b.style_pressed = slab("F0C14B", "8F6012");
        // The keys' focus rides on the active tab: the gold style's focus face.
        b.style_focus = slab("FFD766", "A67217");
        const Color ink = Color::hex("1D1304");
        b.label_normal = b.label_hover = b.label_pressed = b.label_focus = ink;
        b.outline_color = Color::hex("FFF0B8").with_alpha(0.45f);
        b.outline_size = 1;
    }
}

void CodexModal::move_tab(int by) {
    const int n = static_cast<int>(TABS.size());
    const int at = static_cast<int>(active_tab_);
    context().sounds.play_ui_click();
    // Wraps round at both ends. The remainder of a negative number is negative in C++, hence the
    // added n: from tab 0 with -1, (-1 % 5 + 5) % 5 gives 4, and from tab 4 with +1 it gives 0.
    switch_tab(TABS[static_cast<std::size_t>(((at + by) % n + n) % n)].tab);
    // The focus follows the switch; otherwise it would stay on the button of the tab just left.
    focus_active_tab();
}

void CodexModal::focus_active_tab() {
    const auto at = static_cast<std::size_t>(active_tab_);
    // The bound guards the array against a Tab value that has no entry in TABS.
    if (at < TABS.size()) tab_buttons_[at]->grab_focus();
}

void CodexModal::on_screen_key(KeyAction action, Key key) {
    // Left and Right are taken as actions, the rest as plain keys. Tab only moves forward, and
    // wraps from the last tab to the first. Page Up and Page Down move by nine tenths of the
    // visible height, so with a view of 500 they move 450 and a strip of the old view stays in
    // sight.
    if (action == KeyAction::Left) move_tab(-1);
    else if (action == KeyAction::Right || key == Key::Tab) move_tab(1);
    else if (key == Key::Up) scroll_by(-KEY_SCROLL);
    else if (key == Key::Down) scroll_by(KEY_SCROLL);
    else if (key == Key::PageUp) scroll_by(-scroll_->size().y * 0.9f);
    else if (key == Key::PageDown) scroll_by(scroll_->size().y * 0.9f);
    else if (key == Key::Home) scroll_->set_scroll(0);
    else if (key == Key::End) scroll_->set_scroll(scroll_->max_scroll());
}

void CodexModal::scroll_by(float dy) { scroll_->set_scroll(scroll_->scroll() + dy); }

// Takes the last child each time until none is left, so no index goes stale as the list shrinks.
// An empty list is left as it is.
void CodexModal::clear_rows() {
    while (rows_->child_count() > 0) rows_->remove_child(*rows_->child(rows_->child_count() - 1));
}

// Rows scrolled out of sight are not drawn: a long diary holds hundreds.
void CodexModal::cull_rows() {
    // The strip reaches 40 beyond the view on both sides, so rows are shown shortly before they
    // scroll in. With a scroll of 300 and a view of 500 it runs from 260 to 840. If rows_ sits at
    // 12, a row at 180 that is 60 high ends at 252 and is hidden, while one at 825 starts at 837
    // and is shown.
    const float top = scroll_->scroll() - 40;
    const float bottom = scroll_->scroll() + scroll_->size().y + 40;
    const float base = rows_->position.y;
    // Only direct children are tested. The character grid is one child, so it is shown or hidden
    // as a whole.
    for (const auto& child : rows_->children()) {
        Control* row = child->as_control();
        if (!row) continue;
        const float y0 = base + row->position.y;
        // The row stays in the list and only its alpha changes, so the positions and the scroll
        // length hold. This writes 0 or 1 on every step, so a row's own modulate alpha cannot be
        // used for another effect.
        row->modulate.a = (y0 + row->size().y < top || y0 > bottom) ? 0.0f : 1.0f;
    }
}

// Runs on each step, so freshly built rows and any kind of scrolling are covered without a call
// from those places.
void CodexModal::step(double) { cull_rows(); }

// Rows ------------------------------------------------------------------------------

Label& CodexModal::add_heading(std::string text) {
    return add_label(*rows_, "CodexHeading", std::move(text), ThemeHelper::sans_bold(), 20, COL_GOLD, true);
}

void CodexModal::add_item_row(const std::string& name, const std::string& icon, Color accent, bool unlocked,
                              const std::string& title, const std::string& description) {
    // The flag only chooses the look: a locked row gets a darker fill and a thinner, fainter
    // border. The caller has to pass the matching accent and texts, as build_trophies and
    // build_endings do.
    auto box = unlocked ? ThemeHelper::make_panel(Color::hex("142129"), accent.with_alpha(0.55f), 14, 2)
                        : ThemeHelper::make_panel(Color::hex("0E161B"), accent.with_alpha(0.2f), 14, 1);
    box->content_margin = {12, 14, 16, 12};
    auto& row = rows_->add<Panel>(name, box);
    row.mouse_filter = MouseFilter::Pass;
    auto& line = row.add<HBox>(name + "Line");
    line.set_anchors_preset(Preset::FullRect);
    line.separation = 14;
    line.mouse_filter = MouseFilter::Ignore;

    // A corner radius of half the side, 29 on 58, makes the badge round.
    auto badge_box = ThemeHelper::make_panel(COL_BG_DARK, accent, BADGE / 2, 2);
    badge_box->content_margin = {12, 12, 12, 12};
    auto& badge = line.add<Panel>(name + "Badge", badge_box);
    badge.custom_minimum_size = {BADGE, BADGE};
    // Without fill the badge keeps its square size and sits in the middle when long text makes the
    // row taller.
    badge.v_flags.fill = false;
    badge.v_flags.align = Anchor::Center;
    badge.mouse_filter = MouseFilter::Ignore;
    auto& image = badge.add<ImageRect>(name + "Icon");
    image.set_path(icon);
    image.stretch = StretchMode::KeepCentered;
    // A locked icon has its own darker tint, while the badge's border still takes the accent
    // passed in.
    image.tint = unlocked ? accent : LOCKED_ICON;
    image.set_anchors_preset(Preset::FullRect);
    image.mouse_filter = MouseFilter::Ignore;

    auto& text = line.add<VBox>(name + "Text");
    text.h_flags.expand = true;
    text.v_flags.fill = false;
    text.v_flags.align = Anchor::Center;
    text.separation = 3;
    text.mouse_filter = MouseFilter::Ignore;
    add_label(text, name + "Title", title, ThemeHelper::sans_bold(), 18, unlocked ? COL_CREAM : LOCKED_TITLE, true);
    auto& desc = add_label(text, name + "Desc", description, ThemeHelper::sans_med(), 15,
                           unlocked ? COL_CREAM_MUTED : LOCKED_DESC, true);
    desc.line_spacing = 2;
}

void CodexModal::build_diary() {
    // Calling an empty std::function would throw, hence the test. The source is asked once per
    // build and the result kept, so the count in the heading and the rows come from the same list.
    const std::vector<StoryLogEntry> diary = diary_source_ ? diary_source_() : std::vector<StoryLogEntry>{};
    // Added before the check for an empty diary, so that case shows a count of 0 above the hint.
    add_heading("Hikaye Zincirleri & Karar Günlüğü (" + count_of(diary.size()) + " Kayıt)");
    if (diary.empty()) {
        auto& empty = add_label(*rows_, "CodexDiaryEmpty", EMPTY_DIARY_TEXT, ThemeHelper::sans_med(), 17,
                                COL_CREAM_MUTED, true);
        empty.line_spacing = 3;
        return;
    }
    for (std::size_t i = 0; i < diary.size(); ++i) {
        const StoryLogEntry& e = diary[i];
        const Color colour = color_of(e.color);
        auto box = ThemeHelper::make_panel(Color::hex("111D24"), colour.with_alpha(0.55f), 12, 2);
        box->content_margin = {10, 14, 14, 12};
        // The index keeps the names apart even when two entries have the same tag and text.
        const std::string name = "CodexDiaryEntry" + std::to_string(i);
        auto& row = rows_->add<Panel>(name, box);
        row.mouse_filter = MouseFilter::Pass;
        auto& col = row.add<VBox>(name + "Column");
        col.set_anchors_preset(Preset::FullRect);
        col.separation = 4;
        col.mouse_filter = MouseFilter::Ignore;
        add_label(col, name + "Tag",
                  "⚡ " + e.tag + "  •  SEZON " + std::to_string(e.season) + " (" + e.chapter + ")",
                  ThemeHelper::cond_bold(), 18, colour.lightened(0.28f), true);
        auto& text = add_label(col, name + "Text", e.text, ThemeHelper::sans_med(), 16, COL_CREAM, true);
        text.line_spacing = 2;
    }
}

void CodexModal::build_trophies() {
    const auto& trophies = context().content.TROPHIES();
    const auto& profile = context().profile;
    // The first number is the size of the profile's unlocked list, the second the size of the
    // content's table, so the total follows the table.
    add_heading("Kazanılan Kupalar: " + count_of(profile.data().unlocked_trophies.size()) + " / " +
                count_of(trophies.size()));
    for (const Trophy& t : trophies) {
        const bool won = profile.has_trophy(t.id);
        // A locked trophy hides its name but still shows its description.
        add_item_row("CodexTrophy_" + t.id, icon_path(t.icon), won ? COL_GOLD : LOCKED_ACCENT, won,
                     won ? t.name : "??? (Kilitli Kupa)", t.desc);
    }
}

void CodexModal::build_endings() {
    const auto& content = context().content;
    const auto& profile = context().profile;
    add_heading("Keşfedilen Kovulma Sonları: " + count_of(profile.data().unlocked_endings.size()) + " / " +
                count_of(content.ENDINGS().size()));
    for (const Ending& e : content.ENDINGS()) {
        // Stays null when no pillar has the ending's id. The row then gets an empty icon path, and
        // the raw pillar id takes the place of the name in a locked title.
        const PillarInfo* pillar = nullptr;
        for (const PillarInfo& p : content.PILLAR_INFO())
            if (p.id == e.pillar) pillar = &p;
        const std::string icon = pillar ? icon_path(pillar->icon) : std::string();
        const std::string pillar_name = pillar ? pillar->name : e.pillar;
        // A found ending shows its own accent, subtitle and newspaper text. A locked one gives
        // away only its pillar, through the icon and the title, above a hint that is the same for
        // all.
        if (profile.has_ending(e.id))
            add_item_row("CodexEnding_" + e.id, icon, color_of(e.accent), true, e.subtitle, e.newspaper);
        else
            add_item_row("CodexEnding_" + e.id, icon, LOCKED_ACCENT, false, "??? (" + pillar_name + " Sınırı)",
                         LOCKED_ENDING_TEXT);
    }
}

void CodexModal::build_characters() {
    const auto& profile = context().profile;
    // The total is the constant, not a count of the table, so it has to be kept equal to the
    // number of characters the loop below gives a card.
    add_heading("Tanışılan Kulüp Figürleri: " + count_of(profile.data().discovered_characters.size()) + " / " +
                std::to_string(CHARACTER_COUNT));
    auto& grid = rows_->add<Grid>("CodexCharacterGrid");
    grid.columns = 2;
    grid.h_separation = 12;
    grid.v_separation = 12;
    grid.mouse_filter = MouseFilter::Pass;
    for (const Character& c : context().content.CHARACTERS()) {
        // This entry gets no card, so it does not belong in CHARACTER_COUNT either.
        if (c.id == "matchday") continue;
        const bool met = profile.is_character_discovered(c.id);
        auto box = met ? ThemeHelper::make_panel(Color::hex("15222A"), color_of(c.accent), 14, 2)
                       : ThemeHelper::make_panel(Color::hex("0F171C"), Color::hex("28353D"), 14, 2);
        box->content_margin = {10, 10, 10, 12};
        const std::string name = "CodexCharacter_" + c.id;
        auto& card = grid.add<Panel>(name, box);
        card.h_flags.expand = true;
        card.mouse_filter = MouseFilter::Pass;
        auto& col = card.add<VBox>(name + "Column");
        col.set_anchors_preset(Preset::FullRect);
        col.separation = 4;
        col.mouse_filter = MouseFilter::Ignore;
        auto& portrait = col.add<ImageRect>(name + "Portrait");
        portrait.set_path(portrait_path(c.portrait));
        portrait.stretch = StretchMode::Cover;
        // The same portrait is set in both cases; the dark tint leaves only a shape of someone not
        // yet met.
        portrait.tint = met ? Color::white() : SILHOUETTE;
        portrait.custom_minimum_size = {0, PORTRAIT_HEIGHT};
        portrait.mouse_filter = MouseFilter::Ignore;
        add_label(col, name + "Name", met ? c.name : "GİZLİ KİŞİ", ThemeHelper::cond_bold(), 21,
                  met ? COL_CREAM : Color::hex("5E6B73"), true, HAlign::Center);
        add_label(col, name + "Role", met ? c.role : "Henüz tanışılmadı", ThemeHelper::sans_med(), 15,
                  met ? COL_CREAM_MUTED : Color::hex("434E55"), true, HAlign::Center);
    }
}

void CodexModal::build_stats() {
    const ProfileData& d = context().profile.data();
    add_heading("Tüm Dönemler Kariyer Özeti");
    // The values become text here, so they are as fresh as the last switch to this tab. A best
    // season of 0 is shown as 1, and 12 wins, 5 draws and 3 losses read "12G  •  5B  •  3M". The
    // totals of 8 are fixed text and must be changed along with the tables of endings and
    // trophies.
    const std::pair<const char*, std::string> rows[] = {
        {"Toplam Dönem (Teknik Direktörlük)", std::to_string(d.reign_count)},
        {"En Uzun Dönem Rekoru", std::to_string(d.best_weeks) + " Hafta"},
        {"En Yüksek Sezon", "Sezon " + std::to_string(std::max<std::int64_t>(1, d.best_seasons))},
        {"Toplam Verilen Karar", std::to_string(d.total_cards_played) + " Kart"},
        {"Toplam Maç Karnesi", std::to_string(d.total_wins) + "G  •  " + std::to_string(d.total_draws) + "B  •  " +
                                   std::to_string(d.total_losses) + "M"},
        {"Keşfedilen Sonlar", count_of(d.unlocked_endings.size()) + " / 8"},
        {"Kazanılan Kupalar", count_of(d.unlocked_trophies.size()) + " / 8"},
    };
    int i = 0;
    for (const auto& [label, value] : rows) {
        auto box = ThemeHelper::make_panel(Color::hex("142129"), COL_GOLD.with_alpha(0.22f), 12, 1);
        box->content_margin = {14, 16, 16, 14};
        const std::string name = "CodexStat" + std::to_string(i++);
        auto& row = rows_->add<Panel>(name, box);
        row.mouse_filter = MouseFilter::Pass;
        auto& line = row.add<HBox>(name + "Line");
        line.set_anchors_preset(Preset::FullRect);
        line.separation = 12;
        line.alignment = Anchor::Center;
        line.mouse_filter = MouseFilter::Ignore;
        auto& l = add_label(line, name + "Label", label, ThemeHelper::sans_med(), 17, COL_CREAM_MUTED, true);
        // The label takes the spare width and may wrap, which pushes the value to the right edge;
        // the value does not wrap, so a figure stays on one line.
        l.h_flags.expand = true;
        l.v_flags.fill = false;
        l.v_flags.align = Anchor::Center;
        auto& v = add_label(line, name + "Value", value, ThemeHelper::cond_bold(), 24, COL_GOLD_BRIGHT, false,
                            HAlign::Right);
        v.v_flags.fill = false;
        v.v_flags.align = Anchor::Center;
    }
}

}  // namespace veldar
