#include "common/json_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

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

std::string nested_arrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Without a limit, the library's recursive copies and dumps of such a value ran off the
// end of the stack: a crash of both programs.
TEST(UntrustedJson, NestingDeeperThanTheLimitIsNotValidJsonWithAPlainReason) {
    for (std::string text :
         {nested_arrays(150000), "{\"a\": " + nested_arrays(MAX_JSON_DEPTH) + ", \"b\": 1}"}) {
        JsonParseResult parsed = parse_untrusted_json(text);
        EXPECT_FALSE(parsed.value);
        EXPECT_EQ(parsed.error, "nesting deeper than 256 levels");
    }
    JsonParseResult deepest = parse_untrusted_json(nested_arrays(MAX_JSON_DEPTH));
    ASSERT_TRUE(deepest.value) << deepest.error;
    EXPECT_EQ(dump_json_compact(*deepest.value), nested_arrays(MAX_JSON_DEPTH));
}

// Arrays nested `depth` deep, the innermost empty.
Json nested_value(std::size_t depth) {
    Json value = Json::array();
    for (std::size_t level = 1; level < depth; ++level)
        value = Json::array({std::move(value)});
    return value;
}

// What the writer writes its own reader reads back: an empty innermost container is a
// level like any other.
TEST(UntrustedJson, TheWriterNeverWritesNestingItsReaderRefuses) {
    bv::test::TempDir dir;
    EXPECT_THROW(dump_json_compact(nested_value(MAX_JSON_DEPTH + 1)), IoError);
    EXPECT_THROW(write_json_document(dir / "deep.json", nested_value(MAX_JSON_DEPTH + 1)), IoError);
    EXPECT_FALSE(fs::exists(dir / "deep.json"));
    write_json_document(dir / "deep.json", nested_value(MAX_JSON_DEPTH));
    JsonParseResult read = parse_untrusted_json(bv::test::read_text_file(dir / "deep.json"));
    EXPECT_TRUE(read.value) << read.error;
}

TEST(UntrustedJson, NoFailureOfTheParserEscapesAsAnException) {
    struct Case {
        const char* text;
        const char* reason;
    };
    for (const Case& bad :
         {Case{"[1e400]", "number overflow parsing '1e400'"},
          Case{"{\"x\": -1e999}", "number overflow parsing '-1e999'"},
          Case{"", "syntax error while parsing value - unexpected end of input"},
          Case{"{\"a\": 1} trailing", "syntax error while parsing value - invalid literal"}}) {
        JsonParseResult parsed;
        EXPECT_NO_THROW(parsed = parse_untrusted_json(bad.text)) << bad.text;
        EXPECT_FALSE(parsed.value) << bad.text;
        EXPECT_NE(parsed.error.find(bad.reason), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error.find("[json.exception"), std::string::npos) << parsed.error;
    }
}

TEST(UntrustedJson, WholeNumbersBeyondSixtyFourBitsKeepTheirDigitsThroughARewrite) {
    bv::test::TempDir dir;
    auto path = dir / "line_vault.json";
    bv::test::write_text_file(path, R"({"saved_lines": [], "unknown": 123456789012345678901234567890,
        "negative": [-98765432109876543210987654321], "largest": 18446744073709551615, "real": 1.5e300})");
    auto document = read_json_document(path);
    ASSERT_TRUE(document);
    EXPECT_TRUE(is_raw_json_number((*document)["unknown"]));
    EXPECT_FALSE((*document)["unknown"].is_number()) << "typed readers must not see a rounded number";
    write_json_document(path, *document);
    EXPECT_EQ(bv::test::read_text_file(path),
              "{\n  \"saved_lines\": [],\n  \"unknown\": 123456789012345678901234567890,\n"
              "  \"negative\": [\n    -98765432109876543210987654321\n  ],\n"
              "  \"largest\": 18446744073709551615,\n  \"real\": 1.5e+300\n}");
    EXPECT_EQ(read_json_document(path), document);
}

TEST(UntrustedJson, WritersRefuseNestingBeyondTheLimitWithoutRecursing) {
    Json value = Json::array();
    Json* innermost = &value;
    for (int level = 0; level < 100000; ++level) {
        innermost->push_back(Json::array());
        innermost = &innermost->back();
    }
    EXPECT_THROW(dump_json_document(value), IoError);
    EXPECT_THROW(dump_json_compact(value), IoError);
    bv::test::TempDir dir;
    EXPECT_THROW(write_json_document(dir / "doc.json", value), IoError);
    EXPECT_FALSE(fs::exists(dir / "doc.json"));
}

TEST(UntrustedJson, TheCompactFormHasNoBlanksAndEscapesLikeTheStoredForm) {
    Json value = Json::parse(R"({"a": [1, 2.5, {}], "b": "Zo\u00eb", "c": null})");
    EXPECT_EQ(dump_json_compact(value), R"({"a":[1,2.5,{}],"b":"Zo\u00eb","c":null})");
    EXPECT_EQ(dump_json_compact(Json("plain")), "\"plain\"");
}

struct TruthCase {
    const char* name;
    const char* json;
    bool truthy;
};

class JsonTruthiness : public ::testing::TestWithParam<TruthCase> {};

TEST_P(JsonTruthiness, FollowsLooselyTypedDocuments) {
    EXPECT_EQ(json_truthy(Json::parse(GetParam().json)), GetParam().truthy);
}

INSTANTIATE_TEST_SUITE_P(
    Values, JsonTruthiness,
    ::testing::Values(TruthCase{"null", "null", false}, TruthCase{"false", "false", false},
                      TruthCase{"zero", "0", false}, TruthCase{"real_zero", "0.0", false},
                      TruthCase{"empty_text", "\"\"", false}, TruthCase{"empty_list", "[]", false},
                      TruthCase{"empty_object", "{}", false}, TruthCase{"true", "true", true},
                      TruthCase{"one", "1", true}, TruthCase{"negative_real", "-0.5", true},
                      TruthCase{"text_zero", "\"0\"", true}, TruthCase{"text_false", "\"false\"", true},
                      TruthCase{"blank_text", "\" \"", true}, TruthCase{"list_of_zero", "[0]", true},
                      TruthCase{"object_with_a_key", "{\"a\": 0}", true},
                      TruthCase{"whole_number_beyond_64_bits", "123456789012345678901234567890", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct IntListCase {
    const char* name;
    const char* object;
    std::vector<int> numbers;
};

class JsonIntList : public ::testing::TestWithParam<IntListCase> {};

// Every layer reads stored number lists through this, so a hand-edited list reads the
// same in the store, the command line and the window.
TEST_P(JsonIntList, KeepsWholeNumbersThatFitAnIntAndSkipsTheRest) {
    EXPECT_EQ(json_int_list(Json::parse(GetParam().object), "numbers"), GetParam().numbers);
}

INSTANTIATE_TEST_SUITE_P(
    Values, JsonIntList,
    ::testing::Values(IntListCase{"integers_in_order", R"({"numbers": [7, 1, 45]})", {7, 1, 45}},
                      IntListCase{"whole_reals_count", R"({"numbers": [3.0, 12.0, -4.0]})", {3, 12, -4}},
                      IntListCase{"fractions_texts_and_nulls_skipped",
                                  R"({"numbers": [1.5, "2", null, true, [3], 4]})",
                                  {4}},
                      IntListCase{"beyond_int_skipped",
                                  R"({"numbers": [2147483648, -2147483649, 2147483647, 1e300]})",
                                  {2147483647}},
                      IntListCase{"beyond_64_bits_skipped", R"({"numbers": [18446744073709551615, 5]})", {5}},
                      IntListCase{"missing_key", R"({"other": [1]})", {}},
                      IntListCase{"not_a_list", R"({"numbers": 5})", {}},
                      IntListCase{"not_an_object", R"([1, 2])", {}}),
    [](const auto& info) { return std::string(info.param.name); });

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
