/*
 * Turns the PNG drawings compiled into the program into bitmaps and icons. A resource name is
 * looked up in kResourceImages to get its drawing stem. LoadDrawnBitmap then scans EmbeddedImages
 * for names made of that stem, a separator and a number, picks one size, decodes that PNG and
 * rescales it to the exact size asked. The program icon skips the name table and uses its own stem
 * with '-' as the separator. LoadProgramIcons decodes every drawing under that stem into one
 * bundle, without rescaling.
 */
#include "resources/resources.h"

#include "resources/embedded_images.h"

#include <wx/icon.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include <algorithm>

namespace {

// Every image is our own drawing, embedded as "<stem>_<size>": taking one
// from the icon theme would make GTK read the theme's index at start-up.
struct OrvikResourceImage {
    const char* name;
    const char* drawn;
};

const OrvikResourceImage kResourceImages[] = {
    {"ICON_NEW", "icon_new"},
    {"ICON_WIZARD", "icon_wizard"},
    {"ICON_OPEN", "icon_open"},
    {"ICON_SAVE", "icon_save"},
    {"ICON_SAVEALL", "icon_saveall"},
    {"ICON_CLOSE", "icon_close"},
    {"ICON_CLOSEALL", "icon_closeall"},
    {"ICON_PRINT", "icon_print"},
    {"ICON_PREVIEW", "icon_preview"},
    {"ICON_CUT", "icon_cut"},
    {"ICON_COPY", "icon_copy"},
    {"ICON_PASTE", "icon_paste"},
    {"ICON_UNDO", "icon_undo"},
    {"ICON_REDO", "icon_redo"},
    {"ICON_FIND", "icon_find"},
    {"ICON_BUILD", "icon_build"},
    {"ICON_STOP", "icon_stop"},
    {"ICON_WALK", "icon_walk"},
    {"ICON_BUILDANDRUN", "icon_buildandrun"},
    {"ICON_BOOKS", "icon_books"},
    {"ICON_QUESTION", "icon_question"},
};

const char kProgramIconStem[] = "orvik-lum";
const wxSize kDefaultSize(24, 24);

// Linear search by exact, case-sensitive match; any name not in the table gives nullptr.
const OrvikResourceImage* FindResourceImage(const wxString& name)
{
    for (const OrvikResourceImage& image : kResourceImages) {
        if (name == image.name)
            return &image;
    }
    return nullptr;
}

wxBitmap DecodePng(const OrvikEmbeddedImage& image)
{
    // Registers the PNG handler on first use, so decoding works even when none was added at
    // start-up.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    return wxBitmap::NewFromPNGData(image.data, image.size);
}

wxBitmap FitToSize(const wxBitmap& bitmap, const wxSize& size)
{
    // Invalid bitmaps and bitmaps already at the size come back unchanged; any other is rescaled,
    // so a 32 drawing asked at 24x24 comes out 24x24.
    if (!bitmap.IsOk() || bitmap.GetSize() == size)
        return bitmap;
    wxImage image = bitmap.ConvertToImage();
    image.Rescale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

// The drawing of "<stem>_<n>" (the program icon's: "<stem>-<n>") whose n is
// the requested size, else the nearest larger one (scaling down keeps it
// sharper), else the largest.
wxBitmap LoadDrawnBitmap(const char* stem, const wxSize& size, char separator = '_')
{
    const wxString prefix = wxString::FromAscii(stem) + separator;
    const long wanted = std::max(size.x, size.y);
    const OrvikEmbeddedImage* best = nullptr;
    long best_size = 0;
    for (const OrvikEmbeddedImage& image : EmbeddedImages()) {
        wxString rest;
        long drawn_size = 0;
        // A name whose remainder after the prefix is not a whole number is skipped, so
        // "icon_save_24" counts as size 24.
        if (!wxString::FromAscii(image.name).StartsWith(prefix, &rest) || !rest.ToLong(&drawn_size))
            continue;
        // Example, wanted 24 with drawings 16, 48 and 32 in that order: 16 is taken first, 48
        // replaces it for being at least 24, then 32 replaces 48 for being smaller and still at
        // least 24.
        const bool better = best == nullptr ||
                            (drawn_size >= wanted ? best_size < wanted || drawn_size < best_size
                                                  : best_size < wanted && drawn_size > best_size);
        if (better) {
            best = &image;
            best_size = drawn_size;
        }
    }
    return best ? FitToSize(DecodePng(*best), size) : wxNullBitmap;
}

} // namespace

wxBitmap LoadResourceBitmap(const wxString& name, const wxSize& size)
{
    const OrvikResourceImage* image = FindResourceImage(name);
    if (!image)
        return wxNullBitmap;
    // A zero or negative width or height falls back to 24 by 24.
    const wxSize wanted = size.x > 0 && size.y > 0 ? size : kDefaultSize;
    return LoadDrawnBitmap(image->drawn, wanted);
}

wxBitmap LoadProgramIcon(int size)
{
    return LoadDrawnBitmap(kProgramIconStem, wxSize(size, size), '-');
}

wxIconBundle LoadProgramIcons()
{
    const wxString prefix = wxString(kProgramIconStem) + "-";
    wxIconBundle icons;
    for (const OrvikEmbeddedImage& image : EmbeddedImages()) {
        if (!wxString::FromAscii(image.name).StartsWith(prefix))
            continue;
        // A drawing that fails to decode is left out, so the bundle gets no invalid icon; each
        // size is kept as drawn.
        const wxBitmap bitmap = DecodePng(image);
        if (!bitmap.IsOk())
            continue;
        wxIcon icon;
        icon.CopyFromBitmap(bitmap);
        icons.AddIcon(icon);
    }
    return icons;
}
