// The main frame's pane rules and stored layout, free of windows.
#pragma once

#include <wx/string.h>

class wxConfigBase;

// Sizes a dragged sash may give its pane.
int DesignPlateWidthAfterDrag(int dragged_width);
int TabPaneHeightAfterDrag(int dragged_height);
int CompilePlateHeightAfterDrag(int dragged_height);
// The smallest sizes the panes are given, and the room the documents keep
// beside and above them.
inline constexpr int kDesignPlateMinWidth = 200;
inline constexpr int kCompilePlateMinHeight = 54;
inline constexpr int kDocumentsMinWidth = 120;
inline constexpr int kDocumentsMinHeight = 60;

// A pane's size (width or height) fitted to the length the frame has for it
// and the documents together: at least the minimum, at most what leaves the
// documents their room, never negative. When the frame is too small for
// both, the documents' room wins.
int FitPaneSize(int wanted, int minimum, int length, int documents_min);

// Whether the tab bar wraps its tabs at a given tab pane height after a drag.
bool TabBarMultilineAfterDrag(int pane_height);
// The same at start-up, from the stored height.
bool TabBarMultilineAtStart(int pane_height);

// The layout keys of the main frame, with the defaults used when reading.
struct OrvikFrameLayout {
    bool find_report = true;
    bool file_toolbar_shown = true;
    bool toolbar_shown = true;
    bool design_plate_shown = true;
    int design_plate_w = 200;
    int design_plate_h = 1000;
    int design_plate_page = 0;
    bool compile_plate_shown = true;
    int compile_plate_w = 1000;
    int compile_plate_h = 120;
    int file_toolbar_h = 30;
    bool maximized = false;
    bool minimized = false;
};

// Reads what the frame's constructor reads; a tab pane below 30 counts as 30.
OrvikFrameLayout ReadFrameLayout(wxConfigBase& config);

// Writes what the frame's destructor writes (not the position and size).
void WriteFrameLayout(wxConfigBase& config, const OrvikFrameLayout& layout);

// The main frame's stored geometry as start-up reads it.
struct OrvikFrameGeometry {
    int x = 20;
    int y = 20;
    int w = 760;
    int h = 560;
};
OrvikFrameGeometry ReadFrameGeometry(wxConfigBase& config);
void WriteFrameGeometry(wxConfigBase& config, const OrvikFrameGeometry& geometry);

// Printer settings as stored; the margins are millimetres.
struct OrvikPrinterSettings {
    bool collate = false;
    bool colour = true;
    int duplex = 0;
    int copies = 1;
    int orientation = 1;
    int paper_id = 1;
    wxString printer_name;
    int quality = -2;
    int margin_left = 25;
    int margin_top = 25;
    int margin_right = 25;
    int margin_bottom = 25;
};
OrvikPrinterSettings ReadPrinterSettings(wxConfigBase& config);
void WritePrinterSettings(wxConfigBase& config, const OrvikPrinterSettings& settings);
