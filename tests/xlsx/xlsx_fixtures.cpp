#include "xlsx/xlsx_fixtures.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <stdexcept>

#include "support/temp_dir.h"

namespace bv::test {

void write_zip(const std::filesystem::path& path, const ZipEntries& entries, bool store) {
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::filesystem::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("could not create " + path.string());
    for (const auto& [name, content] : entries) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_discard(archive);
            throw std::runtime_error("could not add " + name);
        }
        if (store)
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("could not write " + path.string());
}

ZipEntries read_zip(const std::filesystem::path& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        throw std::runtime_error("could not open " + path.string());
    ZipEntries out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        std::string content(static_cast<std::size_t>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, content.data(), content.size());
        zip_fclose(file);
        out[stat.name] = content;
    }
    zip_discard(archive);
    return out;
}

void patch_zip_entry(std::string& archive, const std::string& name, ZipHeaderField field,
                     std::uint32_t value) {
    // Where the fields lie after each header's signature, and where the name starts.
    struct Header {
        std::string signature;
        std::size_t crc, size, name;
    };
    const Header headers[] = {{std::string("PK\x03\x04", 4), 14, 22, 30},
                              {std::string("PK\x01\x02", 4), 16, 24, 46}};
    for (const Header& header : headers) {
        bool patched = false;
        for (std::size_t at = archive.find(header.signature); at != std::string::npos;
             at = archive.find(header.signature, at + 1)) {
            if (archive.compare(at + header.name, name.size(), name) != 0)
                continue;
            const std::size_t offset = at + (field == ZipHeaderField::Crc ? header.crc : header.size);
            for (int i = 0; i < 4; ++i)
                archive[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
            patched = true;
        }
        if (!patched)
            throw std::runtime_error("no header of " + name + " to patch");
    }
}

ZipEntries minimal_workbook(const std::string& sheet_data, const std::string& shared_strings,
                            const std::string& extra_sheet_children) {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    ZipEntries parts;
    parts["[Content_Types].xml"] =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
        R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
        R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
        R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
        R"(</Types>)";
    parts["_rels/.rels"] =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
        R"(</Relationships>)";
    parts["xl/workbook.xml"] =
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns=")" + main + R"(" xmlns:r=")" + rel +
        R"("><sheets><sheet name="Draws" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    parts["xl/_rels/workbook.xml.rels"] =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
        R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
        R"(</Relationships>)";
    parts["xl/worksheets/sheet1.xml"] = R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns=")" + main +
                                        R"(">)" + extra_sheet_children + "<sheetData>" + sheet_data +
                                        "</sheetData></worksheet>";
    parts["xl/sharedStrings.xml"] =
        R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns=")" + main + R"(">)" + shared_strings + "</sst>";
    // Style 0 general, 1 a built-in date (14), 2 a custom date code, 3 a plain number format.
    parts["xl/styles.xml"] = R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns=")" + main +
                             R"("><numFmts count="2"><numFmt numFmtId="164" formatCode="ddd, d mmm yyyy"/>)"
                             R"(<numFmt numFmtId="165" formatCode="&quot;No.&quot; 0"/></numFmts>)"
                             R"(<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/>)"
                             R"(<xf numFmtId="165"/></cellXfs></styleSheet>)";
    return parts;
}

std::string run_openpyxl(const std::filesystem::path& path, const std::string& body) {
    TempDir dir;
    auto script = dir / "script.py";
    write_text_file(script, "import sys, datetime, openpyxl\npath = sys.argv[1]\n" + body + "\n");
    ProcessResult result =
        run_process(std::string(BV_PYTHON3) + " '" + script.string() + "' '" + path.string() + "'");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return result.out;
}

CellValue CellValue::of(const xlsx::CellView& view) {
    CellValue out;
    out.kind = view.kind;
    out.integer = view.integer;
    out.real = view.real;
    out.boolean = view.boolean;
    out.text = std::string(view.text);
    out.date_time = view.date_time;
    return out;
}

xlsx::CellView CellValue::view() const {
    xlsx::CellView out;
    out.kind = kind;
    out.integer = integer;
    out.real = real;
    out.boolean = boolean;
    out.text = text;
    out.date_time = date_time;
    return out;
}

CellValue CellValue::of_integer(std::int64_t value) {
    CellValue out;
    out.kind = xlsx::CellKind::Integer;
    out.integer = value;
    return out;
}

CellValue CellValue::of_real(double value) {
    CellValue out;
    out.kind = xlsx::CellKind::Real;
    out.real = value;
    return out;
}

CellValue CellValue::of_text(std::string value) {
    CellValue out;
    out.kind = xlsx::CellKind::Text;
    out.text = std::move(value);
    return out;
}

CellValue CellValue::of_boolean(bool value) {
    CellValue out;
    out.kind = xlsx::CellKind::Boolean;
    out.boolean = value;
    return out;
}

CellValue CellValue::of_date_time(const xlsx::DateTime& value) {
    CellValue out;
    out.kind = xlsx::CellKind::DateTime;
    out.date_time = value;
    return out;
}

CellValue CellValue::of_error(std::string code) {
    CellValue out;
    out.kind = xlsx::CellKind::Error;
    out.text = std::move(code);
    return out;
}

}  // namespace bv::test

namespace bv::test::cells {

std::string number(const std::string& ref, const std::string& value) {
    return "<c r=\"" + ref + "\"><v>" + value + "</v></c>";
}

std::string text(const std::string& ref, const std::string& value) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>";
}

std::string date(const std::string& ref, int serial) {
    return "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(serial) + "</v></c>";
}

std::string boolean(const std::string& ref, bool value) {
    return "<c r=\"" + ref + "\" t=\"b\"><v>" + (value ? "1" : "0") + "</v></c>";
}

std::string row(int index, const std::string& cells) {
    return "<row r=\"" + std::to_string(index) + "\">" + cells + "</row>";
}

}  // namespace bv::test::cells
