/*
 * Builds the temporary content tree that the content tests load. The constructor copies the
 * packaged tables, then writes its own decks and arcs, so the cards stay few and known in advance.
 * Tests change files through read, write, write_text and remove, and then call load, which reads
 * the folder as it stands at that moment. The destructor deletes the tree, so a ContentDir must
 * outlive the loads made from it.
 */
#include "ContentFixture.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>

namespace veldar::test {

using nlohmann::json;
namespace fs = std::filesystem;

fs::path packaged_assets() { return VELDAR_TEST_ASSETS_DIR; }

namespace {

// Nested braces become a JSON object when each element is a pair that starts with a string, which
// is how the effects here turn into keys. Broken-content cases edit these sides by name, so both
// must stay valid.
json deck_card(const std::string& chapter, const std::string& id) {
    return json{{"id", id},
                {"chapter", chapter},
                {"character", "hoca_selim"},
                {"text", "Hocam, idman sahası çamur oldu. Antrenmanı salona mı alalım, yoksa yağmura rağmen dışarıda mı çalışalım?"},
                {"left", {{"label", "Salona alın, sakatlık olmasın!"}, {"effects", {{"squad", 5}, {"fans", -3}}}}},
                {"right", {{"label", "Yağmur çamur demeden devam!"}, {"effects", {{"fans", 4}, {"squad", -4}, {"board", 3}}}}}};
}

json fixture_arcs() {
    // Only the left answer queues arc_fx_2, with a delay of 1. That one link is what makes the
    // second card reachable, and a validation case erases it to prove the point.
    json opener = {{"id", "arc_fx_1"},
                   {"arc_id", "fx"},
                   {"arc_step", "1/2"},
                   {"chapter", "summer_camp"},
                   {"character", "genc_emre"},
                   {"text", "Hocam, A takımda bir şans istiyorum."},
                   {"left",
                    {{"label", "Forma senin!"},
                     {"effects", {{"fans", 5}, {"squad", -3}}},
                     {"log", "Gence forma verdin."},
                     {"queue_card", {{"id", "arc_fx_2"}, {"delay", 1}, {"target_chapter", "first_half"}}}}},
                   {"right", {{"label", "Biraz bekle."}, {"effects", {{"board", 4}, {"fans", -3}}}, {"log", "Genci beklettin."}}}};
    // This card is story_only and has no chapter: it is dealt through the queue and not from a
    // chapter's pool.
    json follow = {{"id", "arc_fx_2"},
                   {"arc_id", "fx"},
                   {"arc_step", "2/2"},
                   {"story_only", true},
                   {"character", "merve_kaya"},
                   {"text", "Genç yıldız manşetlerde!"},
                   {"left", {{"label", "Röportaja izin ver."}, {"effects", {{"fans", 6}, {"budget", 4}}}, {"log", "İzin verdin."}}},
                   {"right", {{"label", "Onu koru."}, {"effects", {{"squad", 5}, {"board", 4}}}, {"log", "Onu korudun."}}}};
    return json{{"arcs", json::array({json{{"id", "fx"}, {"title", "FİKSTÜR ZİNCİRİ"}, {"color", "2EC49E"},
                                           {"cards", json::array({opener, follow})}}})}};
}

int fixture_serial = 0;

}  // namespace

ContentDir::ContentDir() {
    // The process id separates test programs running at the same time, and the serial separates
    // folders within one program, as in veldar_content_1234_1 and then veldar_content_1234_2.
    root_ = fs::temp_directory_path() /
            ("veldar_content_" + std::to_string(::getpid()) + "_" + std::to_string(++fixture_serial));
    // Process ids are reused, so a folder left by an earlier run could bear this name. Old files
    // in it would mix with the new ones.
    fs::remove_all(root_);
    fs::create_directories(root_ / "data" / "decks");
    // The iterator does not enter subfolders, so the packaged decks stay behind.
    for (const auto& entry : fs::directory_iterator(packaged_assets() / "data")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        if (entry.path().filename() == "story_arcs.json") continue;
        fs::copy_file(entry.path(), root_ / "data" / entry.path().filename());
    }
    for (auto chapter : CardDatabase::CHAPTER_IDS) {
        const std::string c(chapter);
        // json::array keeps the deck a list even though it holds one card. The ids follow the
        // chapter, as in fx_first_half.
        write("data/decks/" + c + ".json", json::array({deck_card(c, "fx_" + c)}));
    }
    write("data/story_arcs.json", fixture_arcs());
}

ContentDir::~ContentDir() {
    std::error_code ec;
    // The error_code form reports a failed delete through ec instead of throwing, since an
    // exception leaving a destructor would end the program.
    fs::remove_all(root_, ec);
}

json ContentDir::read(const std::string& file) const {
    std::ifstream in(root_ / file);
    // An absent or malformed file makes parse throw, so a test has to edit a file before it breaks
    // the syntax.
    return json::parse(in);
}

void ContentDir::write(const std::string& file, const json& content) const { write_text(file, content.dump(2)); }

void ContentDir::write_text(const std::string& file, const std::string& text) const {
    // Binary mode keeps the bytes as given, which matters to tests that count lines or file size.
    // Truncation drops the old content.
    std::ofstream out(root_ / file, std::ios::binary | std::ios::trunc);
    out << text;
}

void ContentDir::remove(const std::string& file) const { fs::remove(root_ / file); }

std::optional<CardDatabase> ContentDir::load(std::vector<ContentError>& errors) const {
    return CardDatabase::load(DirectorySource(root_), errors);
}

CardDatabase load_fixture() {
    ContentDir dir;
    std::vector<ContentError> errors;
    auto db = dir.load(errors);
    std::string all;
    for (const auto& e : errors) all += e.text() + "\n";
    EXPECT_TRUE(db.has_value()) << all;
    EXPECT_TRUE(errors.empty()) << all;
    // The checks above only record a failure and carry on. With no database to return, going on
    // would read an empty optional, so the program stops here.
    if (!db) std::abort();
    return std::move(*db);
}

}  // namespace veldar::test
