/*
 * Test helpers for rich-text rendering: a drawer that answers style queries from fixed tables
 * while recording draws, and a dump that turns a parsed STML document tree into indented text for
 * comparison. Dump on a document starts the recursive walk at depth 0. Paragraphs, table rows and
 * cells each print one line, and a row's or cell's children print one level deeper. Any other
 * container passes its children through at its own depth. Images, lines, rectangles, indicators
 * and objects inside runs are printed by DumpObject.
 */
#pragma once

#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/font/MFont.h"
#include "graphics/stml/MSTML.h"
#include "tests/graphics/font/FontTestSupport.h"
#include "tests/support/graphics/RecordingDrawer.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace test {

// Answers the style queries from tables and logs the drawing calls that
// rich text makes (as the recording drawer does): box fonts (normal 10 px, bold 10, italic 10, small 8,
// large1-4 12 to 18 px), colours by id, metrics 100 + id, scales 1:1 and a
// 16 x 16 icon for every bullet.
class StyleDrawer : public RecordingDrawer {
public:
    // Fonts 0 to 2 open the regular, bold and italic files at 10 px, and the rest reuse the
    // regular file. For example, k = 5 takes sizes[5] = 14 with files[0]. The bullet mask is sized
    // 16 x 16 and cleared so every bullet icon is blank.
    StyleDrawer() : RecordingDrawer(1000, 1000)
    {
        const int sizes[] = {10, 10, 10, 8, 12, 14, 16, 18};
        const char* files[] = {"TarnwickBox-Regular.ttf", "TarnwickBox-Bold.ttf", "TarnwickBox-Italic.ttf"};
        for (int k = 0; k < 8; ++k) {
            fonts[k] = std::make_unique<MFont>();
            OpenBoxFont(*fonts[k], sizes[k], files[k < 3 ? k : 0]);
        }
        bullet.SetSize(16, 16);
        bullet.Clear();
    }

    std::unique_ptr<MFont> fonts[8];
    MAlphaMask bullet;
    MBitmap stdBitmap {20, 10};
    // text, shape, red, green, blue
    MColor colors[5] = {MColor(0, 0, 0, 255), MColor(0x40, 0x40, 0x40, 255), MColor(255, 0, 0, 255),
                        MColor(0, 255, 0, 255), MColor(0, 0, 255, 255)};

    // Ids 0 to 7 index the table, and any negative id falls back to font 0, the normal 10 px font.
    MFont* GetFont(MStdFont id) override { return fonts[int(id) < 0 ? 0 : int(id)].get(); }
    // Colour ids index the five-entry table, so they must stay in 0..4.
    MColor GetColor(MStdColor id) override { return colors[int(id)]; }
    MColor AdjustColor(MColor c) override { return c; }
    // Every metric is derived from its id, e.g. id 3 gives 103, so a test can tell from a layout
    // which metric was used.
    int32_t GetMetric(int32_t id) override { return 100 + id; }
    int32_t ScaleX(int32_t v) override { return v; }
    int32_t ScaleY(int32_t v) override { return v; }
    MAlphaMask* GetIcon(MStdIcon id) override
    {
        // All three bullet ids share one mask, and any other icon is reported as absent.
        return id >= MStdIcon::Bullet1 && id <= MStdIcon::Bullet3 ? &bullet : nullptr;
    }
    MBitmap* GetBitmap(MStdBitmap id) override { return id == MStdBitmap::Yes ? &stdBitmap : nullptr; }
};

// A small text form of a document tree, one item per line, children indented.
inline void Dump(std::ostringstream& out, const MSTMLItem* item, int depth);

inline std::string DumpObject(const MSTMLItem* item)
{
    std::ostringstream o;
    // At most one of these kind prefixes is written; the object block below then appends to the
    // same text.
    if (auto* image = dynamic_cast<const MSTMLImage*>(item))
        o << "img " << image->source << ":" << image->number;
    else if (auto* line = dynamic_cast<const MSTMLLine*>(item))
        o << "hline " << line->thickness << " c" << line->colorId << " a" << int(line->alpha) << " "
          << line->hspace << "/" << line->vspace;
    else if (auto* rect = dynamic_cast<const MSTMLRectangle*>(item))
        o << "rect " << rect->color.ToString().ToUTF8() << " " << rect->borderColor.ToString().ToUTF8();
    else if (auto* ind = dynamic_cast<const MSTMLIndicator*>(item))
        o << "indicator " << ind->value << " " << ind->min << ".." << ind->max << " m" << ind->middle;
    // Size and alignment are added for every object, after any kind prefix above.
    if (auto* object = dynamic_cast<const MSTMLObject*>(item)) {
        // Size is shown only when width or height is specified, so unsized objects stay short.
        if (object->width.IsSpecified() || object->heightValue.IsSpecified())
            o << " size " << object->width.kind << ":" << object->width.value << ":"
              << object->width.standardSize << "x" << object->heightValue.kind << ":"
              << object->heightValue.value;
        // Alignment is printed only when it differs from 0/1, the pair this dump leaves out.
        if (object->align != 0 || object->valign != 1)
            o << " align " << object->align << "/" << object->valign;
    }
    return o.str();
}

inline void Dump(std::ostringstream& out, const MSTMLItem* item, int depth)
{
    // Two spaces per depth level, e.g. depth 2 indents four spaces.
    const std::string indent(size_t(depth) * 2, ' ');
    if (auto* paragraph = dynamic_cast<const MSTMLParagraph*>(item)) {
        // Flags print as a number, followed by one bracket per run on the same line.
        out << indent << "P" << int(paragraph->flags);
        if (paragraph->invert)
            out << " inv";
        for (int32_t k = 0; k < paragraph->runs.GetCount(); ++k) {
            const MSTMLRun* run = paragraph->runs.GetItem(k);
            out << " [" << run->fontId << " " << run->colorId;
            // Alpha is printed only when it is not fully opaque (255).
            if (run->alpha != 255)
                out << " a" << int(run->alpha);
            if (run->invert)
                out << " inv";
            // A run carrying an object shows its DumpObject text in braces; otherwise its text is
            // quoted.
            if (run->object)
                out << " {" << DumpObject(run->object) << "}";
            else
                out << " \"" << run->text.ToUTF8() << "\"";
            out << "]";
        }
        out << "\n";
    } else if (auto* row = dynamic_cast<const MSTMLTableRow*>(item)) {
        out << indent << "TR pad" << row->padding << " b" << row->border << " s" << row->cellSpacing << "\n";
        for (int32_t k = 0; k < row->cells.GetCount(); ++k)
            Dump(out, row->cells.GetItem(k), depth + 1);
    } else if (auto* cell = dynamic_cast<const MSTMLTableCell*>(item)) {
        out << indent << "TD w" << cell->width.kind << ":" << cell->width.value << " pad" << cell->padding
            << " b" << cell->border << " v" << cell->valign << (cell->autosize ? " auto" : "") << "\n";
        for (int32_t k = 0; k < cell->children.GetCount(); ++k)
            Dump(out, cell->children.GetItem(k), depth + 1);
    } else if (auto* container = dynamic_cast<const MSTMLContainer*>(item)) {
        for (int32_t k = 0; k < container->children.GetCount(); ++k)
            Dump(out, container->children.GetItem(k), depth);
    } else {
        // Any other item becomes one line of DumpObject text.
        out << indent << DumpObject(item) << "\n";
    }
}

inline std::string Dump(const MSTML& document)
{
    std::ostringstream out;
    Dump(out, &document, 0);
    return out.str();
}

} // namespace test
