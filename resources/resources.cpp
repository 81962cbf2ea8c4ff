#include "resources/resources.h"

#include "resources/embedded_images.h"

#include <wx/artprov.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include <algorithm>

namespace {

struct OrvikResourceImage {
    const char* name;
    // The theme's image: a wx art id, or an icon-theme name where wx has no id
    // for the command (the GTK art provider passes those on to the theme).
    const char* art;
    // Our own drawing, embedded as "<stem>_<size>"; it also stands in when the
    // theme lacks an icon that wx's own art would not cover.
    const char* drawn;
};

const OrvikResourceImage kResourceImages[] = {
    {"ICON_NEW", wxART_NEW, nullptr},
    {"ICON_WIZARD", nullptr, "icon_wizard"},
    {"ICON_OPEN", wxART_FILE_OPEN, nullptr},
    {"ICON_SAVE", wxART_FILE_SAVE, nullptr},
    {"ICON_SAVEALL", nullptr, "icon_saveall"},
    {"ICON_CLOSE", wxART_CLOSE, nullptr},
    {"ICON_CLOSEALL", nullptr, "icon_closeall"},
    {"ICON_PRINT", wxART_PRINT, nullptr},
    {"ICON_PREVIEW", "document-print-preview", "icon_preview"},
    {"ICON_CUT", wxART_CUT, nullptr},
    {"ICON_COPY", wxART_COPY, nullptr},
    {"ICON_PASTE", wxART_PASTE, nullptr},
    {"ICON_UNDO", wxART_UNDO, nullptr},
    {"ICON_REDO", wxART_REDO, nullptr},
    {"ICON_FIND", wxART_FIND, nullptr},
    {"ICON_BUILD", nullptr, "icon_build"},
    {"ICON_STOP", nullptr, "icon_stop"},
    {"ICON_WALK", nullptr, "icon_walk"},
    {"ICON_BUILDANDRUN", nullptr, "icon_buildandrun"},
    {"ICON_BOOKS", "help-contents", "icon_books"},
    {"ICON_QUESTION", "help-about", "icon_question"},
};

const char kProgramIconStem[] = "orvik-lum";
const wxSize kDefaultSize(24, 24);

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
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    return wxBitmap::NewFromPNGData(image.data, image.size);
}

wxBitmap FitToSize(const wxBitmap& bitmap, const wxSize& size)
{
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
        if (!wxString::FromAscii(image.name).StartsWith(prefix, &rest) || !rest.ToLong(&drawn_size))
            continue;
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
    const wxSize wanted = size.x > 0 && size.y > 0 ? size : kDefaultSize;
    if (image->art) {
        const wxBitmap themed =
            wxArtProvider::GetBitmap(wxString::FromAscii(image->art), wxART_TOOLBAR, wanted);
        if (themed.IsOk())
            return FitToSize(themed, wanted);
    }
    return image->drawn ? LoadDrawnBitmap(image->drawn, wanted) : wxNullBitmap;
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
        const wxBitmap bitmap = DecodePng(image);
        if (!bitmap.IsOk())
            continue;
        wxIcon icon;
        icon.CopyFromBitmap(bitmap);
        icons.AddIcon(icon);
    }
    return icons;
}
