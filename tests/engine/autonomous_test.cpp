#include "engine/autonomous.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/clock.h"
#include "common/json_document.h"
#include "common/regex.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

class RunLog : public testing::Test {
protected:
    std::filesystem::path log_path() const { return workspace_.root() / "auto_history.json"; }
    Json read_log() const { return *read_json_document(log_path()); }
    int kept_copies() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(workspace_.root())) {
            if (entry.path().filename().string().rfind("auto_history.json.corrupt-", 0) == 0)
                ++count;
        }
        return count;
    }

    test::FakeClock clock_{std::chrono::system_clock::from_time_t(1773475507) +
                           std::chrono::milliseconds(250)};
    test::ScopedWorkspace workspace_;
};

TEST_F(RunLog, StartsAnArrayAndAppendsOneEntryPerRunOldestFirst) {
    save_run(workspace_.workspace(), "Saturday Lotto", {{1, 2, 3, 4, 5, 6}, {1, 3, 5, 7, 9, 11, 13, 15}});
    clock_.advance(std::chrono::seconds(5));
    save_run(workspace_.workspace(), "Powerball", {{2, 9, 14, 20, 27, 31, 35}});

    const Json log = read_log();
    ASSERT_TRUE(log.is_array());
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]["game"], "Saturday Lotto");
    EXPECT_EQ(log[0]["lines"], Json::parse("[[1,2,3,4,5,6],[1,3,5,7,9,11,13,15]]"));
    EXPECT_EQ(log[1]["game"], "Powerball");
    std::vector<std::string> keys;
    for (const auto& [key, value] : log[0].items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"time", "game", "lines"}));
    EXPECT_EQ(test::read_text_file(log_path()), dump_json_document(log));
}

TEST_F(RunLog, TimeCarriesMicrosecondsOnlyWhenTheyAreNotZero) {
    save_run(workspace_.workspace(), "Oz Lotto", {});
    clock_.set(std::chrono::system_clock::from_time_t(1773475507));
    save_run(workspace_.workspace(), "Oz Lotto", {});
    const Json log = read_log();
    const Regex with_fraction(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.250000$)");
    const Regex whole_second(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)");
    EXPECT_TRUE(with_fraction.contains(log[0]["time"].get<std::string>())) << log[0]["time"];
    EXPECT_TRUE(whole_second.contains(log[1]["time"].get<std::string>())) << log[1]["time"];
    EXPECT_EQ(log[1]["lines"], Json::array());
}

TEST_F(RunLog, UnreadableLogIsKeptAsideAndReplacedByTheNewEntry) {
    const char* contents[] = {"[{\"game\": \"Saturday Lotto\",", "{\"runs\": []}", "42"};
    for (const char* text : contents) {
        SCOPED_TRACE(text);
        for (const auto& entry : std::filesystem::directory_iterator(workspace_.root())) {
            std::filesystem::remove(entry.path());
        }
        test::write_text_file(log_path(), text);
        save_run(workspace_.workspace(), "Set for Life", {{1, 2, 3, 4, 5, 6, 7}});
        const Json log = read_log();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0]["game"], "Set for Life");
        EXPECT_EQ(kept_copies(), 1);
    }
}

}  // namespace
}  // namespace bv
