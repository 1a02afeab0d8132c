// The core folders stay free of Qt and of the shell so the headless tool and the
// tests never need a display; the layers only include downward.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "common/regex.h"

namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::set<std::string>> ALLOWED = {
    {"common", {"common"}},
    // The workbook layer knows nothing of games: another project could take it as it is.
    {"xlsx", {"common", "xlsx"}},
    {"engine", {"common", "engine"}},
    {"history", {"common", "xlsx", "engine", "history"}},
    {"official", {"common", "engine", "history", "official"}},
    {"insights", {"common", "engine", "history", "insights"}},
    {"vault", {"common", "engine", "vault"}},
    {"accounts", {"common", "engine", "accounts"}},
    {"maintenance", {"common", "engine", "maintenance"}},
    {"workflows",
     {"common", "xlsx", "engine", "history", "official", "insights", "vault", "accounts", "maintenance",
      "workflows"}},
};

TEST(Layering, CoreFoldersIncludeNoQtAndOnlyLowerLayers) {
    bv::Regex include_line(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    fs::path src = fs::path(BV_SOURCE_DIR) / "src";
    for (const auto& [layer, allowed] : ALLOWED) {
        if (!fs::exists(src / layer))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(src / layer)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                auto match = include_line.search(line);
                if (!match)
                    continue;
                std::string header = match->group(1);
                EXPECT_NE(header.rfind("Q", 0), 0u) << entry.path() << " includes " << header;
                auto slash = header.find('/');
                if (slash == std::string::npos)
                    continue;
                std::string folder = header.substr(0, slash);
                if (ALLOWED.count(folder) || folder == "shell" || folder == "cli") {
                    EXPECT_TRUE(allowed.count(folder)) << entry.path() << " includes " << header;
                }
            }
        }
    }
}

}  // namespace
