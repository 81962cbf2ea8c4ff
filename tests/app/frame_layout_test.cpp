/*
 * Checks the frame-layout rules that need no window, and the helpers that keep layout and printer
 * settings in a config store. The sash cases trace one dragged position through four rules, and
 * the fitting cases clamp a wanted pane size to the room a frame has. Each store test builds a
 * fresh wxFileConfig over the same file in the test folder's work directory, then reads it through
 * ReadFrameLayout, ReadFrameGeometry or ReadPrinterSettings, or writes it with
 * WritePrinterSettings.
 */
#include "app/frame_layout.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include "support/test_env.h"

namespace {

// Builds a store that reads and writes only the local file work/layout.conf under the test folder.
std::unique_ptr<wxFileConfig> MakeStore()
{
    auto store =
        std::make_unique<wxFileConfig>("t", "t", orvik_test::TestFolder() + "/work/layout.conf",
                                       wxString(), wxCONFIG_USE_LOCAL_FILE);
    // Without this, wxConfig would expand "$PRINTER" in the printer name written later, and the
    // round trip would not return that name unchanged.
    store->SetExpandEnvVars(false);
    return store;
}

} // namespace

TEST(FrameLayout, SashRules)
{
    struct Case {
        int dragged;
        int design_w;
        int tab_h;
        bool multiline;
        int compile_h;
    };
    // Read across each row: design width is the drag but never under 200 (-5 gives 200, 201 gives
    // 201); tab height snaps to 30 up to 37 and to 46 from 38 to 46, then follows the drag (150
    // gives 150); compile height never goes under 3 (2 gives 3).
    const Case cases[] = {
        {-5, 200, 30, false, 3},    {2, 200, 30, false, 3},     {3, 200, 30, false, 3},
        {10, 200, 30, false, 10},   {37, 200, 30, false, 37},   {38, 200, 46, true, 38},
        {40, 200, 46, true, 40},    {45, 200, 46, true, 45},    {46, 200, 46, true, 46},
        {150, 200, 150, true, 150}, {199, 200, 199, true, 199}, {200, 200, 200, true, 200},
        {201, 201, 201, true, 201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragged);
        EXPECT_EQ(c.design_w, DesignPlateWidthAfterDrag(c.dragged));
        EXPECT_EQ(c.tab_h, TabPaneHeightAfterDrag(c.dragged));
        // Wrapping is judged on the snapped tab height, not the raw drag, so a drag of 38 wraps
        // because it becomes 46.
        EXPECT_EQ(c.multiline, TabBarMultilineAfterDrag(TabPaneHeightAfterDrag(c.dragged)));
        EXPECT_EQ(c.compile_h, CompilePlateHeightAfterDrag(c.dragged));
    }
    // At start-up a stored height of 31 already wraps the tabs.
    EXPECT_FALSE(TabBarMultilineAtStart(30));
    // Unlike the drag path, whose heights jump straight from 30 to 46, a stored height is taken as
    // it is.
    EXPECT_TRUE(TabBarMultilineAtStart(31));
}

TEST(FrameLayout, PaneSizesFitTheFrame)
{
    struct Case {
        int wanted;
        int length; // what the frame has for the pane and the documents
        int fitted;
    };
    // Minimum 54, documents 60, as for the Compile Plate.
    const Case cases[] = {
        {120, 900, 120}, // fits
        {900, 700, 640}, // from a bigger screen
        {-80, 700, 54},  // stored negative
        {3, 700, 54},    // below the minimum
        {640, 700, 640}, // just fits
        {120, 100, 40},  // a small frame: the documents keep their room
        {120, 60, 0},    // no room at all
        {120, -10, 0},   // a frame not laid out yet
    };
    // The pane gets max(wanted, 54), capped at length - 60 and never below 0: in 700 the cap is
    // 640, so 900 becomes 640 and 3 becomes 54; in 100 the cap is 40, which wins over the minimum.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wanted << " in " << c.length);
        EXPECT_EQ(c.fitted,
                  FitPaneSize(c.wanted, kCompilePlateMinHeight, c.length, kDocumentsMinHeight));
    }
}

TEST(FrameLayout, EmptyStoreGivesDefaults)
{
    auto store = MakeStore();
    const OrvikFrameLayout layout = ReadFrameLayout(*store);
    EXPECT_TRUE(layout.find_report);
    EXPECT_TRUE(layout.toolbar_shown);
    EXPECT_TRUE(layout.file_toolbar_shown);
    EXPECT_TRUE(layout.design_plate_shown);
    EXPECT_TRUE(layout.compile_plate_shown);
    EXPECT_EQ(200, layout.design_plate_w);
    EXPECT_EQ(1000, layout.design_plate_h);
    EXPECT_EQ(1000, layout.compile_plate_w);
    EXPECT_EQ(120, layout.compile_plate_h);
    EXPECT_EQ(30, layout.file_toolbar_h);
    EXPECT_EQ(0, layout.design_plate_page);
    const OrvikFrameGeometry geometry = ReadFrameGeometry(*store);
    EXPECT_EQ(20, geometry.x);
    EXPECT_EQ(20, geometry.y);
    EXPECT_EQ(760, geometry.w);
    EXPECT_EQ(560, geometry.h);
}

TEST(FrameLayout, SwitchesCountOnlyWhenExactlyOne)
{
    auto store = MakeStore();
    // Only a stored 1 counts as shown; 2 and 0 both read as hidden.
    store->Write("/Toolbar/Display", 2L);
    store->Write("/DesignPlate/Display", 0L);
    store->Write("/CompilePlate/Display", 1L);
    // A stored toolbar height of 10 reads back as 30, the same value an empty store gives.
    store->Write("/FileToolBar/h", 10L);
    const OrvikFrameLayout layout = ReadFrameLayout(*store);
    EXPECT_FALSE(layout.toolbar_shown);
    EXPECT_FALSE(layout.design_plate_shown);
    EXPECT_TRUE(layout.compile_plate_shown);
    EXPECT_EQ(30, layout.file_toolbar_h);
}

TEST(FrameLayout, PrinterMarginsKeepTheirKeyPairing)
{
    auto store = MakeStore();
    OrvikPrinterSettings settings;
    settings.margin_left = 10;
    settings.margin_top = 20;
    settings.margin_right = 30;
    settings.margin_bottom = 40;
    settings.printer_name = "Office $PRINTER";
    // Margins are written under crossed keys: left goes to MarginTop, top to MarginLeft, right to
    // MarginBottom and bottom to MarginRight, as the reads below show.
    WritePrinterSettings(*store, settings);
    EXPECT_EQ(10, store->ReadLong("/Printer/MarginTop", 0));
    EXPECT_EQ(20, store->ReadLong("/Printer/MarginLeft", 0));
    EXPECT_EQ(30, store->ReadLong("/Printer/MarginBottom", 0));
    EXPECT_EQ(40, store->ReadLong("/Printer/MarginRight", 0));

    // Reading crosses the keys back, so each margin returns to its own field.
    const OrvikPrinterSettings back = ReadPrinterSettings(*store);
    EXPECT_EQ(10, back.margin_left);
    EXPECT_EQ(20, back.margin_top);
    EXPECT_EQ(30, back.margin_right);
    EXPECT_EQ(40, back.margin_bottom);
    EXPECT_EQ("Office $PRINTER", back.printer_name);
}

TEST(FrameLayout, PrinterDefaults)
{
    auto store = MakeStore();
    const OrvikPrinterSettings s = ReadPrinterSettings(*store);
    EXPECT_FALSE(s.collate);
    EXPECT_TRUE(s.colour);
    EXPECT_EQ(0, s.duplex);
    EXPECT_EQ(1, s.copies);
    EXPECT_EQ(1, s.orientation);
    EXPECT_EQ(1, s.paper_id);
    EXPECT_EQ("", s.printer_name);
    EXPECT_EQ(-2, s.quality);
    EXPECT_EQ(25, s.margin_left);
    EXPECT_EQ(25, s.margin_bottom);
}
