/*
 * Pins down how the panel's fields react to assignments: the hm and vm boxes act as a linked pair
 * once one is checked, texts notify on each assignment, and a count replaces a size in bytes.
 * Listeners are called during the assignment itself and may assign fields or remove themselves, so
 * the order of notifications is part of what is tested. The reset tests build on the pair rule,
 * since emptying a linked pair cannot leave both boxes unchecked.
 */
#include "panel/field_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ombrix {
namespace {

using Pair = std::pair<bool, bool>;  // hm, vm

// At most one half of the pair may be true. With both, SetVm would uncheck hm again and the check
// below would fail, because no sequence of assignments here leaves both boxes checked.
FieldPanel PanelWith(Pair pair) {
    FieldPanel panel;
    // Reach the state through real assignments, as a user or a load would.
    if (pair.first) {
        panel.SetHm(true);
    }
    if (pair.second) {
        panel.SetVm(true);
    }
    EXPECT_EQ(Pair(panel.hm(), panel.vm()), pair);
    return panel;
}

Pair PairOf(const FieldPanel& panel) {
    return {panel.hm(), panel.vm()};
}

struct PairCase {
    Pair before;
    PanelField field;
    bool assigned;  // ignored for clicks
    Pair after;
};

// A click assigns the opposite of what the box shows. Once one box is checked, clicking either
// swaps them: at {1, 0} a click on hm assigns false, which checks vm, and a click on vm assigns
// true, which unchecks hm.
TEST(PairRule, AClickSwitchesTheMirroring) {
    for (const PairCase& c : {
             PairCase{{0, 0}, PanelField::hm, {}, {1, 0}},
             PairCase{{0, 0}, PanelField::vm, {}, {0, 1}},
             PairCase{{1, 0}, PanelField::hm, {}, {0, 1}},
             PairCase{{1, 0}, PanelField::vm, {}, {0, 1}},
             PairCase{{0, 1}, PanelField::hm, {}, {1, 0}},
             PairCase{{0, 1}, PanelField::vm, {}, {1, 0}},
         }) {
        SCOPED_TRACE(::testing::Message()
                     << "before " << c.before.first << c.before.second << " click "
                     << (c.field == PanelField::hm ? "hm" : "vm"));
        FieldPanel panel = PanelWith(c.before);
        panel.SetCheck(c.field, !panel.Check(c.field));
        EXPECT_EQ(PairOf(panel), c.after);
    }
}

// Unlike a click, an assignment may repeat the value a box already has, and then nothing changes.
// Assigning false has an effect just where it unchecks the checked box, and then the other takes
// over: {1, 0} with hm := 0 gives {0, 1}.
TEST(PairRule, AssignmentsByOperations) {
    using F = PanelField;
    for (const PairCase& c : {
             PairCase{{0, 0}, F::hm, 1, {1, 0}},
             PairCase{{0, 0}, F::hm, 0, {0, 0}},
             PairCase{{0, 0}, F::vm, 1, {0, 1}},
             PairCase{{0, 0}, F::vm, 0, {0, 0}},
             PairCase{{1, 0}, F::hm, 1, {1, 0}},
             PairCase{{1, 0}, F::hm, 0, {0, 1}},
             PairCase{{1, 0}, F::vm, 1, {0, 1}},
             PairCase{{1, 0}, F::vm, 0, {1, 0}},
             PairCase{{0, 1}, F::hm, 1, {1, 0}},
             PairCase{{0, 1}, F::hm, 0, {0, 1}},
             PairCase{{0, 1}, F::vm, 1, {0, 1}},
             PairCase{{0, 1}, F::vm, 0, {1, 0}},
         }) {
        SCOPED_TRACE(::testing::Message()
                     << "before " << c.before.first << c.before.second << " "
                     << (c.field == F::hm ? "hm" : "vm") << " := " << c.assigned);
        FieldPanel panel = PanelWith(c.before);
        panel.SetCheck(c.field, c.assigned);
        EXPECT_EQ(PairOf(panel), c.after);
    }
}

TEST(PairRule, HandlersRunNestedOnRealChangesOnly) {
    FieldPanel panel;
    std::vector<std::string> seen;
    // The value is read back from the panel inside the notification, so the list shows the state
    // at that moment and not the one after the whole assignment.
    panel.AddListener([&](PanelField field) {
        if (field == PanelField::hm || field == PanelField::vm) {
            seen.push_back(std::string(field == PanelField::hm ? "hm" : "vm") + "=" +
                           std::to_string(panel.Check(field)));
        }
    });
    panel.SetHm(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"hm=1"}));

    seen.clear();
    panel.SetHm(true);  // already checked: nobody hears of it, vm stays
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(PairOf(panel), Pair(1, 0));

    seen.clear();
    panel.SetVm(true);
    // The box that was assigned reports first, and the partner it unchecks reports after it.
    EXPECT_EQ(seen, (std::vector<std::string>{"vm=1", "hm=0"}));

    seen.clear();
    // The step before left hm unchecked, so this assigns the value it already has and the pair
    // stays as it is.
    panel.SetHm(false);  // the pair is linked: unchecking leaves nothing unchecked
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(PairOf(panel), Pair(0, 1));
}

// ClearHeaderFields empties the same, but the file stays: the one the panel
// is for, and the one its fields came from.
TEST(ResetPanel, EmptiesEveryTextAndKeepsALinkedPairLinked) {
    struct Emptying {
        const char* name;
        void (*empty)(FieldPanel&);
        bool keepsFile;
    };
    for (Emptying emptying : {Emptying{"ResetPanel", ResetPanel, false},
                              Emptying{"ClearHeaderFields", ClearHeaderFields, true}}) {
        for (Pair before : {Pair{0, 0}, Pair{1, 0}, Pair{0, 1}}) {
            SCOPED_TRACE(::testing::Message()
                         << emptying.name << " " << before.first << before.second);
            FieldPanel panel = PanelWith(before);
            panel.SetMapper("4");
            panel.SetMapname("MMC3");
            panel.SetPrg("2");
            panel.SetChrs("1");
            panel.SetRomPath("/roms/a.nes");
            panel.SetFieldsFrom("/roms/b.nes");
            panel.SetBat(true);
            panel.SetTrain(true);
            panel.SetVram(true);

            emptying.empty(panel);

            // A linked pair ends on vm whichever box was checked, because vm is emptied before hm.
            // From {1, 0}, vm := 0 changes nothing and hm := 0 checks vm; from {0, 1}, vm := 0
            // checks hm and hm := 0 checks vm again.
            bool linked = before != Pair{0, 0};
            EXPECT_EQ(PairOf(panel), linked ? Pair(0, 1) : Pair(0, 0));
            for (PanelField field :
                 {PanelField::mapper, PanelField::mapname, PanelField::prg, PanelField::chrs}) {
                EXPECT_EQ(panel.Text(field), "");
            }
            EXPECT_EQ(panel.romPath(), emptying.keepsFile ? "/roms/a.nes" : "");
            EXPECT_EQ(panel.fieldsFrom(), emptying.keepsFile ? "/roms/b.nes" : "");
            EXPECT_FALSE(panel.bat());
            EXPECT_FALSE(panel.train());
            EXPECT_FALSE(panel.vram());
        }
    }
}

TEST(ResetPanel, AssignsInItsFixedOrderAndEmptiesTheNameLast) {
    FieldPanel panel = PanelWith({0, 1});
    // Checked beforehand so that emptying them is a real change, and done before the listener is
    // added so that the list holds the reset's notifications alone.
    panel.SetBat(true);
    panel.SetTrain(true);
    panel.SetVram(true);
    std::vector<PanelField> order;
    panel.AddListener([&](PanelField field) {
        order.push_back(field);
        if (field == PanelField::mapper) {
            // This nested assignment puts a mapname right after mapper in the list. The reset must
            // empty the name once more at its end, or the looked-up name would remain on an
            // emptied panel.
            panel.SetMapname("name of mapper 0");  // as the name lookup would
        }
    });

    ResetPanel(panel);

    using F = PanelField;
    // The first four entries are the two swaps of the pair: vm off with hm on, then hm off with vm
    // on.
    EXPECT_EQ(order,
              (std::vector<F>{F::vm, F::hm, F::hm, F::vm, F::prg, F::chrs, F::bat, F::romPath,
                              F::train, F::mapper, F::mapname, F::vram, F::mapname}));
    EXPECT_EQ(panel.mapname(), "");
}

TEST(ResetPanel, UnsetsTheNes20FieldsAndTheFormat) {
    FieldPanel panel;
    panel.SetFormat(PanelFormat::nes20);
    panel.SetLoadedNes20(true);
    panel.SetNes20(Nes20Field::submapper, "1");
    // The false marks a value that did not come from an edit, so the reset has to unset both
    // kinds.
    panel.SetNes20(Nes20Field::expansionDevice, "41", false);
    ResetPanel(panel);
    EXPECT_EQ(panel.format(), PanelFormat::asLoaded);
    EXPECT_FALSE(panel.loadedNes20());
    for (std::size_t i = 0; i < nes20FieldCount; ++i) {
        EXPECT_FALSE(panel.Nes20(static_cast<Nes20Field>(i))) << i;
        EXPECT_FALSE(panel.Nes20Edited(static_cast<Nes20Field>(i))) << i;
    }
}

// A count of units and a size in bytes say the same thing; the later one counts.
TEST(FieldPanel, ACountAssignedAfterASizeInBytesReplacesIt) {
    FieldPanel panel;
    // Neither size is a whole number of iNES units: 24576 is one and a half times 16384, and 1024
    // is an eighth of 8192. Each count drops the size of its own kind and leaves the other in
    // place.
    panel.SetNes20(Nes20Field::prgSize, "24576");
    panel.SetNes20(Nes20Field::chrSize, "1024");
    panel.SetChrs("1");
    EXPECT_EQ(panel.Nes20(Nes20Field::prgSize), "24576");
    EXPECT_FALSE(panel.Nes20(Nes20Field::chrSize));
    panel.SetPrg("2");
    EXPECT_FALSE(panel.Nes20(Nes20Field::prgSize));
}

TEST(FieldPanel, StartsAsTheWindowOpens) {
    FieldPanel panel;
    EXPECT_EQ(panel.mapper(), "");
    // A new panel names "No Mapper" while a reset one has an empty name, so the two states differ.
    EXPECT_EQ(panel.mapname(), "No Mapper");
    EXPECT_EQ(panel.prg(), "");
    EXPECT_EQ(panel.chrs(), "");
    EXPECT_EQ(panel.romPath(), "");
    for (PanelField field :
         {PanelField::vram, PanelField::vm, PanelField::hm, PanelField::bat, PanelField::train}) {
        EXPECT_FALSE(panel.Check(field));
    }
}

TEST(FieldPanel, EveryTextAssignmentNotifiesAndKeepsTheTextWhole) {
    FieldPanel panel;
    int mapperNotices = 0;
    panel.AddListener([&](PanelField field) { mapperNotices += field == PanelField::mapper; });
    panel.SetMapper("12345 and more");
    panel.SetMapper("12345 and more");
    // Assigning the same text again still notifies, unlike a check box that already has the value.
    EXPECT_EQ(mapperNotices, 2);
    EXPECT_EQ(panel.mapper(), "12345 and more");
}

TEST(FieldPanel, ARemovedListenerHearsNothingMore) {
    FieldPanel panel;
    int first = 0;
    int second = 0;
    // Declared ahead of the listener and captured by reference, because AddListener returns the id
    // after the lambda has been made.
    FieldPanel::ListenerId id = 0;
    id = panel.AddListener([&](PanelField) {
        ++first;
        panel.RemoveListener(id);  // removing itself while notifications run
    });
    panel.AddListener([&](PanelField) { ++second; });
    panel.SetPrg("1");
    panel.SetPrg("2");
    EXPECT_EQ(first, 1);
    // The second listener still hears the notice during which the first removed itself, so a
    // removal must not disturb the round in progress.
    EXPECT_EQ(second, 2);
}

TEST(ShowCounts, WriteDecimalDigitsWithoutABlank) {
    FieldPanel panel;
    for (auto [count, text] :
         {std::pair<int, const char*>{0, "0"}, {8, "8"}, {64, "64"}, {255, "255"}}) {
        ShowPrgCount(panel, static_cast<std::uint8_t>(count));
        ShowChrCount(panel, static_cast<std::uint8_t>(count));
        EXPECT_EQ(panel.prg(), text);
        EXPECT_EQ(panel.chrs(), text);
    }
}

}  // namespace
}  // namespace ombrix
