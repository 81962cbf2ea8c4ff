/*
 * Turns a dragged sash size into the size its pane may keep, fits a pane against the frame's
 * length so the documents keep their room, and reads and writes the frame's layout, geometry and
 * printer settings through a wxConfigBase. Each Read function starts from its struct, fills each
 * field from a fixed key with a literal default for a missing key, and narrows the stored long to
 * int or bool. The Write functions store fields back under the same keys, booleans as 1 or 0.
 */
#include "app/frame_layout.h"

#include "prefs/preference_keys.h"

#include <wx/config.h>

#include <algorithm>

namespace {

// Only a stored value of exactly 1 counts as on: 2 or -1 read as off, while a missing key gives on
// only when the fallback is 1.
bool ReadOn(wxConfigBase& config, const wxString& key, long fallback)
{
    return config.ReadLong(key, fallback) == 1;
}

// The long is narrowed with a plain cast, so a stored value outside int's range does not survive.
int ReadInt(wxConfigBase& config, const wxString& key, long fallback)
{
    return static_cast<int>(config.ReadLong(key, fallback));
}

} // namespace

int DesignPlateWidthAfterDrag(int dragged_width)
{
    // Widths of 199 or less snap up to 200, so 150 becomes 200 while 200 and above are kept.
    return dragged_width <= 199 ? 200 : dragged_width;
}

int TabPaneHeightAfterDrag(int dragged_height)
{
    // Three bands: up to 37 gives 30, 38 to 45 gives 46, above 45 is kept; so 40 becomes 46, which
    // TabBarMultilineAfterDrag takes as wrapped, and 30 as not.
    if (dragged_height <= 37)
        return 30;
    if (dragged_height <= 45)
        return 46;
    return dragged_height;
}

int CompilePlateHeightAfterDrag(int dragged_height)
{
    // Heights of 2 or less become 3.
    return dragged_height <= 2 ? 3 : dragged_height;
}

int FitPaneSize(int wanted, int minimum, int length, int documents_min)
{
    // The room left once the documents have theirs, never below 0.
    const int most = std::max(0, length - documents_min);
    // The lower bound is cut to most so that std::clamp's low never exceeds its high: wanted 300,
    // minimum 200, length 250, documents_min 120 gives most 130 and a result of 130.
    return std::clamp(wanted, std::min(minimum, most), most);
}

bool TabBarMultilineAfterDrag(int pane_height)
{
    return pane_height > 45;
}

bool TabBarMultilineAtStart(int pane_height)
{
    // At start-up any height from 31 up wraps, a lower threshold than the 45 used after a drag.
    return pane_height >= 31;
}

OrvikFrameLayout ReadFrameLayout(wxConfigBase& config)
{
    OrvikFrameLayout layout;
    layout.find_report = ReadSwitch(&config, kPrefFindReport, kFrameDefaultFindReport);
    layout.file_toolbar_shown = ReadOn(config, "/FileToolBar/Display", 1);
    layout.toolbar_shown = ReadOn(config, "/Toolbar/Display", 1);
    layout.design_plate_shown = ReadOn(config, "/DesignPlate/Display", 1);
    layout.design_plate_w = ReadInt(config, "/DesignPlate/w", 200);
    layout.design_plate_h = ReadInt(config, "/DesignPlate/h", 1000);
    layout.compile_plate_shown = ReadOn(config, "/CompilePlate/Display", 1);
    layout.compile_plate_w = ReadInt(config, "/CompilePlate/w", 1000);
    layout.compile_plate_h = ReadInt(config, "/CompilePlate/h", 120);
    layout.file_toolbar_h = ReadInt(config, "/FileToolBar/h", 30);
    // A stored height of 29 or less, or a missing key's 30, ends up as 30.
    if (layout.file_toolbar_h <= 29)
        layout.file_toolbar_h = 30;
    layout.design_plate_page = ReadInt(config, "/DesignPlate/Page", 0);
    // Unlike ReadOn, any nonzero value counts here, so 2 reads as maximized.
    layout.maximized = config.ReadLong("/MainFrame/Maximized", 0) != 0;
    layout.minimized = config.ReadLong("/MainFrame/Minimized", 0) != 0;
    return layout;
}

void WriteFrameLayout(wxConfigBase& config, const OrvikFrameLayout& layout)
{
    config.Write("/Toolbar/Display", layout.toolbar_shown ? 1L : 0L);
    config.Write("/FileToolBar/Display", layout.file_toolbar_shown ? 1L : 0L);
    config.Write("/FileToolBar/h", static_cast<long>(layout.file_toolbar_h));
    config.Write("/DesignPlate/Display", layout.design_plate_shown ? 1L : 0L);
    config.Write("/DesignPlate/w", static_cast<long>(layout.design_plate_w));
    config.Write("/DesignPlate/h", static_cast<long>(layout.design_plate_h));
    config.Write("/DesignPlate/Page", static_cast<long>(layout.design_plate_page));
    config.Write("/CompilePlate/Display", layout.compile_plate_shown ? 1L : 0L);
    config.Write("/CompilePlate/w", static_cast<long>(layout.compile_plate_w));
    config.Write("/CompilePlate/h", static_cast<long>(layout.compile_plate_h));
    config.Write("/MainFrame/Maximized", layout.maximized ? 1L : 0L);
    config.Write("/MainFrame/Minimized", layout.minimized ? 1L : 0L);
}

OrvikFrameGeometry ReadFrameGeometry(wxConfigBase& config)
{
    OrvikFrameGeometry geometry;
    geometry.x = ReadInt(config, "/MainFrame/x", 20);
    geometry.y = ReadInt(config, "/MainFrame/y", 20);
    geometry.w = ReadInt(config, "/MainFrame/w", 760);
    geometry.h = ReadInt(config, "/MainFrame/h", 560);
    return geometry;
}

void WriteFrameGeometry(wxConfigBase& config, const OrvikFrameGeometry& geometry)
{
    config.Write("/MainFrame/x", static_cast<long>(geometry.x));
    config.Write("/MainFrame/y", static_cast<long>(geometry.y));
    config.Write("/MainFrame/w", static_cast<long>(geometry.w));
    config.Write("/MainFrame/h", static_cast<long>(geometry.h));
}

// The margin keys do not name the margin they hold; stored settings rely on
// this pairing, so it is kept as it always was.
OrvikPrinterSettings ReadPrinterSettings(wxConfigBase& config)
{
    OrvikPrinterSettings s;
    s.collate = ReadOn(config, "/Printer/Collate", 0);
    s.colour = ReadOn(config, "/Printer/Colour", 1);
    s.duplex = ReadInt(config, "/Printer/Duplex", 0);
    s.copies = ReadInt(config, "/Printer/NoCopies", 1);
    s.orientation = ReadInt(config, "/Printer/Orientation", 1);
    s.paper_id = ReadInt(config, "/Printer/PaperId", 1);
    s.printer_name = config.Read("/Printer/PrinterName", wxString());
    s.quality = ReadInt(config, "/Printer/Quality", -2);
    s.margin_left = ReadInt(config, "/Printer/MarginTop", 25);
    s.margin_top = ReadInt(config, "/Printer/MarginLeft", 25);
    s.margin_right = ReadInt(config, "/Printer/MarginBottom", 25);
    s.margin_bottom = ReadInt(config, "/Printer/MarginRight", 25);
    return s;
}

void WritePrinterSettings(wxConfigBase& config, const OrvikPrinterSettings& s)
{
    config.Write("/Printer/Collate", s.collate ? 1L : 0L);
    config.Write("/Printer/Colour", s.colour ? 1L : 0L);
    config.Write("/Printer/Duplex", static_cast<long>(s.duplex));
    config.Write("/Printer/NoCopies", static_cast<long>(s.copies));
    config.Write("/Printer/Orientation", static_cast<long>(s.orientation));
    config.Write("/Printer/PaperId", static_cast<long>(s.paper_id));
    config.Write("/Printer/PrinterName", s.printer_name);
    config.Write("/Printer/Quality", static_cast<long>(s.quality));
    // Each margin goes back under the key its reader takes it from, so a save and a later read
    // return every margin unchanged: margin_left is written to MarginTop and read from MarginTop.
    config.Write("/Printer/MarginTop", static_cast<long>(s.margin_left));
    config.Write("/Printer/MarginLeft", static_cast<long>(s.margin_top));
    config.Write("/Printer/MarginBottom", static_cast<long>(s.margin_right));
    config.Write("/Printer/MarginRight", static_cast<long>(s.margin_bottom));
}
