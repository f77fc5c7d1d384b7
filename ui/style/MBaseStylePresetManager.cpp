/*
 * Moves colour-scheme presets between preset documents and the owner style. StorePreset copies the
 * four main colours and the invert switch out of the style, and LoadPreset copies them back in.
 * GetPresetPreview paints those colours as four cells. FillPresetEntries uses it to build one list
 * entry per stored preset. GetPresetAt finds a preset by its position, and LoadPresetDocument
 * reads the preset file, leaving the document empty when that fails.
 */
#include "ui/style/MBaseStylePresetManager.h"

#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItemIterator.h"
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
    // Unlike the colours, a missing "InvertColors" falls back to 0, so loading the preset turns
    // inversion off.
    style_->SetInvertColors(uint8_t(preset->GetAttribute(MString("InvertColors"), 0)));
    return true;
}

bool MBaseStylePresetManagerBase::GetPresetPreview(MXMLItem* preset, MContent& content)
{
    // The 24-pixel cells are scaled like the rest of the style. With a w of 36, the bitmap is 144
    // wide and cell 2 covers x 72 to 107; the rectangle's right edge is its last pixel.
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

void MBaseStylePresetManagerBase::FillPresetEntries(MXMLItem& document, std::vector<MContent>& entries,
                                                    int32_t maximum)
{
    MXMLItemIterator it(&document, MString("preset"));
    while (MXMLItem* preset = it.Next()) {
        // The limit is checked before decoding, so the vector never grows past maximum, entries
        // already in it included; a maximum of 0 or less appends nothing.
        if (int64_t(entries.size()) >= maximum)
            return;
        MXMLItem decoded;
        try {
            // The preview is read from the decoded copy, because a stored preset may be compressed
            // and then has no colour attributes of its own.
            MPresetManagerBase::DecodeStoredPreset(*preset, decoded);
        } catch (const MException&) {
            // Damaged data: listed all the same, with four transparent cells.
            decoded.Clear();
            for (int32_t i = 0; i < 4; ++i)
                decoded.SetAttribute("MainColor" + MString::FromInt64(i), MString("00000000"));
        }
        MContent entry(preset->GetAttribute(MString("name"), MString()), 0x18);
        GetPresetPreview(&decoded, entry);
        entries.push_back(entry);
    }
}

MXMLItem& MBaseStylePresetManagerBase::GetPresetAt(MXMLItem& document, int32_t position)
{
    MXMLItemIterator it(&document, MString("preset"));
    // Positions count only the "preset" children, from 0. A negative position or one past the last
    // never matches and ends in the exception.
    for (int32_t i = 0; MXMLItem* preset = it.Next(); ++i)
        if (i == position)
            return *preset;
    throw MException(TranslateText(MString("Preset hasn't been found.")));
}

MBaseStylePresetManager::MBaseStylePresetManager() { SetOwnerAndId(this, MString("StyleSettings")); }

MBaseStylePresetManager::~MBaseStylePresetManager() = default;

void MBaseStylePresetManager::SetStyleName(const MString& name)
{
    SetOwnerAndId(this, "StyleSettings_" + name);
}

bool MBaseStylePresetManager::LoadPresetDocument(MXMLItem& document) const
{
    try {
        document.LoadFromFile(GetPresetFilePath());
        return true;
    } catch (const MException&) {
        // Cleared so that a read that failed partway leaves no partial content for the caller.
        document.Clear();
        return false;
    }
}
