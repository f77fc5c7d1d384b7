#pragma once

#include "foundation/containers/MStringList.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/bitmap/MCursor.h"
#include "graphics/font/MFont.h"
#include "ui/style/MStyle.h"

#include <cstdint>
#include <memory>

// The size choices of the style configuration, in percent.
inline constexpr int32_t MStyleSizeSteps[] = {80, 90, 100, 120, 140, 160, 180, 200, 250};
// A number read from an editable style file, kept to [low, high]; NaN gives the
// fallback. So no hand-edited value reaches a conversion to an integer unbounded.
double MBoundStyleNumber(double value, double low, double high, double fallback);
// A size factor ("ResizeX", "ResizeY") read from a file, kept to the range of
// the size choices; NaN counts as 1.0.
double MBoundSizeFactor(double factor);

// Everything of a style that does not depend on textures: the fonts, colours,
// icons, standard bitmaps, cursors, metrics, scale factors and per-type sizes,
// filled from the style definition (the root of the style's resource library)
// by ParseStyle. Queries are table lookups; all loading happens in ParseStyle,
// and the objects handed out are reloaded in place, so their pointers stay valid.
class MBaseStyle : public MStyle {
public:
    static constexpr int32_t TypeCount = 22;
    static constexpr int32_t MetricCount = 26;
    // The cursor's attached-data tag under which its MStdCursor index is kept.
    static constexpr uint32_t CursorIndexTag
        = uint32_t('S') << 24 | uint32_t('c') << 16 | uint32_t('r') << 8 | 'i';

    MBaseStyle();
    ~MBaseStyle() override;

    void LoadResources(MStream& stream) override;
    void SetResources(MResourceLibrary* library) override;
    void SaveResources(MStream& stream) override;
    // The folder set, else the one the loaded style came from, else the first
    // styles folder that exists and holds a style that loads (the all-users
    // one, then the user's), else the first that exists, else the all-users
    // one made (the user's where it cannot be), else the program's folder.
    MString GetStylesDirectory() override;
    // Whether a styles folder is set or in use, or one exists that holds a style
    // that loads, found without making one (GetStylesDirectory makes one where none exists).
    bool HasLoadableStyle();
    // The style files of a folder, sorted: the "mstyle" files, else the "mrf" ones.
    static MStringList ListStyleFiles(const MString& folder);
    // A style file's library; throws when the file does not read or holds no style definition.
    static std::unique_ptr<MResourceLibrary> ReadStyleFile(const MString& path);
    // The style files of the styles directory, sorted, without extension.
    void GetStyleList(MStringList& list) override;
    // Writes the sizes and the colours (or, with "SetDefaultColors", the colour
    // scheme preset) into the definition's root; ParseStyle applies them.
    void LoadSettings(MXMLItem& settings) override;
    void SaveSettings(MXMLItem& settings) override;
    // The decoded preset that the settings choose as colour scheme ("SetDefaultColors" not 0
    // and the "ColorScheme" position in the preset file of the style "Style"); false when they
    // choose none or the file has no such preset. A preset that cannot be decoded throws.
    bool ReadColorScheme(MXMLItem& settings, MXMLItem& scheme);
    void ParseStyle(MWindows* owner) override;
    // The configuration window, shown modally; true when a change was applied.
    bool ShowConfiguration(MControl* parent) override;
    MAlphaMask* GetIcon(MStdIcon id, MControl* control, MDrawState state) override;
    MBitmap* GetBitmap(MStdBitmap id, MControl* control, MDrawState state) override;
    MFont* GetFont(MStdFont id, MControl* control, MDrawState state) override;
    MCursor* GetCursor(MStdCursor id, MControl* control, MDrawState state) override;
    MColor GetColor(MStdColor kind, MControl* control, MDrawState state) override;
    MColor MatchColorBrightness(MColor color, MControl* control, MDrawState state) override;
    int32_t GetMetric(int32_t index) override { return metrics_[index]; }
    uint8_t GetTextShadowAlpha(MControl* control) override;
    void ApplyCaptionToRect(MControl* control, MRect& rect) override;
    int32_t ClientToOuterSize(MControl* control, bool vertical, int32_t size) override;
    int32_t OuterToClientSize(MControl* control, bool vertical, int32_t size) override;
    void ComputeControlRects(MControl* control, MRect& clientRect, MRect& layoutArea) override;
    bool IsSmallerThanCaption(MControl* control, MPoint size) override;
    MPoint GetMinimalClientSize(MControl* control) override;
    MPoint GetDefaultSize(MControl* control) override;
    MPoint GetDefaultLayoutBorder(MControl* control) override;
    MPoint GetCollapsedSize(MControl* control) override;
    void CollapseControl(MControl* control) override;
    MControl* GetCaptionButtonControl(MControl* control, MCaptionButton* button) override;
    int32_t ScaleX(int32_t value) override;
    int32_t ScaleY(int32_t value) override;
    MPoint ComputeOuterSize(MControl* control, int32_t clientX, int32_t clientY, int32_t borderKind) override;
    void AttachControl(MControl* control) override;
    int32_t PreviewSystemEvent(MControl* control, const MSystemEvent& event) override;
    void DetachControl(MControl* control) override;

    // Flag 8 XOR flag 71 of the control.
    virtual bool UseInvertedColors(MControl* control, MDrawState state);
    virtual int32_t GetCaptionHeight(int32_t type, int32_t captionType, bool useWindowBorders) = 0;
    virtual MPoint GetControlBorders(int32_t type, int32_t kind) = 0;

    // Throws "Style resources have not been loaded." without a library.
    MResourceLibrary& GetResources();
    // The built-in "mstyle" resource, else the style that LoadSettings chooses.
    void LoadDefaultResources();
    MColor GetMainColor(int32_t i) const { return storedMainColors_[i]; }
    // Stored and effective colour alike; ParseStyle applies the inversion.
    void SetMainColor(int32_t i, MColor color) { storedMainColors_[i] = effectiveMainColors_[i] = color; }
    MColor GetEffectiveMainColor(int32_t i) const { return effectiveMainColors_[i]; }
    // The stored colour and the switch, for editors that change them in place.
    MColor* GetMainColorPointer(int32_t i) { return &storedMainColors_[i]; }
    uint8_t* GetInvertColorsPointer() { return &invertColors_; }
    uint8_t GetInvertColors() const { return invertColors_; }
    void SetInvertColors(uint8_t invert) { invertColors_ = invert; }
    double GetResizeX() const { return resizeX_; }
    double GetResizeY() const { return resizeY_; }
    int32_t GetColorScheme() const { return colorScheme_; }
    void SetColorScheme(int32_t scheme) { colorScheme_ = scheme; }
    MPoint ScalePoint(MPoint p) { return MPoint(ScaleX(p.x), ScaleY(p.y)); }
    int32_t GetCaptionOrBorderHeight(int32_t type, int32_t captionType);
    // The factor of the state's missing "enabled" and present focus, highlight and click bits.
    float GetDrawStateAlpha(MDrawState state) const;
    MColor GetStdColor(MStdColor kind, bool inverted) const;
    // An item that cannot be read leaves the mask as the reader left it; a missing one empties it.
    void LoadIcon(MAlphaMask& mask, const MString& id);
    // TGA, else JPEG; a missing item gives one transparent pixel.
    void LoadStdBitmap(MBitmap& bitmap, const MString& id, bool scale);

protected:
    // The folders to look for a style in, in this order: the folder set, else
    // the one the loaded style came from, else every styles folder that
    // exists, else the one GetStylesDirectory makes.
    MStringList GetStylesDirectoryChoices();
    void SetStylesDirectoryInUse(const MString& folder) { stylesDirectoryInUse_ = folder; }
    // The folder set, else the one the loaded style came from while it exists; empty for neither.
    MString GetFixedStylesDirectory() const;
    // LoadSettings once the colour scheme has been read (null: none chosen).
    void WriteSettings(MXMLItem& settings, const MXMLItem* scheme);
    // The unscaled font size of the element: height 12 and width 0 without "height".
    void ReadFontSize(MXMLItem& element, double factor, double& height, double& width);

    MPoint defaultSizes_[TypeCount];
    MPoint minimalSizes_[TypeCount];
    MPoint defaultLayoutBorders_[TypeCount];

private:
    MPoint GetBorder(MControl* control, int32_t kind);
    void ParseControlSizes(MXMLItem& root);
    void ParseMetrics(MXMLItem& root);
    void ParseIcons(MXMLItem& root);
    void ParseBitmaps(MXMLItem& root);
    void ParseFont(MXMLItem& fonts, int32_t id);
    void ParseCursors();
    void ParseColors(MXMLItem& root);

    MCursor cursors_[14];
    MFont fonts_[8];
    MAlphaMask icons_[145];
    MBitmap bitmaps_[5];
    MColor normalColors_[5];
    MColor invertedColors_[5];
    // Defined before the first parse: the definition's defaults.
    int32_t metrics_[MetricCount] = {};
    float stateAlphas_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::unique_ptr<MResourceLibrary> resources_;
    uint8_t invertColors_ = 0;
    MColor effectiveMainColors_[4]
        = {MColor(0, 0, 0, 0), MColor(0, 0, 0, 0), MColor(0, 0, 0, 0), MColor(0, 0, 0, 0)};
    MColor storedMainColors_[4]
        = {MColor(0, 0, 0, 0), MColor(0, 0, 0, 0), MColor(0, 0, 0, 0), MColor(0, 0, 0, 0)};
    double resizeX_ = 1.0;
    double resizeY_ = 1.0;
    int32_t colorScheme_ = 0;
    uint8_t textShadowAlphas_[TypeCount];
    // The styles folder that the loaded style came from; empty before one loaded.
    MString stylesDirectoryInUse_;
};
