// The core folders stay free of Qt and of the front ends so the headless tool and the
// tests never need a display, and each layer includes only the layers the table in
// src/layers.txt lets it use: the same table CMake draws the link lines from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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

// Where a header comes from, as far as the rules below ask.
bool is_qt_header(const std::string& header) {
    // <QString>, <QtCore/QString>, <QtCore/qstring.h>, <qt6/QtCore/QString> and <qstring.h>.
    static const bv::Regex qt(R"(^(?:qt6/)?(?:Q|Qt[A-Za-z]*/)|^q[a-z0-9_]+\.h$)");
    return qt.search(header).has_value();
}

// A header of Qt's widget module: named in its folder, or found in it when the build knows it.
bool is_qt_widget_header(const std::string& header, const fs::path& qt_widgets_dir) {
    if (header.rfind("QtWidgets/", 0) == 0 || header.rfind("qt6/QtWidgets/", 0) == 0)
        return true;
    return is_qt_header(header) && !qt_widgets_dir.empty() && fs::exists(qt_widgets_dir / header);
}

std::string folder_of(const std::string& header) {
    auto slash = header.find('/');
    return slash == std::string::npos ? std::string() : header.substr(0, slash);
}

bool starts_with(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

struct SourceFile {
    std::string name;  // relative to src/
    std::vector<std::string> includes;
};

std::vector<SourceFile> read_sources(const fs::path& src) {
    const bv::Regex include_line(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    std::vector<SourceFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file() || entry.path().parent_path() == src)
            continue;
        SourceFile file{entry.path().lexically_relative(src).generic_string(), {}};
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (auto match = include_line.search(line))
                file.includes.push_back(match->group(1));
        }
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return files;
}

// The third-party headers an xlsx header brings with it, through the xlsx headers it includes.
std::set<std::string> reached_from_xlsx(const std::string& header, const std::vector<SourceFile>& files,
                                        std::set<std::string>& seen) {
    std::set<std::string> out;
    if (!seen.insert(header).second)
        return out;
    for (const auto& file : files) {
        if (file.name != header)
            continue;
        for (const auto& included : file.includes) {
            if (starts_with(included, "xlsx/")) {
                auto more = reached_from_xlsx(included, files, seen);
                out.insert(more.begin(), more.end());
            } else {
                out.insert(included);
            }
        }
    }
    return out;
}

// "file includes header" for each include a file's place does not allow: in a layer, Qt or
// a layer or front end the table does not give it; in the command-line tool, Qt or the
// shell; in the shell, the command-line tool, and a panel the application that composes
// it, and running state any widget; outside xlsx, pugixml, also through xlsx's headers.
std::vector<std::string> include_violations(const fs::path& src, const std::vector<Layer>& layers,
                                            const fs::path& qt_widgets_dir = {}) {
    std::set<std::string> folders(FRONT_ENDS);
    std::map<std::string, std::set<std::string>> allowed;
    for (const auto& layer : layers) {
        folders.insert(layer.name);
        allowed[layer.name] = layer.uses;
        allowed[layer.name].insert(layer.name);
    }
    const std::vector<SourceFile> files = read_sources(src);
    std::vector<std::string> violations;
    auto refuse = [&](const SourceFile& file, const std::string& what) {
        violations.push_back(file.name + " includes " + what);
    };
    for (const auto& file : files) {
        const std::string place = folder_of(file.name);
        for (const auto& header : file.includes) {
            const std::string folder = folder_of(header);
            if (place == "shell") {
                if (folder == "cli")
                    refuse(file, header);
                else if (starts_with(file.name, "shell/panels/") && starts_with(header, "shell/app/"))
                    refuse(file, header);
                else if (starts_with(file.name, "shell/state/") &&
                         (is_qt_widget_header(header, qt_widgets_dir) ||
                          starts_with(header, "shell/widgets/") || starts_with(header, "shell/panels/") ||
                          starts_with(header, "shell/windows/") || starts_with(header, "shell/app/")))
                    refuse(file, header);
            } else if (place == "cli") {
                if (is_qt_header(header) || folder == "shell")
                    refuse(file, header);
            } else if (allowed.count(place)) {
                if (is_qt_header(header) || (folders.count(folder) && !allowed[place].count(folder)))
                    refuse(file, header);
            }
            if (place == "xlsx")
                continue;
            if (starts_with(header, "pugixml")) {
                refuse(file, header);
            } else if (folder == "xlsx") {
                std::set<std::string> seen;
                for (const auto& reached : reached_from_xlsx(header, files, seen)) {
                    if (starts_with(reached, "pugixml"))
                        refuse(file, reached + " through " + header);
                }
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

TEST_F(Layering, EveryFileIncludesOnlyWhatItsPlaceAllows) {
    EXPECT_EQ(include_violations(src_, layers_, BV_QT_WIDGETS_DIR), std::vector<std::string>{});
}

// A layer that links only to common may not include a sibling, even one its neighbours
// use, nor a front end nor Qt in any spelling; its own folder and third-party headers are
// fine.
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
                              "#include <QString>\n#include <QtCore/qobject.h>\n#include <qglobal.h>\n");
    bv::test::write_text_file(src / "common" / "c.h", "#include \"engine/game_rules.h\"\n");
    EXPECT_EQ(include_violations(src.path(), layers),
              (std::vector<std::string>{
                  "common/c.h includes engine/game_rules.h", "insights/a.cpp includes history/game_history.h",
                  "insights/a.cpp includes shell/app.h", "insights/a.cpp includes QString",
                  "insights/a.cpp includes QtCore/qobject.h", "insights/a.cpp includes qglobal.h"}));
}

// The front ends and the library that hides its XML parser.
TEST(LayeringCheck, HoldsTheFrontEndsAndKeepsPugixmlInsideXlsx) {
    bv::test::TempDir src;
    bv::test::write_text_file(src / "layers.txt", "common:\nxlsx: common\nhistory: xlsx common\n");
    std::vector<Layer> layers = read_layer_table(src / "layers.txt");
    for (const char* folder :
         {"common", "xlsx", "history", "cli", "shell/app", "shell/panels", "shell/state"})
        fs::create_directories(src / folder);
    bv::test::write_text_file(src / "xlsx" / "inner.h", "#include <pugixml.hpp>\n");
    bv::test::write_text_file(src / "xlsx" / "outer.h", "#include \"xlsx/inner.h\"\n");
    bv::test::write_text_file(src / "xlsx" / "clean.h", "#include <string>\n");
    bv::test::write_text_file(
        src / "history" / "h.cpp",
        "#include \"xlsx/outer.h\"\n#include \"xlsx/clean.h\"\n#include <pugixml.hpp>\n");
    bv::test::write_text_file(
        src / "cli" / "c.cpp",
        "#include \"history/h.h\"\n#include \"shell/app/app.h\"\n#include <qstring.h>\n");
    bv::test::write_text_file(
        src / "shell" / "panels" / "p.cpp",
        "#include \"shell/app/app.h\"\n#include \"shell/state/run.h\"\n#include <QLabel>\n");
    bv::test::write_text_file(
        src / "shell" / "state" / "s.h",
        "#include <QObject>\n#include <QtWidgets/QLabel>\n#include \"shell/widgets/w.h\"\n"
        "#include \"cli/command.h\"\n");
    bv::test::write_text_file(src / "shell" / "app" / "app.h", "#include \"shell/panels/p.h\"\n");
    EXPECT_EQ(
        include_violations(src.path(), layers),
        (std::vector<std::string>{
            "cli/c.cpp includes shell/app/app.h", "cli/c.cpp includes qstring.h",
            "history/h.cpp includes pugixml.hpp through xlsx/outer.h", "history/h.cpp includes pugixml.hpp",
            "shell/panels/p.cpp includes shell/app/app.h", "shell/state/s.h includes QtWidgets/QLabel",
            "shell/state/s.h includes shell/widgets/w.h", "shell/state/s.h includes cli/command.h"}));
}

}  // namespace
