/*
 * Chooses and loads a style file, then turns its XML tree into the per-type element tables the
 * painters read. LoadSettings tries each styles folder in turn. For one folder, LoadFromFolder
 * tries the named file, then the choice in "settings.xml" that fits the screen, then the first
 * file that loads. A successful load hands the parsed tree to the base style and sets
 * currentStyleName_. ParseStyle must run after that: it reads every element from GetResources(),
 * grows the size tables and finally calls BuildLooks. BuildLooks stores pointers into those
 * elements in looks_.
 */
#include "ui/style/MTexturedStyle.h"

#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/resources/MResourceLibrary.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "ui/window/MWindowSystem.h"
#include "ui/window/MWindows.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <tuple>

namespace {

// GetOrAddSubItem adds an empty item when the section is absent. Every Read below therefore gets a
// reference even for a file that lacks that section.
MXMLItem& Child(MXMLItem& parent, const char* name) { return *parent.GetOrAddSubItem(MString(name)); }

} // namespace

// The factor is rounded to whole percent with halves going up. For example, 1.234 gives
// floor(123.9) = 123. The result is the index of the first step that is at least that percent.
int32_t MGetSizeStep(double factor)
{
    // Compared as a double, so no factor is ever converted out of range.
    const double percent = std::floor(factor * 100.0 + 0.5);
    for (int32_t i = 0; i < int32_t(std::size(MStyleSizeSteps)); ++i)
        if (MStyleSizeSteps[i] >= percent)
            return i;
    // A NaN percent fails every comparison above, so it also ends up here.
    return 2;
}

// Not bounds-checked: step must be a valid index into MStyleSizeSteps, such as a result of
// MGetSizeStep.
double MGetSizeStepFactor(int32_t step) { return MStyleSizeSteps[step] * 0.01; }

// LoadFromFolder uses the default name when it is asked for an empty one.
MTexturedStyle::MTexturedStyle() : defaultStyleName_("Minimalistic") {}

MTexturedStyle::~MTexturedStyle() = default;

void MTexturedStyle::GetClassInfo(MStyleClassInfo& info)
{
    info.first = 0;
    info.version = 1;
    info.className = MString("MTexturedStyle");
    info.description = MString("Textured style");
    info.maker = MString();
}

// --- Choosing and loading a style ----------------------------------------------

bool MTexturedStyle::LoadStyleFile(const MString& folder, const MString& name)
{
    MString path;
    try {
        // A throw from the contained join is turned into false, so a name that would leave the
        // folder is handled like a missing file.
        path = MFile::JoinPathContained(folder, name + ".mstyle");
    } catch (const MException&) {
        return false;
    }
    // Only absence gives false here. A file that exists but fails in ReadStyleFile throws to the
    // caller.
    if (!MFile::Exists(path))
        return false;
    // release() hands the parsed tree to SetResources as a raw pointer.
    SetResources(ReadStyleFile(path).release());
    return true;
}

void MTexturedStyle::LoadFromSettingsFile(const MString& folder)
{
    MXMLItem document;
    document.LoadFromFile(MFile::JoinPath(folder, MString("settings.xml")));
    // This screen size is used when there is no global window system.
    MPoint screen(1024, 748);
    if (MWindowSystem* windowSystem = MWindows::GetGlobalWindowSystem())
        screen = windowSystem->GetPrimaryScreenRect().GetSize();
    // Every "Default" entry is visited, and each one that fits the screen is loaded in turn. The
    // last entry that fits stays loaded. When none fits, the method returns without loading and
    // without throwing.
    MXMLItemIterator it(&document, MString("Default"));
    while (MXMLItem* entry = it.Next()) {
        // An entry without MaxX or MaxY gets the largest int32 value, so it fits any screen on
        // that axis.
        const int64_t maxX = entry->GetAttribute(MString("MaxX"), int64_t(2147483647));
        const int64_t maxY = entry->GetAttribute(MString("MaxY"), int64_t(2147483647));
        // Example: on a 1280x800 screen, an entry with MaxX 1024 is skipped.
        if (screen.x > maxX || screen.y > maxY)
            continue;
        currentStyleName_ = entry->GetText();
        if (!LoadStyleFile(folder, currentStyleName_))
            throw MException(MStringFormatter(TranslateText("Cannot find requested resource ({0})."))
                                 .Arg(currentStyleName_)
                                 .ToString());
    }
}

void MTexturedStyle::LoadFirstStyleFile(const MString& folder)
{
    const MStringList files = ListStyleFiles(folder);
    if (files.GetCount() == 0)
        throw MException(TranslateText("No styles are available. Please reinstall the software."), 0);
    // A damaged file does not hide the styles after it: the first that loads is taken.
    currentStyleName_ = MFile::GetFileNameWithoutExtension(files.GetItem(0));
    std::exception_ptr firstFailure;
    for (int32_t i = 0; i < files.GetCount(); ++i) {
        try {
            // Only MException is caught. Any other exception ends the search at once.
            SetResources(ReadStyleFile(MFile::JoinPath(folder, files.GetItem(i))).release());
        } catch (const MException&) {
            if (!firstFailure)
                firstFailure = std::current_exception();
            continue;
        }
        currentStyleName_ = MFile::GetFileNameWithoutExtension(files.GetItem(i));
        return;
    }
    // The list is not empty, and each pass either returns or records a failure, so a failure is
    // always recorded by this point.
    std::rethrow_exception(firstFailure);
}

void MTexturedStyle::LoadFromFolder(const MString& folder, const MString& name)
{
    currentStyleName_ = name.IsEmpty() ? defaultStyleName_ : name;
    try {
        // false means the file is absent or outside the folder, and a caught exception means it is
        // damaged. In both cases the settings file is tried next.
        if (LoadStyleFile(folder, currentStyleName_))
            return;
    } catch (const MException&) {
        // An unreadable or corrupt file counts as missing.
    }
    try {
        LoadFromSettingsFile(folder);
    } catch (const MException&) {
        // Any MException from the settings file is caught here, including the one for an entry
        // whose file is missing. The search then falls back to the first loadable file.
        LoadFirstStyleFile(folder);
    }
}

void MTexturedStyle::LoadSettings(MXMLItem& settings)
{
    MXMLItem scheme;
    // Without a chosen scheme, WriteSettings receives null.
    const bool schemeChosen = ReadColorScheme(settings, scheme); // a damaged one fails before any change
    const MString name = settings.GetAttribute(MString("Style"), MString());
    // The first folder that a style loads from is taken and kept: an all-users folder
    // that is empty or holds only damaged styles does not hide the user's.
    const MStringList folders = GetStylesDirectoryChoices();
    std::exception_ptr firstFailure;
    for (int32_t i = 0; i < folders.GetCount(); ++i) {
        try {
            LoadFromFolder(folders.GetItem(i), name);
        } catch (const MException&) {
            if (!firstFailure)
                firstFailure = std::current_exception();
            continue;
        }
        // The folder is recorded only after its style has loaded.
        SetStylesDirectoryInUse(folders.GetItem(i));
        WriteSettings(settings, schemeChosen ? &scheme : nullptr);
        return;
    }
    // Rethrows the failure of the first folder tried.
    std::rethrow_exception(firstFailure);
}

void MTexturedStyle::SaveSettings(MXMLItem& settings)
{
    MBaseStyle::SaveSettings(settings);
    // LoadSettings reads this attribute back.
    settings.SetAttribute(MString("Style"), currentStyleName_);
}

// --- Parsing -------------------------------------------------------------------

void MTexturedStyle::RaiseSizes(int32_t type, MPoint size)
{
    // Both tables only grow. Example: a default of (20,10) raised by an image of (16,14) becomes
    // (20,14).
    for (MPoint* table : {defaultSizes_, minimalSizes_}) {
        table[type].x = std::max(table[type].x, size.x);
        table[type].y = std::max(table[type].y, size.y);
    }
}

void MTexturedStyle::ParseStyle(MWindows* owner)
{
    MBaseStyle::ParseStyle(owner);
    MXMLItem& root = GetResources();

    window_.Read(Child(root, "window"), *this);
    panel_.Read(Child(root, "panel"), *this);
    RaiseSizes(Of(Type::Panel), panel_.image.GetSize());
    control_.Read(Child(root, "control"), *this);
    RaiseSizes(Of(Type::Control), control_.image.GetSize());
    edit_.Read(Child(root, "edit"), *this);
    RaiseSizes(Of(Type::Edit), edit_.image.GetSize());
    menu_.Read(Child(root, "menu"), *this);
    RaiseSizes(Of(Type::Menu), menu_.image.GetSize());
    button_.Read(Child(root, "button"), *this);
    RaiseSizes(Of(Type::Button), button_.image.GetSize());
    captionButton_.Read(Child(root, "captionbutton"), *this);
    RaiseSizes(Of(Type::CaptionButton), captionButton_.image.GetSize());
    radioButton_.Read(Child(root, "radiobutton"), *this);
    // The radio and check images both raise the CheckBox row, so that row covers the larger of the
    // two.
    RaiseSizes(Of(Type::CheckBox), radioButton_.image.GetSize());
    checkBox_.Read(Child(root, "checkbox"), *this);
    RaiseSizes(Of(Type::CheckBox), checkBox_.image.GetSize());
    tracker_.Read(Child(root, "tracker"), *this);
    RaiseSizes(Of(Type::Tracker), tracker_.GetSize());
    progressBar_.Read(Child(root, "progressbar"), *this);
    RaiseSizes(Of(Type::ProgressBar), progressBar_.GetSize());
    for (auto [element, name, type] : {std::tuple(&rotator_, "rotator", Type::Rotator),
                                       std::tuple(&knob_, "knob", Type::Knob)}) {
        element->Read(Child(root, name), *this);
        const MPoint texture = element->valueButton.GetTextureSize();
        const auto t = Of(type);
        // Unlike RaiseSizes, the minimal size is replaced outright by the texture size. The
        // default grows to the texture width and to the texture height passed through ScaleY.
        minimalSizes_[t] = texture;
        defaultSizes_[t].x = std::max(defaultSizes_[t].x, texture.x);
        defaultSizes_[t].y = std::max(defaultSizes_[t].y, ScaleY(texture.y));
    }
    hScrollBar_.Read(Child(root, "hscrollbar"), *this);
    RaiseSizes(Of(Type::HScrollBar), hScrollBar_.image.GetSize());
    vScrollBar_.Read(Child(root, "vscrollbar"), *this);
    RaiseSizes(Of(Type::VScrollBar), vScrollBar_.image.GetSize());
    tabSet_.Read(Child(root, "tabset"), *this);
    RaiseSizes(Of(Type::TabSet), tabSet_.image.GetSize());
    // Tab sets and menu bars grow by both their bar image and their item image.
    RaiseSizes(Of(Type::TabSet), tabSet_.item.GetSize());
    menuBar_.Read(Child(root, "menubar"), *this);
    RaiseSizes(Of(Type::MenuBar), menuBar_.image.GetSize());
    RaiseSizes(Of(Type::MenuBar), menuBar_.item.GetSize());

    MXMLItem& masks = Child(root, "controlcheckbox");
    // The attribute order off, on, grayed fills checkMasks_ in check-state order.
    // PaintItemCheckBox indexes the masks the same way.
    const char* const maskIds[] = {"iconoff", "iconon", "icongrayed"};
    for (int32_t i = 0; i < 3; ++i) {
        const MString id = masks.GetAttribute(MString(maskIds[i]));
        checkMasks_[i].Load(*GetResources().Find(id)->GetStream());
    }
    checkAlpha_ = uint8_t(masks.GetAttribute(MString("alpha"), 255));

    for (auto [pair, name] : {std::pair(&list_, "listcontrol"), std::pair(&menuSelection_, "menu")}) {
        MXMLItem& element = Child(root, name);
        pair->selector.Read(Child(element, "selector"), *this);
        pair->selectedItem.Read(Child(element, "selecteditem"), *this);
    }
    MXMLItem& tree = Child(root, "treecontrol");
    // These fallbacks match the members' initial values.
    treeLineInversion_ = uint8_t(tree.GetAttribute(MString("invertlinecolor"), 0));
    treeCrossOffset_ = tree.GetAttribute(MString("parentcrossoffset"), 3);
    MXMLItem& splitter = Child(root, "splitter");
    vSplitter_.Read(Child(splitter, "vimage"), *this);
    hSplitter_.Read(Child(splitter, "himage"), *this);

    // This call comes last because BuildLooks takes the addresses of the image sets read above.
    BuildLooks();
}

void MTexturedStyle::BuildLooks()
{
    // Every look is reset first. Types that are not set below keep a null imageSet, and
    // PrepareControlColors makes such controls follow their parent's inversion.
    for (MControlLook& look : looks_)
        look = MControlLook();
    const auto set = [this](Type type, const MImageSet& images, bool layoutBorder) {
        MControlLook& look = looks_[Of(type)];
        look.border = images.border;
        look.contentOffset = images.contentOffset;
        look.invertOnClick = images.invertClicked;
        // The pointer refers to a member of this style, so it stays valid while the style exists.
        look.imageSet = &images;
        // Window and Menu pass false, so their defaultLayoutBorders_ entries keep their earlier
        // values.
        if (layoutBorder)
            defaultLayoutBorders_[Of(type)] = images.defaultLayoutBorder;
    };
    // A slider type is painted by its value-button set when that set is enabled, else by its track
    // image.
    const auto slider = [](const auto& e) -> const MImageSet& {
        return e.enableValueButton ? e.valueButton : e.image;
    };
    set(Type::Window, window_.image, false);
    set(Type::Panel, panel_.image, true);
    for (Type t : {Type::Control, Type::ListBox, Type::TreeControl})
        set(t, control_.image, true);
    set(Type::Edit, edit_.image, true);
    set(Type::Switcher, edit_.image, true);
    set(Type::Menu, menu_.image, false);
    set(Type::Button, button_.image, true);
    set(Type::CaptionButton, captionButton_.image, true);
    set(Type::CheckBox, checkBox_.image, true);
    set(Type::Tracker, slider(tracker_), true);
    set(Type::ProgressBar, slider(progressBar_), true);
    set(Type::Rotator, slider(rotator_), true);
    set(Type::Knob, slider(knob_), true);
    set(Type::HScrollBar, hScrollBar_.image, true);
    set(Type::VScrollBar, vScrollBar_.image, true);
    set(Type::TabSet, tabSet_.selectedItem, true);
    set(Type::MenuBar, menuBar_.selectedItem, true);

    // Check box content starts right of the mark.
    MControlLook& check = looks_[Of(Type::CheckBox)];
    // Example: an on-mark 13 wide with contentSpace 4 gives (13 + 1 + 4) / 2 = 9. Both border.x
    // and contentOffset.x then grow by 9.
    const int32_t shift = (checkBox_.on.GetSize().x + 1 + checkBox_.contentSpace) / 2;
    check.border.x += shift;
    check.contentOffset.x += shift;
}

// --- Elements by type ----------------------------------------------------------

const MCaptionedElement* MTexturedStyle::GetCaptionedElement(int32_t type) const
{
    // Types that are not listed, and values outside the enum, return null.
    switch (Type(type)) {
    case Type::Window: return &window_;
    case Type::Panel: return &panel_;
    case Type::Control:
    case Type::ListBox:
    case Type::TreeControl: return &control_;
    case Type::Edit:
    case Type::Switcher: return &edit_;
    case Type::Menu: return &menu_;
    default: return nullptr;
    }
}

const MCaptionElement* MTexturedStyle::GetCaptionElement(int32_t type, int32_t captionType) const
{
    const MCaptionedElement* element = GetCaptionedElement(type);
    return element ? element->GetCaption(captionType) : nullptr;
}

const MSliderElement& MTexturedStyle::GetSlider(int32_t type) const
{
    // Every type other than ProgressBar gets the tracker element.
    return type == Of(Type::ProgressBar) ? progressBar_ : tracker_;
}

const MRotaryElement& MTexturedStyle::GetRotary(int32_t type) const
{
    // Every type other than Knob gets the rotator element.
    return type == Of(Type::Knob) ? knob_ : rotator_;
}
