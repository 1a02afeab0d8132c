// A history workbook as a hand edit, another program or a restored backup could leave it.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "fuzz_support.h"
#include "history/excel_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = bv::fuzz::write_scratch_file("workbook.xlsx", bv::fuzz::as_text(data, size));
    try {
        static_cast<void>(bv::read_workbook_rows(path, "Powerball"));
    } catch (const std::exception&) {
        // An unreadable workbook is the "Could not read" status of the caller.
    }
    return 0;
}
