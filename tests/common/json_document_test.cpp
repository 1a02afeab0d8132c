#include "common/json_document.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/atomic_file.h"
#include "common/errors.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

// The stored layout must be byte-for-byte what json.dumps(indent=2, ensure_ascii=True) writes.
TEST(JsonDocument, DumpMatchesTheIndentedAsciiForm) {
    Json value = Json::parse(R"({"name": "Zoë 🎲", "empty_list": [], "empty_object": {},
        "nested": {"lines": [[1, 2], [3]], "ok": true, "none": null}, "real": 10.0, "price": 1.2})");
    std::string expected =
        "{\n"
        "  \"name\": \"Zo\\u00eb \\ud83c\\udfb2\",\n"
        "  \"empty_list\": [],\n"
        "  \"empty_object\": {},\n"
        "  \"nested\": {\n"
        "    \"lines\": [\n"
        "      [\n"
        "        1,\n"
        "        2\n"
        "      ],\n"
        "      [\n"
        "        3\n"
        "      ]\n"
        "    ],\n"
        "    \"ok\": true,\n"
        "    \"none\": null\n"
        "  },\n"
        "  \"real\": 10.0,\n"
        "  \"price\": 1.2\n"
        "}";
    EXPECT_EQ(dump_json_document(value), expected);
}

TEST(JsonDocument, DumpAgreesWithPythonOnAwkwardValues) {
    Json value =
        Json::parse(R"(["tab\tnew\nline", "\u007f", "quote\"slash\\/", 1e16, 0.0001, 123456789012, -0.5])");
    bv::test::TempDir dir;
    bv::test::write_text_file(dir / "in.json", value.dump());
    auto result = bv::test::run_process(
        std::string(BV_PYTHON3) +
        " -c 'import json,sys; sys.stdout.write(json.dumps(json.load(open(sys.argv[1])),"
        " indent=2, ensure_ascii=True))' '" +
        (dir / "in.json").string() + "'");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(dump_json_document(value), result.out);
}

TEST(JsonDocument, KeysKeepTheirOrderAndUnknownKeysSurviveARoundTrip) {
    bv::test::TempDir dir;
    auto path = dir / "doc.json";
    bv::test::write_text_file(path, R"({"zeta": 1, "custom": {"b": 2, "a": 1}, "alpha": [true]})");
    auto doc = read_json_document(path);
    ASSERT_TRUE(doc);
    (*doc)["added"] = "x";
    write_json_document(path, *doc);
    EXPECT_EQ(bv::test::read_text_file(path),
              "{\n  \"zeta\": 1,\n  \"custom\": {\n    \"b\": 2,\n    \"a\": 1\n  },\n  \"alpha\": [\n    "
              "true\n  ],\n"
              "  \"added\": \"x\"\n}");
}

TEST(JsonDocument, MissingAndInvalidDocumentsReadAsDefaults) {
    bv::test::TempDir dir;
    EXPECT_FALSE(read_json_document(dir / "missing.json"));
    bv::test::write_text_file(dir / "bad.json", "{not json");
    EXPECT_FALSE(read_json_document(dir / "bad.json"));
    bv::test::write_text_file(dir / "empty.json", "");
    EXPECT_FALSE(read_json_document(dir / "empty.json"));
}

TEST(JsonDocument, AnUnreadableDocumentIsKeptAsideBeforeItIsReplaced) {
    bv::test::TempDir dir;
    auto path = dir / "line_vault.json";
    bv::test::write_text_file(path, "{\"saved_lines\": [truncated");
    write_json_document(path, Json::object({{"saved_lines", Json::array()}}));

    int corrupt_copies = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        auto name = entry.path().filename().string();
        if (name.rfind("line_vault.json.corrupt-", 0) == 0) {
            ++corrupt_copies;
            EXPECT_EQ(bv::test::read_text_file(entry.path()), "{\"saved_lines\": [truncated");
            EXPECT_EQ(name.size(), std::string("line_vault.json.corrupt-20261220-204500").size());
        }
    }
    EXPECT_EQ(corrupt_copies, 1);
    EXPECT_EQ(bv::test::read_text_file(path), "{\n  \"saved_lines\": []\n}");
}

TEST(JsonDocument, AValidDocumentIsReplacedWithoutACopy) {
    bv::test::TempDir dir;
    auto path = dir / "doc.json";
    write_json_document(path, Json::array({1}));
    write_json_document(path, Json::array({2}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporaryBehind) {
    bv::test::TempDir dir;
    auto path = dir / "doc.json";
    write_file_atomic(path, "old");
    // A target that is a folder cannot be replaced by a file: the rename fails.
    auto folder_target = dir / "folder";
    fs::create_directory(folder_target);
    fs::create_directory(folder_target / "keep");
    EXPECT_THROW(write_file_atomic(folder_target, "new"), IoError);
    EXPECT_EQ(bv::test::read_text_file(path), "old");
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
}

TEST(AtomicFile, WritingIntoAMissingFolderFailsWithAClearError) {
    bv::test::TempDir dir;
    try {
        write_file_atomic(dir / "nope" / "doc.json", "x");
        FAIL() << "expected IoError";
    } catch (const IoError& error) {
        std::string expected = "Could not save " + (dir / "nope" / "doc.json").string() + ": ";
        EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected);
    }
}

TEST(AtomicFile, ReadingPastTheSizeCapFails) {
    bv::test::TempDir dir;
    bv::test::write_text_file(dir / "big", std::string(2048, 'x'));
    EXPECT_THROW(read_file_bytes(dir / "big", 1024), IoError);
    EXPECT_EQ(read_file_bytes(dir / "big", 4096).size(), 2048u);
}

}  // namespace
}  // namespace bv
