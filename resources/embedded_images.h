// The PNG files of resources/images and resources/icons, compiled into the
// program; the source holding them is generated at build time.
#pragma once

#include <cstddef>
#include <span>

struct OrvikEmbeddedImage {
    const char* name; // the file name without extension, e.g. "icon_build_24"
    const unsigned char* data;
    std::size_t size;
};

std::span<const OrvikEmbeddedImage> EmbeddedImages();
