// The core folders stay free of Qt and of the front ends so the headless tool and the
// tests never need a display, and each layer includes only the layers the table in
// src/layers.txt lets it use: the same table CMake draws the link lines from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/regex.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::set<std::string> FRONT_ENDS = {"cli", "shell"};

struct Layer {
    std::string name;
    std::set<std::string> uses;
};

// The table's layers, lowest first; a layer line is "name: used used ...".
std::vector<Layer> read_layer_table(const fs::path& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    const bv::Regex layer_line(R"(^([a-z]+):([a-z \t]*)$)");
    const bv::Regex word(R"([a-z]+)");
    std::vector<Layer> layers;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        auto match = layer_line.search(line);
        if (!match) {
            ADD_FAILURE() << "not a layer line: " << line;
            continue;
        }
        Layer layer{match->group(1), {}};
        for (const auto& used : word.find_all(match->group(2)))
            layer.uses.insert(used.group(0));
        layers.push_back(std::move(layer));
    }
    return layers;
}

// "file includes header" for each include of Qt or of a layer or front end that the
// file's layer may not use.
std::vector<std::string> include_violations(const fs::path& src, const std::vector<Layer>& layers) {
    std::set<std::string> folders(FRONT_ENDS);
    for (const auto& layer : layers)
        folders.insert(layer.name);
    const bv::Regex include_line(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    std::vector<std::string> violations;
    for (const auto& layer : layers) {
        std::set<std::string> allowed = layer.uses;
        allowed.insert(layer.name);
        for (const auto& entry : fs::recursive_directory_iterator(src / layer.name)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                auto match = include_line.search(line);
                if (!match)
                    continue;
                std::string header = match->group(1);
                auto slash = header.find('/');
                std::string folder = slash == std::string::npos ? std::string() : header.substr(0, slash);
                if (header.rfind("Q", 0) == 0 || (folders.count(folder) && !allowed.count(folder)))
                    violations.push_back(entry.path().lexically_relative(src).generic_string() +
                                         " includes " + header);
            }
        }
    }
    return violations;
}

class Layering : public testing::Test {
protected:
    const fs::path src_ = fs::path(BV_SOURCE_DIR) / "src";
    const std::vector<Layer> layers_ = read_layer_table(src_ / "layers.txt");
};

TEST_F(Layering, EveryFolderOfTheSourcesIsALayerOrAFrontEnd) {
    std::set<std::string> known(FRONT_ENDS);
    for (const auto& layer : layers_)
        known.insert(layer.name);
    for (const auto& entry : fs::directory_iterator(src_)) {
        if (!entry.is_directory())
            continue;
        EXPECT_TRUE(known.count(entry.path().filename().string()))
            << entry.path() << " is neither a layer of the table nor a front end";
    }
    for (const auto& layer : layers_)
        EXPECT_TRUE(fs::is_directory(src_ / layer.name)) << layer.name << " has no folder";
}

TEST_F(Layering, ALayerUsesOnlyLayersListedBeforeIt) {
    ASSERT_FALSE(layers_.empty());
    std::set<std::string> below;
    for (const auto& layer : layers_) {
        for (const auto& used : layer.uses)
            EXPECT_TRUE(below.count(used)) << layer.name << " uses " << used;
        below.insert(layer.name);
    }
}

TEST_F(Layering, CoreFoldersIncludeNoQtAndOnlyTheLayersTheyUse) {
    EXPECT_EQ(include_violations(src_, layers_), std::vector<std::string>{});
}

// A layer that links only to common may not include a sibling, even one its neighbours
// use, nor a front end nor Qt; its own folder and third-party headers are fine.
TEST(LayeringCheck, FindsEachIncludeTheTableDoesNotAllow) {
    bv::test::TempDir src;
    bv::test::write_text_file(src / "layers.txt",
                              "common:\nengine: common\nhistory: engine common\n"
                              "insights: engine common\n");
    std::vector<Layer> layers = read_layer_table(src / "layers.txt");
    for (const auto& layer : layers)
        fs::create_directories(src / layer.name);
    bv::test::write_text_file(src / "insights" / "a.cpp",
                              "#include \"insights/a.h\"\n#include <vector>\n#include \"engine/b.h\"\n"
                              "#include \"history/game_history.h\"\n#include \"shell/app.h\"\n"
                              "#include <QString>\n");
    bv::test::write_text_file(src / "common" / "c.h", "#include \"engine/game_rules.h\"\n");
    EXPECT_EQ(include_violations(src.path(), layers),
              (std::vector<std::string>{
                  "common/c.h includes engine/game_rules.h", "insights/a.cpp includes history/game_history.h",
                  "insights/a.cpp includes shell/app.h", "insights/a.cpp includes QString"}));
}

}  // namespace
