#pragma once

#include "foundation/text/MString.h"
#include "graphics/bitmap/MBitmap.h"

#include <string>
#include <vector>

// Vector icon sources (a text file of icon blocks on a 20 x 20 unit grid; the
// commands are listed at the top of data/style/items/icons.vec) rendered into
// alpha masks with the software drawer: each icon is drawn at four times the
// wanted size with polygon fills, reduced to the size by halving the bitmap
// down to the size.
class IconSource {
public:
    // Throws MException naming the line of a malformed command.
    static std::vector<IconSource> Load(const MString& path);

    const std::string& GetName() const { return name_; }
    // A size x size bitmap whose alpha is the icon's coverage.
    MBitmap Render(int32_t size) const;

private:
    struct Shape {
        bool cut = false;
        std::vector<std::vector<double>> polygons; // x, y pairs on the unit grid
    };
    std::string name_;
    std::vector<Shape> shapes_;
};
