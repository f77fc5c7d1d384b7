/*
 * Loads a style definition and turns it into ready-to-use tables for drawing and layout queries.
 * The definition is a resource library whose root item carries the user's settings along with the
 * style's sizes, fonts, colours and images. Style folders and files are found and tested first.
 * LoadResources, SetResources or LoadDefaultResources supply the library, and LoadSettings writes
 * settings into its root. ParseStyle must run next, resize factors first, because every later step
 * scales through ScaleX and ScaleY and the colours derive from the main colours read there; after
 * that, queries read only the parsed arrays and the control's flags.
 */
#include "ui/style/MBaseStyle.h"

#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/core/MNumeric.h"
#include "foundation/resources/MResourceLibrary.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MFileFilter.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "graphics/drawer/MStdNames.h"
#include "ui/control/MControl.h"
#include "ui/style/MBaseStyleConfiguration.h"
#include "ui/style/MBaseStylePresetManager.h"
#include "ui/window/MWindows.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The folder name looked up under both the all-users and the per-user data paths.
const char* const stylesFolder = "RErodevudAzuvuv";

// The styles folders that exist, the all-users one before the user's, found
// without making one.
MStringList ExistingStylesDirectories()
{
    // Each finder returns empty for a folder that does not exist, and a finder that throws is
    // skipped the same way.
    MStringList folders;
    // A folder refused counts as missing.
    for (const auto find : {&MModule::FindDataPath_Global, &MModule::FindDataPath_User}) {
        try {
            const MString folder = find(MString(stylesFolder));
            if (!folder.IsEmpty())
                folders.Add(folder);
        } catch (const MException&) {
        }
    }
    return folders;
}

// Whether one of the folder's style files loads.
bool HoldsLoadableStyle(const MString& folder)
{
    // Each file must read and carry the style name through ReadStyleFile. The library it reads is
    // dropped and only the answer is kept.
    const MStringList files = MBaseStyle::ListStyleFiles(folder);
    for (int32_t i = 0; i < files.GetCount(); ++i) {
        try {
            MBaseStyle::ReadStyleFile(MFile::JoinPath(folder, files.GetItem(i)));
            return true;
        } catch (const MException&) {
        }
    }
    return false;
}

// The first folder of the list that holds a style that loads; empty when none does.
MString FirstWithLoadableStyle(const MStringList& folders)
{
    for (int32_t i = 0; i < folders.GetCount(); ++i)
        if (HoldsLoadableStyle(folders.GetItem(i)))
            return folders.GetItem(i);
    return MString();
}

// Metrics scaled by ScaleX and by ScaleY after reading; the rest stay as read.
constexpr int32_t scaledX[] = {0, 2, 18, 20, 23, 24};
constexpr int32_t scaledY[] = {8, 10, 19, 21, 22};

// The largest icon size at factor 1 that a definition may ask for.
constexpr int MaxIconSizeBase = 64;

// The largest extra spacing between characters, in pixels either way.
constexpr double MaxCharSpacing = 64;

// The system fonts tried when every named face and the font item failed.
const char* const fallbackFaces[]
    = {"Arial",        "Tahoma",         "Geneva",       "MS Serif", "New York",
       "Lucinda Sans", "Lucinda Grande", "Arial Narrow", "Courier",  "Courier New"};

// Only the shorter string's length is compared, so "Lucinda" matches "Lucinda Sans" and an empty
// name matches everything.
bool SamePrefix(const MString& a, const MString& b)
{
    const int32_t n = std::min(a.GetLength(), b.GetLength());
    return a.Mid(0, n) == b.Mid(0, n);
}

// The platform of the definition's author named its fonts; the other
// platform's family of the same look is tried in its place.
MString ReplacementFace(const MString& name)
{
    // This runs only after every named face failed. An empty name passes the first prefix test and
    // gives "Lucinda Grande", and any other unlisted name gives "Arial".
    static const std::pair<const char*, const char*> exchanged[]
        = {{"Tahoma", "Geneva"}, {"Geneva", "Tahoma"}, {"MS Serif", "New York"}, {"New York", "MS Serif"}};
    for (const auto& [from, to] : exchanged)
        if (name == MString(from))
            return MString(to);
    if (SamePrefix(name, MString("Lucinda Sans")))
        return MString("Lucinda Grande");
    if (SamePrefix(name, MString("Lucinda Grande")))
        return MString("Lucinda Sans Unicode");
    return MString("Arial");
}

// A failed open becomes false, so the callers can go on down their list of faces.
bool TryOpenSystemFont(MFont& font, const MString& name, bool bold, bool italic)
{
    try {
        font.OpenSystemFont(name, bold, italic, true);
        return true;
    } catch (const MException&) {
        return false;
    }
}

int32_t TypeOf(MControl* control) { return control->GetControlType(); }
bool UsesWindowBorders(MControl* control) { return control->GetFlag(MControl::FlagUseWindowBorders); }

} // namespace

// NaN, which std::clamp would pass through, becomes the fallback; e.g. (NaN, 0, 4, 1) gives 1 and
// (7, 0, 4, 1) gives 4.
double MBoundStyleNumber(double value, double low, double high, double fallback)
{
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

// The size steps are percentages, so the bounds are the first and last step divided by 100, and a
// NaN factor becomes 1.
double MBoundSizeFactor(double factor)
{
    return MBoundStyleNumber(factor, MStyleSizeSteps[0] * 0.01,
                             MStyleSizeSteps[std::size(MStyleSizeSteps) - 1] * 0.01, 1.0);
}

MBaseStyle::MBaseStyle()
{
    std::fill(std::begin(textShadowAlphas_), std::end(textShadowAlphas_), uint8_t(100));
}

MBaseStyle::~MBaseStyle() = default;

// --- Resources -------------------------------------------------------------

MResourceLibrary& MBaseStyle::GetResources()
{
    // Several methods call this only for its throw, so that they stop before reading or writing
    // anything when no library is held.
    if (!resources_)
        throw MException(TranslateText("Style resources have not been loaded."), MErrorGeneral);
    return *resources_;
}

void MBaseStyle::LoadResources(MStream& stream)
{
    // Loading into a local library first keeps the library already held when Load throws.
    auto library = std::make_unique<MResourceLibrary>();
    library->Load(stream);
    resources_ = std::move(library);
}

// Giving the pointer already held changes nothing, and null drops the library.
void MBaseStyle::SetResources(MResourceLibrary* library)
{
    // The style owns what it is given; a library it held before goes, so nothing leaks.
    if (library != resources_.get())
        resources_.reset(library);
}

void MBaseStyle::SaveResources(MStream& stream) { GetResources().Save(stream); }

void MBaseStyle::LoadDefaultResources()
{
    try {
        MModule* module = MGetGlobalModule();
        if (!module)
            throw MException(TranslateText("Style resources have not been loaded."), MErrorGeneral);
        std::shared_ptr<MStream> stream = module->GetResources().Find(MString("mstyle"))->GetStream();
        LoadResources(*stream);
    } catch (const MException&) {
        // Any failure falls back to applying empty settings to the library already held; when none
        // is held, LoadSettings throws out of this method.
        MXMLItem settings;
        LoadSettings(settings);
    }
}

MString MBaseStyle::GetStylesDirectory()
{
    // An override, or a styles folder already in use, wins over any search.
    const MString fixed = GetFixedStylesDirectory();
    if (!fixed.IsEmpty())
        return fixed;
    // An existing folder wins, the first with a style that loads before an empty one: an
    // all-users folder made empty here would hide the styles that the installation moved
    // into the user's.
    const MStringList existing = ExistingStylesDirectories();
    const MString loadable = FirstWithLoadableStyle(existing);
    if (!loadable.IsEmpty())
        return loadable;
    if (existing.GetCount() > 0)
        return existing.GetItem(0);
    // A global folder that cannot be created counts as missing: the per-user one follows.
    try {
        const MString global = MModule::GetDataPath_Global(MString(stylesFolder));
        if (MFile::DirectoryExists(global))
            return global;
    } catch (const MException&) {
    }
    try {
        const MString user = MModule::GetDataPath_User(MString(stylesFolder), false);
        if (MFile::DirectoryExists(user))
            return user;
    } catch (const MException&) {
    }
    // With no styles folder anywhere, the program's own directory is used.
    return MFile::GetDirectory(MModule::GetProgramFilePath());
}

MString MBaseStyle::GetFixedStylesDirectory() const
{
    if (!GetStylesDirectoryOverride().IsEmpty())
        return GetStylesDirectoryOverride();
    // The folder in use counts only while it still exists on disk.
    if (!stylesDirectoryInUse_.IsEmpty() && MFile::DirectoryExists(stylesDirectoryInUse_))
        return stylesDirectoryInUse_;
    return MString();
}

bool MBaseStyle::HasLoadableStyle()
{
    // A fixed folder counts as holding a style without any of its files being tried.
    return !GetFixedStylesDirectory().IsEmpty()
        || !FirstWithLoadableStyle(ExistingStylesDirectories()).IsEmpty();
}

MStringList MBaseStyle::GetStylesDirectoryChoices()
{
    MStringList folders;
    const MString fixed = GetFixedStylesDirectory();
    if (!fixed.IsEmpty())
        folders.Add(fixed);
    else
        folders = ExistingStylesDirectories();
    // The list is never empty: when no folder is found it holds the one GetStylesDirectory falls
    // back to.
    if (folders.GetCount() == 0)
        folders.Add(GetStylesDirectory());
    return folders;
}

std::unique_ptr<MResourceLibrary> MBaseStyle::ReadStyleFile(const MString& path)
{
    auto library = std::make_unique<MResourceLibrary>();
    // LoadFile throws for a file that cannot be read, and the caller owns the returned library.
    library->LoadFile(path);
    // A library that reads but whose directory is no style definition (a file of
    // zeros reads as an empty one) is as damaged as one that does not read.
    if (library->GetName() != MString("mstyle"))
        MThrowResourceLibraryCorrupt();
    return library;
}

MStringList MBaseStyle::ListStyleFiles(const MString& folder)
{
    MStringList files;
    // The loop stops at the first extension that finds any file, so .mrf files are listed only
    // when the folder holds no .mstyle file.
    for (const char* extension : {"mstyle", "mrf"}) {
        MFileFilter filter;
        filter.Add(MString("Style"), MString(extension));
        MFile::GetFileList(false, true, folder, folder, false, files, &filter);
        if (files.GetCount() > 0)
            break;
    }
    return files;
}

void MBaseStyle::GetStyleList(MStringList& list)
{
    const MString directory = GetStylesDirectory();
    MFileFilter filter;
    filter.Add(MString("Style"), MString("mstyle"));
    MStringList files;
    // Only .mstyle files are listed. Their sorted names, without extension, are appended to the
    // caller's list, which is not cleared first.
    MFile::GetFileList(false, true, directory, directory, false, files, &filter);
    files.Sort();
    for (int32_t i = 0; i < files.GetCount(); ++i)
        list.Add(MFile::GetFileNameWithoutExtension(files.GetItem(i)));
}

void MBaseStyle::LoadIcon(MAlphaMask& mask, const MString& id)
{
    MResourceLibrary& library = GetResources();
    if (!library.Contains(id)) {
        // A missing icon is freed to zero size, which is how ParseIcons spots a missing collapseh
        // icon.
        mask.Free();
        return;
    }
    try {
        mask.Load(*library.Find(id)->GetStream());
    } catch (const MException&) {
        // An unreadable icon keeps what the reader left; the parse goes on.
    }
}

void MBaseStyle::LoadStdBitmap(MBitmap& bitmap, const MString& id, bool scale)
{
    MResourceLibrary& library = GetResources();
    if (!library.Contains(id)) {
        bitmap.Free();
        // A missing bitmap becomes a 1×1 placeholder, so callers still get a bitmap to draw.
        bitmap.SetSizeWithSystemBitmap(MPoint(1, 1));
        return;
    }
    MResourceLibrary::Resource* item = library.Find(id);
    try {
        bitmap.LoadTGA(*item->GetStream());
    } catch (const MException&) {
        // A resource that is not TGA is read again as JPEG; if that fails as well, the exception
        // leaves this method.
        bitmap.LoadJPEG(*item->GetStream());
    }
    // Bitmaps are rescaled only when a factor is below 1 or reaches 1.5. With 1.2 on both axes
    // they stay as stored; with 0.9 or 1.5 on either axis they are resized.
    if (scale && (std::min(resizeX_, resizeY_) < 1.0 || std::max(resizeX_, resizeY_) >= 1.5))
        bitmap.Resize(MPoint(ScaleX(bitmap.GetWidth()), ScaleY(bitmap.GetHeight())));
}

// --- Settings ------------------------------------------------------------------

bool MBaseStyle::ReadColorScheme(MXMLItem& settings, MXMLItem& scheme)
{
    // A colour scheme applies only when SetDefaultColors is set and a ColorScheme index is given.
    if (settings.GetAttribute(MString("SetDefaultColors"), 0) == 0
        || !settings.HasAttribute(MString("ColorScheme")))
        return false;
    MBaseStylePresetManager presets;
    presets.SetOwnerStyle(this);
    presets.SetStyleName(settings.GetAttribute(MString("Style"), MString()));
    MXMLItem document;
    if (!presets.LoadPresetDocument(document))
        return false;
    MXMLItem* preset = nullptr;
    try {
        // ColorScheme is read as an index into the presets of the style named by the Style
        // setting.
        preset = &presets.GetPresetAt(document,
                                      settings.GetAttribute(MString("ColorScheme"), MString()).ToInt());
    } catch (const MException&) {
        return false; // a scheme beyond the last preset keeps the definition's colours
    }
    MPresetManagerBase::DecodeStoredPreset(*preset, scheme);
    return true;
}

void MBaseStyle::LoadSettings(MXMLItem& settings)
{
    GetResources(); // without a library nothing is read
    MXMLItem scheme;
    const bool schemeChosen = ReadColorScheme(settings, scheme); // a damaged one fails before any change
    WriteSettings(settings, schemeChosen ? &scheme : nullptr);
}

void MBaseStyle::WriteSettings(MXMLItem& settings, const MXMLItem* scheme)
{
    MXMLItem& root = GetResources();
    // Factors are bounded here as they are written. Like every setting, they reach the style's
    // members only at the next ParseStyle, which reads them back from the root.
    root.SetAttribute(MString("ResizeX"), MBoundSizeFactor(settings.GetAttribute(MString("ResizeX"), 1.0)));
    root.SetAttribute(MString("ResizeY"), MBoundSizeFactor(settings.GetAttribute(MString("ResizeY"), 1.0)));
    colorScheme_ = settings.GetAttribute(MString("ColorScheme"), MString()).ToInt();
    // When default colours are wanted, the InvertColors and MainColor settings are ignored.
    if (settings.GetAttribute(MString("SetDefaultColors"), 0) != 0) {
        // The definition's own colours stay unless a colour scheme replaces them.
        if (scheme)
            root.MergeFrom(*scheme);
        return;
    }
    root.SetAttribute(MString("InvertColors"), settings.GetAttribute(MString("InvertColors"), 0));
    // Only the main colours that the settings carry are copied, so a missing one keeps the
    // definition's value.
    for (int32_t i = 0; i < 4; ++i) {
        const MString name = "MainColor" + MString::FromInt64(i);
        if (settings.HasAttribute(name))
            root.SetAttribute(name, settings.GetAttribute(name));
    }
}

void MBaseStyle::SaveSettings(MXMLItem& settings)
{
    GetResources();
    for (int32_t i = 0; i < 4; ++i)
        settings.SetAttribute("MainColor" + MString::FromInt64(i), storedMainColors_[i].ToString());
    settings.SetAttribute(MString("InvertColors"), int(invertColors_));
    settings.SetAttribute(MString("ResizeX"), resizeX_);
    settings.SetAttribute(MString("ResizeY"), resizeY_);
    if (colorScheme_ != 0)
        settings.SetAttribute(MString("ColorScheme"), colorScheme_);
}

bool MBaseStyle::ShowConfiguration(MControl* parent)
{
    MBaseStyleConfiguration configuration(parent, this);
    configuration.ShowModal(MControl::OwnerKeep);
    // This blocks until the modal dialog closes, and the result is the dialog's own change flag.
    return configuration.IsChanged();
}

// --- Parsing the definition ---------------------------------------------------

void MBaseStyle::ParseStyle(MWindows* owner)
{
    // The base class parses first, and a style that has no library yet loads the one built into
    // the module.
    MStyle::ParseStyle(owner);
    if (!resources_)
        LoadDefaultResources();
    MXMLItem& root = GetResources();

    invertColors_ = root.GetAttribute(MString("InvertColors"), 0) != 0;
    for (int32_t i = 0; i < 4; ++i) {
        const MColor m
            = MColor::FromString(root.GetAttribute("MainColor" + MString::FromInt64(i), "FFFFFFFF"));
        // The stored colour keeps the value as read. The effective one is brightness-inverted when
        // InvertColors is set, and drawing uses the effective one.
        storedMainColors_[i] = effectiveMainColors_[i] = m;
        if (invertColors_)
            effectiveMainColors_[i].InvertBrightness();
    }
    // The resize factors must be set before the steps below, which all scale through ScaleX and
    // ScaleY.
    resizeX_ = MBoundSizeFactor(root.GetAttribute(MString("ResizeX"), 1.0));
    resizeY_ = MBoundSizeFactor(root.GetAttribute(MString("ResizeY"), 1.0));

    ParseControlSizes(root);
    ParseMetrics(root);
    ParseIcons(root);
    ParseBitmaps(root);
    MXMLItem& fonts = *root.GetSubItem(MString("fonts"));
    for (int32_t id = 0; id < 8; ++id)
        ParseFont(fonts, id);
    ParseCursors();
    ParseColors(root);

    // Missing elements are added to the root, so parsing can change the library. A textshadowalpha
    // above 255 wraps in the uint8_t cast, e.g. 300 becomes 44.
    MXMLItem* rendering = root.GetOrAddSubItem(MString("contentrendering"));
    for (int32_t t = 0; t < TypeCount; ++t)
        textShadowAlphas_[t] = uint8_t(rendering->GetOrAddSubItem(MControlTypeTable.GetName(t))
                                           ->GetAttribute(MString("textshadowalpha"), 100));
}

void MBaseStyle::ParseControlSizes(MXMLItem& root)
{
    MXMLItem& defaults = *root.GetSubItem(MString("defaultcontrolsizes"));
    MXMLItem& minimals = *root.GetSubItem(MString("minimalcontrolsizes"));
    // The first three types get zero sizes and borders, and this method sets layout borders for no
    // other type.
    for (int32_t t = 0; t < 3; ++t)
        defaultSizes_[t] = minimalSizes_[t] = defaultLayoutBorders_[t] = MPoint();
    // A missing minimal size falls back to the default element's x and y, a
    // missing default size to the larger of the minimal size and the minimal element's x and y.
    const int dx = defaults.GetAttribute(MString("x"), 12), dy = defaults.GetAttribute(MString("y"), 12);
    const int mx = minimals.GetAttribute(MString("x"), 12), my = minimals.GetAttribute(MString("y"), 12);
    for (int32_t t = 3; t < TypeCount; ++t) {
        const MString name = MControlTypeTable.GetName(t);
        const MString x = name + "x", y = name + "y";
        // Worked case with no attributes: dx, dy, mx and my are 12, so the minimal size is 12×12.
        // At ResizeX 1.5 the default width becomes 18 while the minimal width stays 12, because
        // minimal sizes are not scaled here.
        const MPoint minimal(minimals.GetAttribute(x, dx), minimals.GetAttribute(y, dy));
        minimalSizes_[t] = minimal;
        defaultSizes_[t] = MPoint(ScaleX(defaults.GetAttribute(x, std::max(minimal.x, mx))),
                                  ScaleY(defaults.GetAttribute(y, std::max(minimal.y, my))));
    }
}

void MBaseStyle::ParseMetrics(MXMLItem& root)
{
    // Every metric is read with default 0, and only then is each listed index scaled, once.
    for (int32_t i = 0; i < MetricCount; ++i)
        metrics_[i] = root.GetAttribute(MString(MStdSizeNames[i]), 0);
    for (int32_t i : scaledX)
        metrics_[i] = ScaleX(metrics_[i]);
    for (int32_t i : scaledY)
        metrics_[i] = ScaleY(metrics_[i]);
}

void MBaseStyle::ParseIcons(MXMLItem& root)
{
    // Bounded, so that a damaged definition cannot make the search below run for long.
    const int base = std::clamp(root.GetAttribute(MString("IconSizeBase"), 10), 0, MaxIconSizeBase);
    // The search starts at the larger of the base and its scaled value and takes the first size k,
    // going down to 2, that has an IconSize<k> attribute. For example, base 10 at ResizeY 1.5
    // tries 15, 14 and so on, while at 0.8 it starts at 10. If none is found, the icons keep what
    // they held.
    for (int32_t k = std::max(base, ScaleY(base)); k >= 2; --k) {
        if (!root.HasAttribute("IconSize" + MString::FromInt64(k)))
            continue;
        const MString prefix = MStringFormatter(MString("icon{0}_")).Arg(k).ToString();
        for (int32_t i = 0; i < int32_t(std::size(icons_)); ++i)
            LoadIcon(icons_[i], prefix + MString(MStdIconNames[i]));
        break;
    }
    // A missing horizontal collapse icon is made by turning the collapse icon clockwise.
    MAlphaMask& collapsedH = icons_[MStdIconTable.Find(MString("collapseh"))];
    if (collapsedH.GetWidth() == 0 || collapsedH.GetHeight() == 0)
        icons_[MStdIconTable.Find(MString("collapse"))].RotateClockwise(collapsedH);
}

void MBaseStyle::ParseBitmaps(MXMLItem& root)
{
    const bool invert = root.GetAttribute(MString("invertbitmaps"), 0) != 0;
    for (int32_t i = 0; i < int32_t(std::size(bitmaps_)); ++i) {
        LoadStdBitmap(bitmaps_[i], "bitmap" + MString(MStdBitmapNames[i]), true);
        if (invert)
            bitmaps_[i].InvertRGB();
    }
}

void MBaseStyle::ReadFontSize(MXMLItem& element, double factor, double& height, double& width)
{
    // Without a height, the caller's values stay untouched, width included.
    if (!element.HasAttribute(MString("height")))
        return;
    height = element.GetAttribute(MString("height"), 0.0) * factor;
    width = element.GetAttribute(MString("width"), 0.0) * factor;
    // A width below 1 follows the height. For example, height 9 with factor 3 and no width gives
    // 27 by 27 at resize factor 1; sizes are truncated before scaling.
    if (width < 1.0)
        width = height;
    width = ScaleX(MTruncateToInt(width));
    height = ScaleY(MTruncateToInt(height));
}

void MBaseStyle::ParseFont(MXMLItem& fonts, int32_t id)
{
    MFont& font = fonts_[id];
    const MString name(MStdFontNames[id]);
    double factor = 1.0;
    MXMLItem* element = fonts.FindSubItem(name);
    // Large4 without its own element borrows large3 at three times its size.
    if (!element && id == int32_t(MStdFont::Large4)) {
        element = fonts.GetSubItem(MString("large3"));
        factor = 3.0;
    } else if (!element) {
        element = fonts.GetSubItem(name); // throws, naming the missing font
    }
    // These defaults stay unscaled unless some element that is read carries a height.
    double height = 12.0, width = 0.0;
    ReadFontSize(*element, factor, height, width);

    bool loaded = false;
    MXMLItem* firstNamed = nullptr;
    MString lastName;
    MXMLItemIterator faces(element, MString("face"));
    while (MXMLItem* face = faces.Next()) {
        // lastName takes every face's name, even an empty one, so when no face opens it holds the
        // last face seen.
        lastName = face->GetAttribute(MString("name"), "");
        if (lastName.IsEmpty())
            continue;
        if (!firstNamed)
            firstNamed = face;
        if (TryOpenSystemFont(font, lastName, face->GetAttribute(MString("bold"), 0) != 0,
                              face->GetAttribute(MString("italic"), 0) != 0)) {
            // The face that opened may carry its own size, which overrides the element's.
            ReadFontSize(*face, factor, height, width);
            loaded = true;
            break;
        }
    }

    // When no named face opened and the element has an id, a font from the style's resources is
    // tried.
    if (!loaded && element->HasAttribute(MString("id"))) {
        try {
            font.OpenMemoryStream(*GetResources().Find(element->GetAttribute())->GetMemoryStream());
            font.SetStyle(element->GetAttribute(MString("bold"), 0) != 0,
                          element->GetAttribute(MString("italic"), 0) != 0);
            loaded = true;
        } catch (const MException&) {
        }
    }

    if (!loaded) {
        // Bold and italic for every fallback come from the first named face, or are off when there
        // is none.
        const bool bold = firstNamed && firstNamed->GetAttribute(MString("bold"), 0) != 0;
        const bool italic = firstNamed && firstNamed->GetAttribute(MString("italic"), 0) != 0;
        if (!TryOpenSystemFont(font, ReplacementFace(lastName), bold, italic)) {
            bool opened = false;
            for (const char* face : fallbackFaces)
                if ((opened = TryOpenSystemFont(font, MString(face), bold, italic)))
                    break;
            if (!opened) {
                // The system font list is rescanned at most once per process, the first time every
                // fallback face fails.
                static const bool rescanned = (MFont::ReScanSystemFonts(), true);
                (void)rescanned;
                // The last resort is the first system font. When there is none, the method throws
                // if MWindows::ShowsText is true and otherwise closes the font.
                if (MFont::GetSystemFontCount() > 0) {
                    font.OpenFile(MFont::GetFirstSystemFont());
                    font.SetStyle(bold, italic);
                } else if (MWindows::ShowsText()) {
                    throw MException(TranslateText("No fonts are available on the system."), MErrorGeneral);
                } else {
                    font.Close(); // its texts measure empty, and nobody sees them
                }
            }
        }
        MXMLItem empty;
        // The size again comes from the first named face; the empty item leaves the size found so
        // far.
        ReadFontSize(firstNamed ? *firstNamed : empty, factor, height, width);
    }

    // A size the face refuses is retried smaller until the height falls below one.
    while (font.IsOpen() && (height >= 1.0 || width >= 1.0)) {
        // A refused size shrinks the height by a tenth per try and leaves the width unchanged,
        // e.g. 20 goes to 18, then 16.2. Once the height falls below 1, no size is set.
        try {
            font.SetSize(height, width);
            break;
        } catch (const MException&) {
            height *= 0.9;
            if (height < 1.0)
                break;
        }
    }
    // A NaN spacing becomes 0.
    font.SetCharSpacing(float(MBoundStyleNumber(element->GetAttribute(MString("spacebetweenchars"), 0.0),
                                                -MaxCharSpacing, MaxCharSpacing, 0.0)));
    font.SetVerticalShift(element->GetAttribute(MString("verticalshift"), 0));
    font.SetVerticalSpace(element->GetAttribute(MString("verticalspace"), 0));
}

void MBaseStyle::ParseCursors()
{
    MResourceLibrary& library = GetResources();
    for (int32_t i = 0; i < int32_t(std::size(cursors_)); ++i) {
        // Every standard cursor is looked up in the library as cursor<name>, with its hotspot and
        // minimal alpha on the resource's item; minalpha defaults to 50.
        MResourceLibrary::Resource* item = library.Find("cursor" + MStdCursorTable.GetName(i));
        MXMLItem& entry = *item->GetItem();
        auto image = std::make_unique<MBitmap>();
        image->LoadTGA(*item->GetStream());
        cursors_[i].Clear();
        // Ownership of the bitmap passes to the cursor through release.
        cursors_[i].Set(image.release(), uint16_t(entry.GetAttribute(MString("hotx"), 0)),
                        uint16_t(entry.GetAttribute(MString("hoty"), 0)),
                        uint8_t(entry.GetAttribute(MString("minalpha"), 50)));
        // Each cursor carries its own index under CursorIndexTag, replacing any earlier value.
        cursors_[i].GetAttachedData().SetOrReplace(CursorIndexTag, MTaggedHolder::Plain(uintptr_t(i)));
    }
}

void MBaseStyle::ParseColors(MXMLItem& root)
{
    const int32_t text = int32_t(MStdColor::Text), shape = int32_t(MStdColor::Shape);
    // The text and shape colours start from the third effective main colour, and the inverted set
    // uses its opposite brightness.
    const MColor main = effectiveMainColors_[2];
    normalColors_[text] = normalColors_[shape] = main;
    invertedColors_[text] = invertedColors_[shape] = main.GetOppositeBrightness();
    // A dark main colour paints on dark backgrounds: the light set is the normal one.
    if (main.GetMaxComponent() < 128) {
        std::swap(normalColors_[text], invertedColors_[text]);
        std::swap(normalColors_[shape], invertedColors_[shape]);
    }
    // value is the normal text brightness and becomes the brightness of every normal Red-to-Blue
    // colour, while the inverted ones use 128. For example, a main colour whose largest component
    // is 200 is not swapped and gives red at value 200.
    const uint8_t value = normalColors_[text].GetMaxComponent();

    MXMLItem& colors = *root.GetOrAddSubItem(MString("colors"));
    for (int32_t kind = int32_t(MStdColor::Red); kind <= int32_t(MStdColor::Blue); ++kind) {
        const MColor s = MColor::FromString(colors.GetAttribute(MString(MStdColorNames[kind]), ""));
        uint8_t h = 0, sat = 0, v = 0;
        s.GetHSV(h, sat, v);
        normalColors_[kind] = invertedColors_[kind] = s;
        normalColors_[kind].SetHSV(h, sat, value);
        invertedColors_[kind].SetHSV(h, sat, 128);
    }
    static const char* const alphaNames[]
        = {"disabledalpha", "focusedalpha", "highlightedalpha", "clickedalpha"};
    // State alphas are kept in the order disabled, focused, highlighted, clicked, each 1 by
    // default, which is the order GetDrawStateAlpha reads them.
    for (int32_t i = 0; i < 4; ++i)
        stateAlphas_[i] = colors.GetAttribute(MString(alphaNames[i]), 1.0f);
}

// --- Queries ------------------------------------------------------------------

MAlphaMask* MBaseStyle::GetIcon(MStdIcon id, MControl*, MDrawState) { return &icons_[int32_t(id)]; }
// These return the parsed objects themselves, indexed by the enum value.
MBitmap* MBaseStyle::GetBitmap(MStdBitmap id, MControl*, MDrawState) { return &bitmaps_[int32_t(id)]; }
MCursor* MBaseStyle::GetCursor(MStdCursor id, MControl*, MDrawState) { return &cursors_[int32_t(id)]; }

MFont* MBaseStyle::GetFont(MStdFont id, MControl* control, MDrawState)
{
    MFont& font = fonts_[int32_t(id)];
    // Every control shares this font, so its upper-case flag follows the last control that asked;
    // a null control leaves the flag as it was.
    if (control)
        font.SetUpperCase(control->GetFlag(MControl::FlagUpperCase));
    return &font;
}

MColor MBaseStyle::GetStdColor(MStdColor kind, bool inverted) const
{
    return (inverted ? invertedColors_ : normalColors_)[int32_t(kind)];
}

float MBaseStyle::GetDrawStateAlpha(MDrawState state) const
{
    float f = 1.0f;
    // Being disabled sets the starting factor and each other state multiplies in: disabled 0.5
    // with focused 0.8 gives 0.4, and enabled with focused gives 0.8.
    if (!state.HasAll(MDrawState::Enabled))
        f = stateAlphas_[0];
    if (state.HasAll(MDrawState::Focused))
        f *= stateAlphas_[1];
    if (state.HasAll(MDrawState::Highlighted))
        f *= stateAlphas_[2];
    if (state.HasAll(MDrawState::Clicked))
        f *= stateAlphas_[3];
    return f;
}

MColor MBaseStyle::GetColor(MStdColor kind, MControl* control, MDrawState state)
{
    MColor out = normalColors_[int32_t(kind)];
    // Without a control, the normal colour comes back with no state alpha applied.
    if (!control)
        return out;
    const MColor own = control->GetOwnColor(kind);
    // A control's own colour wins when its alpha is nonzero, and the state alpha applies to
    // whichever colour is chosen.
    if (own.a != 0)
        out = own;
    else if (UseInvertedColors(control, state))
        out = invertedColors_[int32_t(kind)];
    out.MultiplyAlpha(GetDrawStateAlpha(state));
    return out;
}

MColor MBaseStyle::MatchColorBrightness(MColor color, MControl* control, MDrawState state)
{
    const bool inverted = control && UseInvertedColors(control, state);
    // Inverted colours get brightness 128, the same as the inverted Red-to-Blue set; otherwise the
    // colour takes the shape colour's brightness.
    color.SetBrightness(inverted ? 128 : normalColors_[int32_t(MStdColor::Shape)].GetMaxComponent());
    return color;
}

bool MBaseStyle::UseInvertedColors(MControl* control, MDrawState)
{
    // Colours are inverted when exactly one of the two flags is set.
    return control->GetFlag(MControl::FlagPaintInverted) != control->GetFlag(MControl::FlagPaintState);
}

uint8_t MBaseStyle::GetTextShadowAlpha(MControl* control)
{
    // A null control gets the base class answer; any other control gets the parsed alpha of its
    // type.
    return control ? textShadowAlphas_[TypeOf(control)] : MStyle::GetTextShadowAlpha(control);
}

int32_t MBaseStyle::ScaleX(int32_t value)
{
    // A factor within 0.01 of 1 leaves values exact; otherwise the product is truncated, e.g. 13
    // at 1.25 gives 16.
    return std::fabs(resizeX_ - 1.0) < 0.01 ? value : MTruncateToInt(value * resizeX_);
}

int32_t MBaseStyle::ScaleY(int32_t value)
{
    return std::fabs(resizeY_ - 1.0) < 0.01 ? value : MTruncateToInt(value * resizeY_);
}

// --- Borders and sizes -----------------------------------------------------------

MPoint MBaseStyle::GetBorder(MControl* control, int32_t kind)
{
    // Controls drawn with window borders take two fixed metric entries in place of their type's
    // borders.
    return UsesWindowBorders(control) ? MPoint(metrics_[24], metrics_[25])
                                      : GetControlBorders(TypeOf(control), kind);
}

int32_t MBaseStyle::GetCaptionOrBorderHeight(int32_t type, int32_t captionType)
{
    // Caption type 0 means no caption, and the kind-1 border height stands in for it.
    return captionType == 0 ? GetControlBorders(type, 1).y : GetCaptionHeight(type, captionType, false);
}

void MBaseStyle::ApplyCaptionToRect(MControl* control, MRect& rect)
{
    // The caption height replaces the rectangle's top edge rather than adding to it.
    if (control->GetCaptionType() != 0)
        rect.y1 = GetCaptionHeight(TypeOf(control), control->GetCaptionType(), UsesWindowBorders(control));
}

int32_t MBaseStyle::ClientToOuterSize(MControl* control, bool vertical, int32_t size)
{
    const MPoint b = GetBorder(control, 0);
    // Borders count on both sides, so client width 100 with border x 3 gives 106.
    return size + 2 * (vertical ? b.y : b.x);
}

int32_t MBaseStyle::OuterToClientSize(MControl* control, bool vertical, int32_t size)
{
    const MPoint b = GetBorder(control, 0);
    return size - 2 * (vertical ? b.y : b.x);
}

void MBaseStyle::ComputeControlRects(MControl* control, MRect& clientRect, MRect& layoutArea)
{
    // Rectangles are inclusive, so a width of 100 with border 2 gives a client rect from x 2 to
    // 97. The client rect uses border kind 0 and the layout area uses kind 1.
    const int32_t w = control->GetWidth() - 1, h = control->GetHeight() - 1;
    const MPoint b = GetBorder(control, 0);
    clientRect = MRect(b.x, b.y, w - b.x, h - b.y);
    ApplyCaptionToRect(control, clientRect);
    const MPoint a = GetBorder(control, 1);
    layoutArea = MRect(a.x, a.y, w - a.x, h - a.y);
    ApplyCaptionToRect(control, layoutArea);
}

bool MBaseStyle::IsSmallerThanCaption(MControl* control, MPoint size)
{
    return size.y < GetCaptionOrBorderHeight(TypeOf(control), control->GetCaptionType());
}

MPoint MBaseStyle::GetMinimalClientSize(MControl* control)
{
    const int32_t type = TypeOf(control);
    if (type >= TypeCount)
        return MPoint();
    const MPoint b = GetBorder(control, 0);
    // The result is the minimal outer size less both borders, never below 0.
    return MPoint(std::max(minimalSizes_[type].x - 2 * b.x, 0), std::max(minimalSizes_[type].y - 2 * b.y, 0));
}

MPoint MBaseStyle::GetDefaultSize(MControl* control)
{
    const int32_t type = TypeOf(control);
    if (type >= TypeCount)
        return MPoint();
    // Taking the larger size keeps a shrinking factor above the unscaled minimum: at ResizeX 0.5 a
    // default width of 12 scales to 6, but 12 is returned.
    return MPoint(std::max(defaultSizes_[type].x, minimalSizes_[type].x),
                  std::max(defaultSizes_[type].y, minimalSizes_[type].y));
}

MPoint MBaseStyle::GetDefaultLayoutBorder(MControl* control)
{
    const int32_t type = TypeOf(control);
    return type >= TypeCount ? MPoint() : defaultLayoutBorders_[type];
}

MPoint MBaseStyle::GetCollapsedSize(MControl* control)
{
    const int32_t type = TypeOf(control), captionType = control->GetCaptionType();
    // The collapsed height is the caption alone, or both kind-1 borders when there is no caption.
    return MPoint(0,
                  captionType != 0 ? GetCaptionHeight(type, captionType, UsesWindowBorders(control))
                                   : 2 * GetControlBorders(type, 1).y);
}

void MBaseStyle::CollapseControl(MControl* control)
{
    control->SetSize(MPoint(control->GetSize().x, 0));
    control->SetMinimalSize(MPoint(control->GetMinimalSize().x, 0));
}

MPoint MBaseStyle::ComputeOuterSize(MControl* control, int32_t clientX, int32_t clientY, int32_t borderKind)
{
    const MPoint b = GetBorder(control, borderKind);
    const int32_t captionType = control->GetCaptionType();
    // With a caption, the caption replaces the top border, so caption 20, client 50 and border 3
    // give 73; without one the height is 50 + 2×3 = 56.
    const int32_t y = captionType != 0
        ? GetCaptionHeight(TypeOf(control), captionType, UsesWindowBorders(control)) + clientY + b.y
        : clientY + 2 * b.y;
    return MPoint(clientX + 2 * b.x, y);
}

// These hooks do nothing here: there are no caption button controls, no per-control setup and no
// system events handled.
MControl* MBaseStyle::GetCaptionButtonControl(MControl*, MCaptionButton*) { return nullptr; }
void MBaseStyle::AttachControl(MControl*) {}
int32_t MBaseStyle::PreviewSystemEvent(MControl*, const MSystemEvent&) { return 0; }
void MBaseStyle::DetachControl(MControl*) {}
