/*
 * Builds and drives the user-interface configuration wizard in five pages: introduction, style and
 * colour scheme, size, editor mode and tips. The style and size pages each show a demonstration
 * window inflated from an embedded zlib stream into one XML item. Choices are written into
 * settings_, which the window manager fills with the current style settings, and style or size
 * changes reach the live style at once through ApplySettings. The editor mode goes straight into
 * the global window switches. RunStyleWizard saves the style settings only when the wizard ends
 * with Ok.
 */
#include "controls/dialogs/MStyleWizard.h"

#include "controls/basic/MPanel.h"
#include "controls/basic/MStatic.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/editors/MSelector.h"
#include "controls/scrolling/MTimeLine.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MZLibStream.h"
#include "foundation/text/MTranslation.h"
#include "ui/control/MControlScopes.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/style/MTexturedStyle.h"
#include "ui/window/MWindows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The demonstration window's definition, deflated at build time.
extern const unsigned char MStyleWizardDemonstration[];
// The byte count of the deflated definition, which LoadDemonstration reads whole.
extern const int MStyleWizardDemonstrationSize;

namespace {

constexpr uint8_t SingleLine = 0x18;
// The style list is cut to its first eight names, and later ones are not offered.
constexpr int32_t MaxStyles = 8;

// The order matches the page indices 0..4 that the Build methods fill; the titles are added
// untranslated.
const char* const PageTitles[5] = {"Introduction", "Style", "Size", "Editor mode", "Tips"};

// STML markup that Stml reads as UTF-8; it fills page 0 without translation.
const char* const IntroductionText = "<l3>To maximize your user experience, this wizard will help you configure the user interface of "
    "Tarnwick plugins.</l3><p><p>Tarnwick plugins provide the most advanced user interface in the world. "
    "This wizard will help you choose the right style, size and editing features, so that you can feel "
    "comfortable with the plugins and use them effectively. You can run the wizard again later from any "
    "of the plugins.<p><p fillalpha=10><l2>Step 1 - Select the style you like the most</l2><p><p>This "
    "style will be used by default. You can change your settings later, of course. Note that the "
    "individual plugins may choose a different default style if needed. For example if your screen "
    "resolution is too small and the plugin cannot fit, a different style with appropriate settings will "
    "be chosen.<p><p fillalpha=10><l2>Step 2 - Change font sizes if needed</l2><p><p>If you have "
    "problems reading the text, you can change the font sizes. This often occurs with modern displays "
    "having huge resolutions. But again note that if a plugin cannot fit your screen, it may lower the "
    "font sizes.<p><p fillalpha=10><l2>Step 3 - Choose your favourite editor mode</l2><p><p>Some people "
    "like knobs, others like sliders or buttons. It's not only about appearance, but also about making "
    "the workflow as fast as possible!<p><p fillalpha=10><l2>Step 4 - Get some useful "
    "tips</l2><p><p>Some tips just may come handy always. The faster the workflow, the faster you work!";

// The same kind of markup as the introduction; it fills page 4.
const char* const TipsText = "<l3>Did you know...</l3><p><p fillalpha=10><l2>...that you can resize all windows by dragging the "
    "bottom/right corner?</l2><p><p>This feature is available for all windows, where it matters. You can "
    "also drag right and bottom edges. Try that on this wizard, it works here too. Also note that the "
    "plugins remember their sizes, so you just lay them in your host and it will all come up the same "
    "way next time you open your project.<p><p fillalpha=10><l2>...that you can get information about "
    "any control using <img icon=help> buttons?</l2><p><p><img icon=help> buttons are everywhere, but if "
    "there isn't one, just put your mouse cursor over any control you don't understand and press F1 (or "
    "ctrl+F1 or ctrl+H if it doesn't work). You can then also open the help in your web browser and save "
    "it, just in case you want to read the documentation somewhere else.<p><p fillalpha=10><l2>...that "
    "you can change the style and editor mode for each plugin individually?</l2><p><p>All you need to do "
    "is open settings and choose whatever you want. Whether you just want a particular plugin to look "
    "different or you want to get inspired by the visual experience, it's all there just a few clicks "
    "away!<p><p fillalpha=10><l2>...you should try to use the right mouse button and control/shift/alt "
    "keys?</l2><p><p>The user interfaces are designed to be as quick-to-use as possible, but sometimes "
    "there may be a quicker way to get something done. Try using your right mouse button whenever you "
    "feel there may be some feature hidden underneath!<p><p fillalpha=10><l2>...we have lots of video "
    "tutorials and other resources available online?</l2><p><p>Just click the <img icon=www> button and "
    "you can get instant access to our YouTube channel (among other resources). We try to educate our "
    "customers about how to work with our plugins effectively, use the unique features you cannot find "
    "anywhere else, and even provide advice about mixing, mastering and other tasks in audio processing, "
    "which may come handy whether you are a beginner or a professional with years of experience. For "
    "free of course ;).";

// The index is the editor mode, matching EditorModeCaptions, the selector's item order and the
// mode passed to CreateValueControl.
const char* const EditorModeTexts[3] = {
    "<center><l3>Sliders</l3><left><li><b>Change:</b> <cred>Click/drag</cred></li><li><b>Default "
    "value:</b> Right mouse button click</li><li><b>Fine tuning:</b> Hold ctrl, use mouse wheel, middle "
    "mouse button, arrow down/up keys</li><li><b>Text edit:</b> Hold shift and click</li><li><b>Minimum "
    "& maximum:</b> Home & end keys</li>",
    "<center><l3>Knobs</l3><left><li><b>Change:</b> <cred>Vertical drag</cred></li><li><b>Default "
    "value:</b> Right mouse button click</li><li><b>Fine tuning:</b> Hold ctrl, use mouse wheel, middle "
    "mouse button, arrow down/up keys</li><li><b>Text edit:</b> <cred>Double click</cred> or hold shift "
    "and click</li><li><b>Minimum & maximum:</b> Home & end keys</li>",
    "<center><l3>Buttons</l3><left><li><b>Change:</b> <cred>Vertical drag</cred></li><li><b>Default "
    "value:</b> Right mouse button click</li><li><b>Fine tuning:</b> Hold ctrl, use mouse wheel, middle "
    "mouse button, arrow down/up keys</li><li><b>Text edit:</b> <cred>Double click</cred> or hold shift "
    "and click</li><li><b>Minimum & maximum:</b> Home & end keys</li>"};

const char* const EditorModeCaptions[3] = {"Sliders", "Knobs", "Buttons"};

// Builds content from STML markup, reading the text as UTF-8.
MContent Stml(const char* markup)
{
    MContent content;
    content.SetSTML(MString::FromUTF8(markup));
    return content;
}

void LoadDemonstration(MXMLItem& item)
{
    // The memory stream wraps the embedded bytes and the zlib stream inflates them while the item
    // reads.
    MMemoryStream bytes(MStyleWizardDemonstration, MStyleWizardDemonstrationSize);
    MZLibStream inflater(&bytes, false);
    item.LoadFromStream(inflater);
}

// The editor-mode descriptions: each wraps in a cell of at most 300 pixels
// (scaled) instead of asking for its widest line, so that the wizard fits a
// full-HD screen at 100 %.
class EditorModeSelector : public MSelector {
public:
    static constexpr int32_t CellWidth = 300;

    using MSelector::MSelector;

    // Each description is kept as well because GetContentSize measures only what came through
    // here, not items added with AddItem directly.
    void AddDescription(const MContent& content)
    {
        AddItem(content);
        descriptions_.push_back(content);
    }
    MPoint GetContentSize() override
    {
        // The read lock and drawer scope are held while measuring, as the wrapped height needs a
        // drawer.
        MSynchronizationLocker locker = ReadLock();
        MControlDrawerScope scope(this);
        const int32_t cell = ScaleX(CellWidth);
        int32_t height = 0;
        for (const MContent& description : descriptions_)
            height = std::max(height, description.GetHeightForWidth(scope.GetDrawer(), cell));
        // One scaled cell plus 2 pixels per description, by the tallest wrapped height plus 2; at
        // scale 1, three descriptions give 906 pixels across.
        return MPoint(int32_t(descriptions_.size()) * (cell + 2), height + 2);
    }

private:
    std::vector<MContent> descriptions_;
};

// Exact comparison of the UTF-8 bytes, so any difference in case counts.
bool SameText(const MString& a, const MString& b) { return a.ToUTF8() == b.ToUTF8(); }

MBaseStyle& BaseStyleOf(MControl* control)
{
    auto* style = dynamic_cast<MBaseStyle*>(control->GetStyle());
    // Inside the constructor this throw ends the wizard, and RunStyleWizard shows the message.
    if (!style)
        throw MException(TranslateText(MString("Style resources have not been loaded.")), 0);
    return *style;
}

} // namespace

// The four demo values have the ranges 0..1, 0..1 starting at 1, -1..1, and 20..20000 starting at
// 1000; every editor-mode panel edits these same objects.
MStyleWizard::MStyleWizard(const MString& name)
    : MWizardWindow(name, TranslateText(MString("User interface configuration wizard"))),
      settings_(MString("StyleSettings")),
      size_(MValueBinding<int32_t>(int32_t(2)), MInterfaceSizeNames, 9),
      percents_(MValueBinding<double>(0.0), 0.0, 1.0),
      volume_(MValueBinding<double>(1.0), 0.0, 1.0),
      panorama_(MValueBinding<double>(0.0), -1.0, 1.0),
      frequency_(MValueBinding<double>(1000.0), 20.0, 20000.0)
{
    SetCaptionType(int32_t(MCaptionType::None));
    SetAutoSaveState(false);
    SetMoveToScreenCenter(true);
    SetFlag26(false);
    // Titles are added before CreateControls, and the pages are filled only after it.
    for (const char* title : PageTitles)
        AddPageTitle(MContent(MString(title), SingleLine));
    CreateControls();
    GetTimeLine()->SetCurrentFont(int32_t(MStdFont::Large1));

    // Inflated once and passed to both demonstration pages.
    MXMLItem demonstration;
    LoadDemonstration(demonstration);
    BuildInfoPage(0, "Info", IntroductionText);
    BuildStylePage(demonstration);
    BuildSizePage(demonstration);
    BuildEditorModePage();
    BuildInfoPage(4, "Tips", TipsText);

    // Without a window manager the window is not fitted and settings_ is not filled, so no style
    // name matches.
    MWindows* windows = MWindows::Get();
    if (windows)
        windows->EnsureWindowFitsTheScreen(this, MPoint(0, 0));
    if (windows)
        windows->BuildStyleSettings(settings_);
    presets_.SetOwnerStyle(&BaseStyleOf(this));
    // Needs the style page built above, because it reads styleNames_ and fills the colour-scheme
    // selector.
    SelectStyleAndScheme();
    // ResizeX, 1.0 when absent, is turned back into a size step, and Actualise shows it in the
    // bound selector.
    size_.SetIndex(MGetSizeStep(settings_.GetAttribute(MString("ResizeX"), 1.0)));
    sizeSelector_->Actualise();
    // The editor mode comes from the global switches, not from settings_.
    editorModeSelector_->SetSelectedIndex(MGetWindowsSwitches().editorMode, false);
}

MStyleWizard::~MStyleWizard() = default;

void MStyleWizard::BuildInfoPage(int32_t page, const char* name, const char* text)
{
    MControl* container = GetPage(page);
    auto* info = new MStaticInfoPanel(container, MString(name), Stml(text));
    // The info panel fills its page inside a 32-pixel border and does not size itself to its
    // content.
    info->SetAutoDetectMinimalSize(false);
    info->SetLayoutBorder(MPoint(32, 32));
    container->SetLayout(info);
}

void MStyleWizard::AddDemonstration(MControl* page, MXMLItem& demonstration)
{
    // Each call builds its own container from the same item, so each page holds a separate copy.
    auto* show = new MContainer(page, MString("Show"));
    page->SetLayout(show);
    show->LoadXmlAttributes(demonstration);
    // Typed as a window after loading so it takes the style's default window size.
    show->SetControlType(int32_t(MControlType::Window));
    show->ApplyStyleDefaultSize();
    show->SetLayoutBorder(MPoint(30, 30));
}

void MStyleWizard::BuildStylePage(MXMLItem& demonstration)
{
    MControl* page = GetPage(1);
    // Fills styleNames_; selector positions index this list after trimming.
    BaseStyleOf(this).GetStyleList(styleNames_);
    while (styleNames_.GetCount() > MaxStyles)
        styleNames_.RemoveAt(styleNames_.GetCount() - 1);
    styleSelector_ = new MSelector(page, MString("StyleSelector"));
    for (int32_t i = 0; i < styleNames_.GetCount(); ++i)
        styleSelector_->AddItem(MContent(styleNames_.GetItem(i), SingleLine));
    // No style is chosen until the settings name one of the list.
    styleSelector_->SetFlag(MSelector::FlagUnclamped, true);
    styleSelector_->SetSelectedIndex(-1, false);
    styleSelector_->SetFont(int32_t(MStdFont::Large2));
    styleSelector_->SetMinClientSizeY(80);
    // Both selectors share OnStyleChanged, so a new colour scheme is checked and applied the same
    // way as a new style.
    styleSelector_->NotifyEvents[NotifyChange].AddHandler(this, &MStyleWizard::OnStyleChanged);
    (new MLayoutTop(page))->AddControl(styleSelector_);
    colorSchemeSelector_ = new MSelector(page, MString("ColorSchemeSelector"));
    colorSchemeSelector_->SetFont(int32_t(MStdFont::Large1));
    colorSchemeSelector_->SetMinClientSizeY(40);
    colorSchemeSelector_->NotifyEvents[NotifyChange].AddHandler(this, &MStyleWizard::OnStyleChanged);
    (new MLayoutTop(page))->AddControl(colorSchemeSelector_);
    AddDemonstration(page, demonstration);
}

void MStyleWizard::BuildSizePage(MXMLItem& demonstration)
{
    MControl* page = GetPage(2);
    // Bound to size_, whose index OnSizeChanged reads.
    sizeSelector_ = new MSelector(page, MString("ResizeSelector"), &size_);
    sizeSelector_->SetFont(int32_t(MStdFont::Large3));
    sizeSelector_->SetMinClientSizeY(80);
    sizeSelector_->NotifyEvents[NotifyChange].AddHandler(this, &MStyleWizard::OnSizeChanged);
    (new MLayoutTop(page))->AddControl(sizeSelector_);
    AddDemonstration(page, demonstration);
}

void MStyleWizard::BuildEditorModePage()
{
    MControl* page = GetPage(3);
    // The fixed-cell selector keeps the three descriptions at a bounded width.
    auto* modes = new EditorModeSelector(page, MString("EditorModeSelector"));
    for (const char* text : EditorModeTexts)
        modes->AddDescription(Stml(text));
    editorModeSelector_ = modes;
    editorModeSelector_->SetFont(int32_t(MStdFont::Large3));
    editorModeSelector_->NotifyEvents[NotifyChange].AddHandler(this, &MStyleWizard::OnEditorModeChanged);
    (new MLayoutTop(page))->AddControl(editorModeSelector_);
    auto* row = new MLayoutHorizontal(page);
    struct Demo {
        const char* label;
        MValue* value;
    };
    const Demo demos[4]
        = {{"Percents", &percents_}, {"Volume", &volume_}, {"Panorama", &panorama_}, {"Frequency", &frequency_}};
    // One panel per mode, each with a two-column grid; the 12 controls edit the same four values.
    for (int32_t mode = 0; mode < 3; ++mode) {
        auto* panel = new MPanel(page, "EditorMode" + MString::FromInt64(mode), true);
        panel->SetCaption(MString(EditorModeCaptions[mode]), int32_t(MCaptionType::Normal));
        panel->SetLayoutRatioY(0);
        panel->SetLayoutPlacement(0);
        row->AddControl(panel);
        new MLayoutGrid(panel, 2);
        for (const Demo& demo : demos) {
            // The label is translated for display, while the control name keeps the untranslated
            // word.
            const MString label = TranslateText(MString(demo.label));
            RegisterDemoControl(
                CreateValueControl(mode, panel, MString(demo.label), demo.value, false, MContent(label, SingleLine)));
        }
    }
}

void MStyleWizard::RegisterDemoControl(MControl* control)
{
    demoControls_.push_back(control);
    // Any change re-actualises every registered control, so the other modes' controls follow the
    // shared value.
    control->NotifyEvents[NotifyChange].AddHandler(this, &MStyleWizard::OnDemoValueChanged);
}

MString MStyleWizard::GetSelectedStyleName() const
{
    const int32_t index = styleSelector_->GetSelectedIndex();
    // Index -1 or one past the list gives an empty name.
    return index >= 0 && index < styleNames_.GetCount() ? styleNames_.GetItem(index) : MString();
}

void MStyleWizard::UpdateColorSchemes()
{
    // With no style chosen, the scheme list is left as it was.
    if (const MString name = GetSelectedStyleName(); !name.IsEmpty()) {
        presets_.SetStyleName(name);
        presets_.LoadPresetDocument(presetDocument_);
        // The positions count the file's top-level presets, as the style's colour scheme does.
        std::vector<MContent> entries;
        presets_.FillPresetEntries(presetDocument_, entries, INT32_MAX);
        // The old position is reselected after the rebuild, so the same number may now name a
        // scheme of another style.
        const int32_t selected = colorSchemeSelector_->GetSelectedIndex();
        colorSchemeSelector_->RemoveAllItems();
        for (const MContent& entry : entries)
            colorSchemeSelector_->AddItem(entry);
        colorSchemeSelector_->SetSelectedIndex(selected, false);
    }
    // An empty list gets one untranslated placeholder entry.
    if (colorSchemeSelector_->GetItemCount() == 0)
        colorSchemeSelector_->AddItem(MContent(MString("Default color scheme"), SingleLine));
    colorSchemeSelector_->Relayout();
}

void MStyleWizard::SelectStyleAndScheme()
{
    const MString chosen = settings_.GetAttribute(MString("Style"), MString());
    int32_t index = -1;
    // The first exact match wins; no match leaves -1, so no style is selected.
    for (int32_t i = 0; i < styleNames_.GetCount() && index < 0; ++i)
        if (SameText(styleNames_.GetItem(i), chosen))
            index = i;
    styleSelector_->SetSelectedIndex(index, false);
    UpdateColorSchemes();
    // The scheme index is 0 when settings_ holds none.
    colorSchemeSelector_->SetSelectedIndex(settings_.GetAttribute(MString("ColorScheme"), 0), false);
}

bool MStyleWizard::OnStyleChanged(MOnNotifyParams*)
{
    MXMLItem applied;
    // A snapshot of the settings before this change, restored if the new scheme cannot be read.
    applied.Assign(settings_);
    if (const MString name = GetSelectedStyleName(); !name.IsEmpty())
        settings_.SetAttribute(MString("Style"), name);
    UpdateColorSchemes();
    settings_.SetAttribute(MString("SetDefaultColors"), 1);
    // The -1 of an empty selection is stored as 0.
    settings_.SetAttribute(MString("ColorScheme"), std::max(0, colorSchemeSelector_->GetSelectedIndex()));
    MXMLItem scheme;
    try {
        // Reading the scheme only checks that it decodes; the result is not used further here.
        BaseStyleOf(this).ReadColorScheme(settings_, scheme);
    } catch (const MException& e) {
        // A scheme that cannot be decoded changes nothing: the choices go back to those applied.
        settings_.Assign(applied);
        // Reselecting from the restored settings puts both selectors back before the error shows.
        SelectStyleAndScheme();
        MMessageDialogWindow::ShowError(MContent(e.GetMessage(), SingleLine), this);
        return true;
    }
    ApplySettings();
    return true;
}

bool MStyleWizard::OnSizeChanged(MOnNotifyParams*)
{
    const double factor = MGetSizeStepFactor(size_.GetIndex());
    // The same factor goes to both axes; the constructor maps ResizeX back to a step with
    // MGetSizeStep.
    settings_.SetAttribute(MString("ResizeX"), factor);
    settings_.SetAttribute(MString("ResizeY"), factor);
    ApplySettings();
    return true;
}

bool MStyleWizard::OnEditorModeChanged(MOnNotifyParams*)
{
    // The -1 of an empty selection becomes 0. The mode takes effect in the switches at once and is
    // stored by its table name, without ApplySettings.
    const int32_t mode = std::clamp(editorModeSelector_->GetSelectedIndex(), 0, 2);
    MGetWindowsSwitches().editorMode = mode;
    settings_.SetAttribute(MString("EditorMode"), MEditorModeTable.GetName(mode));
    return true;
}

bool MStyleWizard::OnDemoValueChanged(MOnNotifyParams*)
{
    for (MControl* control : demoControls_)
        control->Actualise();
    return true;
}

void MStyleWizard::ApplySettings()
{
    MStyle* style = GetStyle();
    MWindows* windows = MWindows::Get();
    if (windows)
        windows->NotifyStyleChanging();
    style->LoadSettings(settings_);
    style->ParseStyle(windows);
    SetMoveToScreenCenter(true);
    if (windows)
        windows->ReapplyStyle(nullptr);
}

// The window manager runs the wizard; defined here, beside it.
bool MWindows::RunStyleWizard()
{
    try {
        // Built inside the try, so an exception from the constructor, such as a missing base
        // style, is shown as an error and answers false.
        MStyleWizard wizard(MString("StyleWizard"));
        // Any result other than Ok saves nothing; what ApplySettings already applied to the live
        // style stays as it is.
        if (wizard.ShowModal(nullptr) != int32_t(MModalValue::Ok))
            return false;
        SaveStyleSettings(0);
        return true;
    } catch (const MException& e) {
        MMessageDialogWindow::ShowError(MContent(e.GetMessage(), 0x18), nullptr);
        return false;
    }
}
