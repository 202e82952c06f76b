/*
 * Asks whether a saved run may be thrown away and records the answers that come back. Both signals
 * of the modal append a word to one list, so a missing, doubled or wrong answer shows up in a
 * single comparison. The answer arrives after the closing animation, so each test has to let time
 * run before reading it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ModalTestSupport.h"
#include "ScreenFixture.h"
#include "ui/screens/DiscardRunModal.h"

namespace veldar {
namespace {

using testing::click;
using testing::click_at;
using testing::text_of;

class DiscardRunTest : public testing::ScreenTest {
protected:
    // Connects both signals once, on first use, so reopening the modal in a test cannot double the
    // answers.
    DiscardRunModal& modal() {
        if (!modal_) {
            modal_ = &column().add<DiscardRunModal>(context);
            links.push_back(modal_->confirmed.connect([this] { answers.push_back("confirmed"); }));
            links.push_back(modal_->cancelled.connect([this] { answers.push_back("cancelled"); }));
        }
        return *modal_;
    }
    void ask() {
        modal().ask("T.D. Kaan Yücel • TOROS DEMİRSPOR • SEZON 2");
        run(0.5);
    }
    std::vector<std::string> answers;
    std::vector<Connection> links;

private:
    DiscardRunModal* modal_ = nullptr;
};

TEST_F(DiscardRunTest, AsksWithTheRunItWouldThrowAway) {
    ask();
    EXPECT_EQ(text_of(tree, "DiscardRunQuestion"), "Kayıtlı kariyer silinsin mi?");
    EXPECT_EQ(text_of(tree, "DiscardRunLine"), "T.D. Kaan Yücel • TOROS DEMİRSPOR • SEZON 2");
    EXPECT_EQ(text_of(tree, "DiscardRunConfirmButton"), "SİL VE BAŞLA");
    EXPECT_EQ(text_of(tree, "DiscardRunCancelButton"), "VAZGEÇ");
}

TEST_F(DiscardRunTest, EachAnswerClosesFirstAndIsSaidOnce) {
    ask();
    click(tree, "DiscardRunConfirmButton");
    // The sheet is still on its way out, so this press finds a button but must not add an answer.
    click(tree, "DiscardRunConfirmButton");  // a second press during the exit
    EXPECT_TRUE(answers.empty()) << "the answer comes after the exit";
    run(0.4);
    EXPECT_FALSE(modal().visible);
    EXPECT_EQ(answers, std::vector<std::string>{"confirmed"});

    struct Case {
        const char* name;
        std::function<void(SceneTree&)> act;
    };
    // Three ways of backing out, all of which must count as "cancelled" and never as consent.
    for (const Case& c : {Case{"the cancel button", [](SceneTree& t) { click(t, "DiscardRunCancelButton"); }},
                          Case{"Escape", [](SceneTree& t) { t.key(Key::Escape); }},
                          Case{"beside the sheet", [](SceneTree& t) { click_at(t, {8, 8}); }}}) {
        SCOPED_TRACE(c.name);
        // Empties the list left by the confirmation or the previous case before the same modal is
        // opened again.
        answers.clear();
        ask();
        c.act(tree);
        run(0.4);
        EXPECT_FALSE(modal().visible);
        EXPECT_EQ(answers, std::vector<std::string>{"cancelled"});
    }
}

}  // namespace
}  // namespace veldar
