/*
 * Saves an envelope into a preset, loads it back, and draws a small preview picture of a preset.
 * StorePreset writes the envelope's X and Y ranges as attributes and then its data through
 * MXMLSerializer. LoadPreset reads the data back and then reports the change. GetPresetPreview
 * reads a preset into a temporary envelope that starts from the current ranges, then hands it to
 * DrawEnvelope. The live envelope is only touched while the lock from GetEnvelopeLock is held.
 */
#include "audio/editors/MEnvelopeGraph.h"

#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLSerializer.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/kernels/MRectangleKernel.h"
#include "ui/control/MControl.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <cmath>
#include <memory>

bool MEnvelopePresetBase::StorePreset(MXMLItem* preset, int32_t, MControl*, bool)
{
    MLocker lock(GetEnvelopeLock());
    MEnvelope* envelope = GetEnvelope();
    preset->SetAttribute(MString("minx"), envelope->GetMinX());
    preset->SetAttribute(MString("maxx"), envelope->GetMaxX());
    preset->SetAttribute(MString("miny"), envelope->GetMinY());
    preset->SetAttribute(MString("maxy"), envelope->GetMaxY());
    // The serializer is built with true here and false in LoadPreset and GetPresetPreview, so the
    // same Exchange call writes the envelope here and reads it there.
    MXMLSerializer serializer(preset, true);
    envelope->Exchange(serializer);
    return true;
}

bool MEnvelopePresetBase::LoadPreset(MXMLItem* preset, int32_t)
{
    {
        MLocker lock(GetEnvelopeLock());
        MXMLSerializer serializer(preset, false);
        // The lock lives in its own block, so OnEnvelopeChanged runs only after the lock is
        // released.
        GetEnvelope()->Exchange(serializer);
    }
    OnEnvelopeChanged();
    return true;
}

bool MEnvelopePresetBase::GetPresetPreview(MXMLItem* preset, MContent& content, MControl* control)
{
    // Without a control there is no style to draw with: no preview.
    if (!control)
        return false;
    MLocker lock(GetEnvelopeLock());
    const MEnvelope* current = GetEnvelope();
    // The preset is read into this local envelope, so previewing never changes the live one. It
    // takes the current ranges because the preset is read only through Exchange.
    MEnvelope shown;
    shown.SetMinX(current->GetMinX());
    shown.SetMaxX(current->GetMaxX());
    shown.SetMinY(current->GetMinY());
    shown.SetMaxY(current->GetMaxY());
    MXMLSerializer serializer(preset, false);
    shown.Exchange(serializer);

    auto bitmap = std::make_unique<MBitmap>(control->ScaleX(48), control->ScaleY(48));
    MColor blue = control->GetStyleColor(MStdColor::Blue);
    // Alpha 0 makes the background fully transparent, leaving only the frame and the curve
    // visible.
    blue.a = 0;
    bitmap->Fill(blue);
    MColor frame = control->GetStyleColor(MStdColor::Blue);
    // Alpha is cut to an eighth of its range: 255 becomes (256 * 32) / 256 = 32, and 0 becomes 32
    // / 256 = 0.
    frame.a = uint8_t((frame.a + 1) * 32 / 256);
    MColorOpKernel::Rectangle(MColorOp::Copy, *bitmap, MRect(0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1), frame);

    MDrawerUsingStyle<MDrawerToMBitmap> drawer(control, control->GetStyle());
    drawer.SetTarget(bitmap.get());
    DrawEnvelope(shown, &drawer);
    // The content takes ownership of the bitmap; the unique_ptr is empty after this.
    content.SetOwnedBitmap(std::move(bitmap));
    return true;
}

void MEnvelopePresetBase::DrawEnvelope(const MEnvelope& envelope, MDrawer* drawer)
{
    // One pixel is kept free on each side. For a 48 by 48 drawer, w = h = 46, giving 46 samples
    // drawn at x = 1 to 46.
    const int32_t w = drawer->GetWidth() - 2;
    const int32_t h = drawer->GetHeight() - 2;
    const double minY = envelope.GetMinY();
    const double spanY = envelope.GetMaxY() - minY;
    // An empty (or unusable) range has no place for the curve: it is left out.
    if (w <= 0 || h <= 0 || spanY == 0 || !std::isfinite(spanY)
        || !std::isfinite(envelope.GetMaxX() - envelope.GetMinX()))
        return;
    const MLineStyle line(drawer->GetColor(MStdColor::Shape), MColorOp::Overlay, 1);
    MEnvelopeComputer computer(envelope);
    const double minX = envelope.GetMinX();
    const double stepX = (envelope.GetMaxX() - minX) / w;
    for (int32_t k = 0; k < w; ++k) {
        const double s = computer.GetValue(minX + k * stepX);
        // The Y value is flipped for screen coordinates: s = maxY lands at 0 and s = minY lands at
        // h.
        drawer->PolyLineAddPoint(MPointDouble(k + 1, h - (s - minY) * h / spanY), line);
    }
    drawer->PolyLineEnd();
}
