#pragma once

#include "audio/graphs/MGraph.h"
#include "foundation/core/MValueLink.h"
#include "graphics/bitmap/MBitmap.h"

#include <cstdint>

class MSampleBuffer;

// A sample buffer shown as a waveform picture: the visible part of the buffer
// is rendered into a bitmap the size of the plot area whenever the area or
// the view changes, and every paint stretches that bitmap onto the plot area
// half transparent. The y axis stands for the values -1 .. 1.
class MAudioImageGraph : public MGraph {
public:
    MAudioImageGraph() = default;
    ~MAudioImageGraph() override;

    // The source is borrowed; the binding gives the bitmap rendered into (its
    // own one when it is not bound). The bitmap is emptied, so the next paint
    // renders again.
    void SetSource(MSampleBuffer* source, MValueBinding<MBitmap> image);
    void RenderImage(MGraphEditor* editor);

    void Paint(MGraphEditor* editor, MDrawer* drawer) override;
    void OnAreaChanged(MGraphEditor* editor) override { RenderImage(editor); }

    MSampleBuffer* GetSource() const { return source_; }
    const MBitmap& GetImage() const { return *image_.GetValuePointer(); }

private:
    MSampleBuffer* source_ = nullptr;
    MValueBinding<MBitmap> image_;
    int32_t alpha_ = 200; // constant alpha of the painted picture
    int32_t mode_ = 0; // the mapping handed to the renderer: a signed waveform
};
