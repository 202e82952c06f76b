#pragma once
// A complete, valid content tree in a temporary folder: the packaged tables
// plus one small card per deck and one two-card arc. Tests break one file and
// load it through DirectorySource, as the game would.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/CardDatabase.h"

namespace veldar::test {

std::filesystem::path packaged_assets();

class ContentDir {
public:
    ContentDir();
    ~ContentDir();
    ContentDir(const ContentDir&) = delete;
    ContentDir& operator=(const ContentDir&) = delete;

    // `file` is relative to assets/, as "data/decks/first_half.json".
    nlohmann::json read(const std::string& file) const;
    void write(const std::string& file, const nlohmann::json& content) const;
    void write_text(const std::string& file, const std::string& text) const;
    void remove(const std::string& file) const;

    std::optional<CardDatabase> load(std::vector<ContentError>& errors) const;
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

// A database from the fixture tree; fails the test when it does not load.
CardDatabase load_fixture();

// A suite whose tests read one fixture database, loaded once for the suite.
class FixtureSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db_ = new CardDatabase(load_fixture()); }
    static void TearDownTestSuite() {
        delete db_;
        db_ = nullptr;
    }
    static const CardDatabase& db() { return *db_; }

private:
    static inline CardDatabase* db_ = nullptr;
};

}  // namespace veldar::test
