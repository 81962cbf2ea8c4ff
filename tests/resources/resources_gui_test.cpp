#include "resources/embedded_images.h"
#include "resources/resources.h"
#include "support/collect_log.h"
#include "support/gui_test.h"
#include "support/test_env.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

#include <set>
#include <string>

namespace {

const char* const kResourceNames[] = {
    "ICON_NEW",         "ICON_WIZARD", "ICON_OPEN",     "ICON_SAVE",  "ICON_SAVEALL", "ICON_CLOSE",
    "ICON_CLOSEALL",    "ICON_PRINT",  "ICON_PREVIEW",  "ICON_CUT",   "ICON_COPY",    "ICON_PASTE",
    "ICON_UNDO",        "ICON_REDO",   "ICON_FIND",     "ICON_BUILD", "ICON_STOP",    "ICON_WALK",
    "ICON_BUILDANDRUN", "ICON_BOOKS",  "ICON_QUESTION",
};

// Whether any pixel is more than faintly opaque: a decoded but empty image
// would pass the validity checks.
bool HasVisiblePixels(const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    if (!image.HasAlpha())
        return true;
    const unsigned char* alpha = image.GetAlpha();
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) {
        if (alpha[i] > 64)
            return true;
    }
    return false;
}

const OrvikEmbeddedImage* FindEmbeddedImage(const std::string& name)
{
    for (const OrvikEmbeddedImage& image : EmbeddedImages()) {
        if (name == image.name)
            return &image;
    }
    return nullptr;
}

// The pixels and alpha of an image, to compare two images by.
std::string PixelBytes(const wxImage& image)
{
    const size_t pixels = size_t(image.GetWidth()) * size_t(image.GetHeight());
    std::string bytes(reinterpret_cast<const char*>(image.GetData()), pixels * 3);
    if (image.HasAlpha())
        bytes.append(reinterpret_cast<const char*>(image.GetAlpha()), pixels);
    return bytes;
}

using ResourcesTest = orvik_test::GuiTest;

} // namespace

TEST_F(ResourcesTest, EveryBitmapLoadsInTheRequestedSize)
{
    for (const char* name : kResourceNames) {
        for (const int size : {16, 22, 24, 32}) {
            const wxBitmap bitmap = LoadResourceBitmap(name, wxSize(size, size));
            ASSERT_TRUE(bitmap.IsOk()) << name << " at " << size;
            EXPECT_EQ(bitmap.GetSize(), wxSize(size, size)) << name;
            EXPECT_TRUE(HasVisiblePixels(bitmap)) << name << " at " << size;
        }
    }
}

// Each name shows a drawing of its own, drawn for the toolbar's 16 pixels and
// for 24: a missing file would silently be scaled from another size, and a
// slip in the table would show one command's drawing for another.
TEST_F(ResourcesTest, EveryNameShowsItsOwnDrawingInBothDrawnSizes)
{
    std::set<std::string> drawings;
    for (const char* name : kResourceNames) {
        const std::string stem = "icon_" + wxString(name).Mid(5).Lower().utf8_string();
        for (const int size : {16, 24}) {
            const std::string file = stem + "_" + std::to_string(size);
            const OrvikEmbeddedImage* drawn = FindEmbeddedImage(file);
            ASSERT_NE(drawn, nullptr) << file;
            const std::string expected =
                PixelBytes(wxBitmap::NewFromPNGData(drawn->data, drawn->size).ConvertToImage());
            const std::string shown =
                PixelBytes(LoadResourceBitmap(name, wxSize(size, size)).ConvertToImage());
            EXPECT_TRUE(shown == expected) << name << " at " << size << " is not " << file;
            EXPECT_TRUE(drawings.insert(shown).second) << name << " at " << size << " is a copy";
        }
    }
}

TEST_F(ResourcesTest, UnknownNamesGiveNoBitmap)
{
    for (const char* name : {"", "ICON_NOPE", "icon_new", "ICON_NEW ", "orvik", "icon_build_24"})
        EXPECT_FALSE(LoadResourceBitmap(name, wxSize(24, 24)).IsOk()) << '"' << name << '"';
}

TEST_F(ResourcesTest, ProgramIconComesInEverySize)
{
    const wxIconBundle icons = LoadProgramIcons();
    ASSERT_FALSE(icons.IsEmpty());
    std::set<int> sizes;
    for (size_t i = 0; i < icons.GetIconCount(); ++i) {
        const wxIcon icon = icons.GetIconByIndex(i);
        ASSERT_TRUE(icon.IsOk());
        EXPECT_EQ(icon.GetWidth(), icon.GetHeight());
        sizes.insert(icon.GetWidth());
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 128, 256}));

    // One size alone, drawn or scaled down from the next larger drawing.
    for (const int size : {16, 32, 24, 64}) {
        const wxBitmap one = LoadProgramIcon(size);
        ASSERT_TRUE(one.IsOk()) << size;
        EXPECT_EQ(wxSize(size, size), one.GetSize());
    }
}

// The build embeds every image file byte for byte, under its file name.
TEST_F(ResourcesTest, EveryImageFileIsEmbeddedUnchanged)
{
    int files = 0;
    for (const char* folder : {"images", "icons"}) {
        const wxString path = wxString(ORVIK_TEST_SOURCE_DIR) + "/resources/" + folder;
        wxArrayString pngs;
        wxDir::GetAllFiles(path, &pngs, "*.png", wxDIR_FILES);
        for (const wxString& png : pngs) {
            ++files;
            const std::string name = wxFileName(png).GetName().utf8_string();
            const OrvikEmbeddedImage* found = FindEmbeddedImage(name);
            ASSERT_NE(found, nullptr) << name;
            const std::string bytes = orvik_test::ReadFileBytes(png.utf8_string());
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(found->data), found->size), bytes)
                << name;
        }
    }
    EXPECT_EQ(size_t(files), EmbeddedImages().size());
}

// A warning of the PNG decoder reaches the user as a box over the window at
// every start; 16 bits per channel give nothing the screen shows, at twice
// the decoding work of every start.
TEST_F(ResourcesTest, EveryImageDecodesWithoutAWordAtEightBitsPerChannel)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const OrvikEmbeddedImage& image : EmbeddedImages()) {
        // The signature, the header chunk's length and type, width, height,
        // then the bit depth.
        ASSERT_GT(image.size, 24u) << image.name;
        EXPECT_EQ(8, image.data[24]) << image.name;
        orvik_test::CollectLog log;
        wxMemoryInputStream in(image.data, image.size);
        wxImage decoded;
        EXPECT_TRUE(decoded.LoadFile(in, wxBITMAP_TYPE_PNG)) << image.name;
        EXPECT_TRUE(log.messages.empty()) << image.name << ": " << log.messages.front();
    }
}
