/*
 * Checks how the panel's texts become numbers for saving. A reading holds either a value or a
 * failure, and the failure is thrown when the reading is dereferenced, so ReadPanel itself returns
 * even for texts that cannot be used. The bytes of an iNES header are a separate reading with
 * failures of their own.
 */
#include "panel/read_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "core/failure.h"

namespace ombrix {
namespace {

// The failure's text, or the value as text: one column for both outcomes.
std::string Outcome(const Reading<std::uint64_t>& reading) {
    try {
        return std::to_string(*reading);
    } catch (const Overflow& overflow) {
        return overflow.text();
    }
}

TEST(ReadPanel, ReadsEachNumberTextAsTheSaveChecksAndTheHeaderTakeIt) {
    struct Case {
        const char* text;
        // The number before rounding or limiting, so it is there even where the whole number
        // fails.
        double checked;
        const char* whole;
    };
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A finite number past 64
    // bits is held at the largest value, while an infinite one fails.
    const Case cases[] = {
        {"", 0, "0"},
        {"12", 12, "12"},
        {"2.5", 2.5, "2"},
        {"3.5", 3.5, "4"},
        {"&h1F", 31, "31"},
        {" 4 0", 40, "40"},
        {"-1", -1, "MAP -1 is below 0"},
        {"1e400", INFINITY, "MAP 1e400 is too large a number"},
        {"1e30", 1e30, "18446744073709551615"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FieldPanel panel;
        panel.SetMapper(c.text);
        PanelValues values = ReadPanel(panel);
        EXPECT_EQ(values.mapper.checked, c.checked);
        EXPECT_EQ(Outcome(values.mapper.whole), c.whole);
    }
}

TEST(ReadPanel, NamesEachNes20FieldByItsKeyAndKeepsWhetherAnEditGaveIt) {
    FieldPanel panel;
    panel.SetNes20(Nes20Field::prgSize, "-8", false);
    panel.SetNes20(Nes20Field::submapper, "3");
    PanelValues values = ReadPanel(panel);
    // Both must be present before the arrows below may be used.
    ASSERT_TRUE(values[Nes20Field::prgSize] && values[Nes20Field::submapper]);
    EXPECT_EQ(Outcome(values[Nes20Field::prgSize]->number.whole), "PRGSIZE -8 is below 0");
    EXPECT_FALSE(values[Nes20Field::prgSize]->edited);
    EXPECT_EQ(*values[Nes20Field::submapper]->number.whole, 3u);
    EXPECT_TRUE(values[Nes20Field::submapper]->edited);
    EXPECT_FALSE(values[Nes20Field::timing]);
}

// The old iNES bytes fail on their own: a count past a byte is no failure of
// the number an NES 2.0 header takes.
TEST(ReadPanel, KeepsTheInesSaveFailureApartFromTheNumbers) {
    struct Case {
        const char* prg;
        const char* mapper;
        const char* failure;  // null: the bytes are read
    };
    const Case cases[] = {
        {"2", "1", nullptr},
        {"300", "1", "PRG count 300 does not fit in a header byte (0 to 255)"},
        {"2", "3e9", "mapper number 3e9 does not fit in 32 bits (-2147483648 to 2147483647)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prg + std::string(" ") + c.mapper);
        FieldPanel panel;
        panel.SetPrg(c.prg);
        // A valid count, so a failure can come from the row's own prg or mapper text alone.
        panel.SetChrs("1");
        panel.SetMapper(c.mapper);
        PanelValues values = ReadPanel(panel);
        // Even 300 is a good whole number here; it is the header byte, ending at 255, that cannot
        // take it.
        EXPECT_NO_THROW(*values.prg.whole);
        if (c.failure == nullptr) {
            EXPECT_FALSE(values.inesSave.failure());
            EXPECT_EQ(values.inesSave->header[prgOffset], 2);
        } else {
            ASSERT_TRUE(values.inesSave.failure());
            EXPECT_EQ(values.inesSave.failure()->text(), c.failure);
            EXPECT_THROW(*values.inesSave, Overflow);
        }
    }
}

}  // namespace
}  // namespace ombrix
