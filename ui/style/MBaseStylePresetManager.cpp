#include "ui/style/MBaseStylePresetManager.h"

#include "foundation/core/MException.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "ui/style/MBaseStyle.h"
#include "ui/value/MContent.h"

#include <memory>

namespace {

MString MainColorName(int32_t i) { return "MainColor" + MString::FromInt64(i); }

} // namespace

bool MBaseStylePresetManagerBase::StorePreset(MXMLItem* preset, int32_t, MControl*, bool)
{
    for (int32_t i = 0; i < 4; ++i)
        preset->SetAttribute(MainColorName(i), style_->GetMainColor(i).ToString());
    preset->SetAttribute(MString("InvertColors"), int(style_->GetInvertColors()));
    return true;
}

bool MBaseStylePresetManagerBase::LoadPreset(MXMLItem* preset, int32_t)
{
    for (int32_t i = 0; i < 4; ++i)
        style_->SetMainColor(
            i, MColor::FromString(preset->GetAttribute(MainColorName(i), style_->GetMainColor(i).ToString())));
    style_->SetInvertColors(uint8_t(preset->GetAttribute(MString("InvertColors"), 0)));
    return true;
}

bool MBaseStylePresetManagerBase::GetPresetPreview(MXMLItem* preset, MContent& content)
{
    const int32_t w = style_->ScaleX(cellWidth_);
    const int32_t h = style_->ScaleY(cellHeight_);
    // The content owns the bitmap itself: a user value would not survive the content's copies.
    auto bitmap = std::make_unique<MBitmap>(4 * w, h);
    MDrawerToMBitmap drawer;
    drawer.SetTarget(bitmap.get());
    for (int32_t i = 0; i < 4; ++i)
        drawer.FillRectangle(MRect(i * w, 0, i * w + w - 1, h - 1),
                             MColor::FromString(preset->GetAttribute(MainColorName(i), MString())),
                             MColorOp::Copy);
    content.SetOwnedBitmap(std::move(bitmap));
    return true;
}

MBaseStylePresetManager::MBaseStylePresetManager() { SetOwnerAndId(this, MString("StyleSettings")); }

MBaseStylePresetManager::~MBaseStylePresetManager() = default;

void MBaseStylePresetManager::SetStyleName(const MString& name)
{
    SetOwnerAndId(this, "StyleSettings_" + name);
}

void MBaseStylePresetManager::LoadPresetDocument(MXMLItem& document) const
{
    try {
        document.LoadFromFile(GetPresetFilePath());
    } catch (const MException&) {
        document.Clear();
    }
}
