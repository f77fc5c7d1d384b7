/*
 * Keeps the waveform picture of a sample buffer in a bitmap and draws it into a graph editor's
 * plot area. RenderImage redraws the visible sample range at the plot's size, and Paint renders
 * again first whenever the bitmap's size no longer matches the plot.
 */
#include "audio/graphs/MAudioImageGraph.h"

#include "audio/files/MSampleBuffer.h"
#include "audio/graphs/MGraphEditor.h"
#include "foundation/system/MERWLock.h"
#include "graphics/drawer/MDrawer.h"

#include <algorithm>

MAudioImageGraph::~MAudioImageGraph() = default;

void MAudioImageGraph::SetSource(MSampleBuffer* source, MValueBinding<MBitmap> image)
{
    source_ = source;
    image_.Assign(image);
    image_.GetValuePointer()->Free();
}

void MAudioImageGraph::RenderImage(MGraphEditor* editor)
{
    // The bitmap is rewritten under the editor's window lock in write mode.
    MSynchronizationLocker locker(editor->GetWindowLock(), MSyncWrite | MSyncNoYield);
    MBitmap& bitmap = *image_.GetValuePointer();
    const MRect& plot = editor->GetPlotArea();
    // With no source or an empty plot the bitmap is freed, so Paint draws nothing.
    if (!source_ || plot.GetWidth() <= 0 || plot.GetHeight() <= 0) {
        bitmap.Free();
        return;
    }
    bitmap.SetSize(plot.GetWidth(), plot.GetHeight());
    bitmap.Fill(MColor(255, 255, 255, 0));
    MColor red = editor->GetStyleColor(MStdColor::Red), blue = editor->GetStyleColor(MStdColor::Blue);
    // The style colours are made opaque; the picture's transparency comes only from alpha_ when
    // painting.
    red.a = 255;
    blue.a = 255;
    // The whole x axis stands for the buffer, the whole y axis for -1 .. 1.
    const int32_t n = source_->GetLength();
    const auto sample = [n](double fraction) {
        // Maps a view fraction to a sample index clamped to 0 .. n - 1; an empty buffer gives 0.
        return std::clamp(MGraphPixel(double(n) * fraction, 0), 0, std::max(n - 1, 0));
    };
    // A view fraction y maps to the value 2y - 1: a view starting at 0.25 starts at -0.5.
    const auto low = float(2 * editor->ViewStartY() - 1), high = float(2 * editor->ViewEndY() - 1);
    source_->RenderToBitmap(&bitmap, false, sample(editor->ViewStartX()), sample(editor->ViewEndX()), low,
                            high, red, blue, mode_);
    bitmap.SetChanged(1);
}

void MAudioImageGraph::Paint(MGraphEditor* editor, MDrawer* drawer)
{
    if (!source_)
        return;
    const MRect& plot = editor->GetPlotArea();
    const MBitmap* bitmap = image_.GetValuePointer();
    if (bitmap->GetWidth() != plot.GetWidth() || bitmap->GetHeight() != plot.GetHeight())
        RenderImage(editor);
    if (bitmap->IsEmpty())
        return;
    // The source rectangle uses inclusive corners, hence the minus ones.
    drawer->StretchBlt(plot, image_.GetValuePointer(),
                       MRect(0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1), uint8_t(alpha_),
                       MColorOp::Alphablend);
}
