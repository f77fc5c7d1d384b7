/*
 * Runs the process's one window manager: it holds the window system and global style, loads the
 * style from the built-in "mstyle" resource or the style settings files, and keeps the lists of
 * top-level windows and deferred invalidators. Initialize has to run first: it creates the window
 * system, loads the style, and may start the style wizard. EnsureWindowFitsTheScreen reloads the
 * style at smaller settings until a window fits. OnTimer is the GUI tick. It drains the
 * invalidators, then flushes each window's invalid rectangle, and MRunGuiTickStep keeps any
 * exception from leaving the tick.
 */
#include "ui/window/MWindows.h"

#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MAtomicFileStream.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MStopwatch.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/font/MFont.h"
#include "graphics/font/MSystemFontList.h"
#include "platform/window/WindowSystem.h"
#include "ui/control/MControl.h"
#include "ui/control/MControlInvalidator.h"
#include "foundation/resources/MResourceLibrary.h"
#include "foundation/text/MTranslation.h"
#include "ui/style/MBaseStyle.h"
#include "ui/style/MTexturedStyle.h"
#include "ui/value/MGuiNames.h"
#include "ui/window/MWindowSystemMSWindows.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

namespace {

// The process's window manager. SetGlobal sets it, DeleteGlobal clears it, and the destructor
// clears it only while it still points at the object being destroyed.
MWindows* globalWindows = nullptr;

// Start-up settings naming a colour scheme that cannot be decoded leave it out,
// so the style keeps its own colours and the program still starts; the reason
// goes to standard error.
void LoadStartupSettings(MStyle& style, MXMLItem& settings)
{
    // Only base styles read a colour scheme here; any other style goes straight to LoadSettings
    // with the settings unchanged.
    if (auto* base = dynamic_cast<MBaseStyle*>(&style)) {
        MXMLItem scheme;
        try {
            base->ReadColorScheme(settings, scheme);
        } catch (const MException& e) {
            std::fprintf(stderr, "Style settings: colour scheme left out: %s\n",
                         e.GetMessage().ToUTF8().c_str());
            // The attribute is removed so that LoadSettings below does not meet the same scheme
            // again.
            settings.RemoveAttribute(MString("ColorScheme"));
        }
    }
    style.LoadSettings(settings);
}

} // namespace

MWindowsSwitches& MGetWindowsSwitches()
{
    // A function-local static, built on the first call and shared by every caller after that.
    static MWindowsSwitches switches;
    return switches;
}

void MRunGuiTickStep(const std::function<void()>& step)
{
    std::string text;
    try {
        step();
        return;
    } catch (const MException& e) {
        text = e.GetMessage().ToUTF8();
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "an exception of unknown type";
    }
    // Only the GUI thread runs the tick.
    static std::string lastWritten;
    // Only consecutive repeats are dropped: messages A, A, B, A write A, B, A.
    if (text == lastWritten)
        return;
    lastWritten = text;
    std::fprintf(stderr, "GUI tick: %s\n", text.c_str());
}

MWindows::MWindows() { ReadSwitchFile(); }

// The style is released before the window system.
MWindows::~MWindows()
{
    if (globalWindows == this)
        globalWindows = nullptr;
    style_.reset();
    windowSystem_.reset();
}

MWindows* MWindows::Get() { return globalWindows; }

MWindowSystem* MWindows::GetGlobalWindowSystem()
{
    return globalWindows ? globalWindows->GetWindowSystem() : nullptr;
}

// The pointer is cleared before the delete, so the destructor's own check finds nothing to clear;
// deleting when none is set does nothing.
void MWindows::DeleteGlobal() { delete std::exchange(globalWindows, nullptr); }
void MWindows::SetGlobal(MWindows* windows) { globalWindows = windows; }

void MWindows::ReadSwitchFile()
{
    MWindowsSwitches& switches = MGetWindowsSwitches();
    // The file is read only while OpenGL is still on; it starts on by default.
    if (!switches.openGL)
        return;
    try {
        MXMLItem root;
        root.LoadFromFile(MModule::GetDataPath_File_User(MString("GPU.xml")));
        // A missing "Enable" keeps the current value.
        switches.openGL = root.GetAttribute(MString("Enable"), int(switches.openGL)) != 0;
        switches.documentation = root.GetAttribute(MString("Doc"), 0) != 0;
        // Screenshot and documentation generation are read only when "Doc" is set; otherwise they
        // keep their earlier values.
        if (switches.documentation) {
            switches.screenshots = root.GetAttribute(MString("GenerateScreenshots"), 0) != 0;
            switches.generateDocumentation = root.GetAttribute(MString("GenerateDocumentation"), 0) != 0;
        }
    } catch (const MException&) {
        // No switch file, or a damaged one: the switches read so far stand.
    }
}

void MWindows::Initialize(MModule* module)
{
    module_ = module;
    cursorOverride_ = -1;
    CreateWindowSystem();
    LoadStyleResources();
    ResetInputBlock();
    // The wizard runs only when its switch is on and no settings file was read (source -1). Its
    // result is saved with target -1, which is the own file.
    if (GetStyleWizardSwitch() && styleSettingsSource_ < 0) {
        RunStyleWizard();
        SaveStyleSettings(-1);
    }
}

void MWindows::LoadStyleResources()
{
    // The new style replaces the old one before loading, so after a failure style_ holds the
    // partly loaded style. Exceptions that are not MException pass through unchanged.
    try {
        style_ = std::make_unique<MTexturedStyle>();
        LoadStyle();
    } catch (const MException&) {
        // The style shows its texts in the system's fonts: without a single one,
        // that is the cause to name, not the program's own files.
        if (ShowsText() && !HasSystemFonts())
            throw MException(MNoSystemFontsMessage(), MErrorGeneral);
        throw MException(TranslateText("Could not load required resources. The software hasn't been installed "
                                       "correctly. Please reinstall the software and contact our support if it "
                                       "won't help."),
                         0);
    }
}

bool MWindows::HasSystemFonts()
{
    MFont::EnsureSystemFontsScanned();
    return MFont::GetSystemFontCount() > 0;
}

bool MWindows::ShowsText()
{
    return platform::window::GetBackendKind() != platform::window::BackendKind::Headless;
}

void MWindows::LoadStyle()
{
    NotifyStyleChanging();
    // Without a recorded module the global module is used.
    MModule* module = module_ ? module_ : MGetGlobalModule();
    bool builtInRead = false;
    try {
        if (!module)
            throw MException(TranslateText("Style resources have not been loaded."), 0);
        std::shared_ptr<MStream> stream = module->GetResources().Find(MString("mstyle"))->GetStream();
        auto library = std::make_unique<MResourceLibrary>();
        library->Load(*stream);
        // The library's ownership passes to the style through release.
        style_->SetResources(library.release());
        builtInRead = true;
        style_->ParseStyle(this);
        return;
    } catch (const MException&) {
        // Without a single font no style shows its texts: the start ends here,
        // before the settings' and styles' folders are looked for (and made).
        if (builtInRead && ShowsText() && !HasSystemFonts())
            throw;
        // No built-in style: the settings file names one.
    }
    // Every style loaded so lies in a styles folder: where none holds a style
    // that loads, the start ends here as it would later, before the settings'
    // and styles' folders are made.
    if (auto* base = dynamic_cast<MBaseStyle*>(style_.get()); base && !base->HasLoadableStyle())
        throw MException(TranslateText("No styles are available. Please reinstall the software."), 0);
    MXMLItem settings;
    try {
        // Any exception in these steps, including one after the file was read, sets the source to
        // -1 and loads whatever the item holds by then.
        LoadStyleSettings(settings);
        MGetWindowsSwitches().editorMode = MReadEditorMode(settings, MString("EditorMode"));
        LoadStartupSettings(*style_, settings);
        // The wizard switch is cleared once settings have been read.
        SetStyleWizardSwitch(false);
    } catch (const MException&) {
        styleSettingsSource_ = -1;
        LoadStartupSettings(*style_, settings);
    }
    // The style is parsed on both paths, with the settings or without them.
    style_->ParseStyle(this);
}

MString MWindows::GetStyleSettingsFileName(bool own)
{
    return MModule::GetDataPath_File_User(MString("StyleSettings.cfg"), own);
}

bool MWindows::LoadStyleSettings(MXMLItem& item)
{
    const MString own = GetStyleSettingsFileName(true);
    if (MFile::Exists(own)) {
        item.LoadFromFile(own);
        // The source is set only after the load succeeds, so a failing load leaves the earlier
        // source.
        styleSettingsSource_ = 1;
        return false;
    }
    item.LoadFromFile(GetStyleSettingsFileName(false));
    styleSettingsSource_ = 0;
    return true;
}

void MWindows::BuildStyleSettings(MXMLItem& item)
{
    item.SetName(MString("StyleConfiguration"));
    style_->SaveSettings(item);
    item.SetAttribute(MString("EditorMode"), MEditorModeTable.GetName(MGetWindowsSwitches().editorMode));
}

void MWindows::SaveStyleSettings(int32_t target)
{
    MXMLItem item;
    BuildStyleSettings(item);
    // The own file is used for a negative target or one whose low byte is nonzero. For example, -1
    // and 1 write the own file, while 0 and 0x100 write the shared one. Nothing replaces the file
    // until Commit.
    MAtomicFileStream file(GetStyleSettingsFileName(target < 0 || (target & 0xFF) != 0));
    item.SaveToStream(file, false, MString("utf-8"));
    file.Commit();
}

bool MWindows::EnsureWindowFitsTheScreen(MControl* window, MPoint margin)
{
    NotifyStyleChanging();
    const MRect area = windowSystem_->GetWorkArea(nullptr);
    // The work area's coordinates are inclusive: x1 0 to x2 1919 gives a width of 1920.
    const MPoint screen(area.x2 - area.x1 + 1, area.y2 - area.y1 + 1);
    auto fits = [&] {
        window->RecomputeSizes();
        const MPoint need = window->GetMinimalSize() + margin;
        return need.x <= screen.x && need.y <= screen.y;
    };
    if (fits())
        return true;
    MXMLItem settings;
    style_->SaveSettings(settings);
    // Missing factors count as 1.0, and the smaller factor decides which steps are tried.
    const double scale = std::min(settings.GetAttribute(MString("ResizeX"), 1.0),
                                  settings.GetAttribute(MString("ResizeY"), 1.0));
    auto attempt = [&] {
        style_->LoadSettings(settings);
        style_->ParseStyle(this);
        ReapplyStyle(style_.get());
        // ReapplyStyle reaches only listed windows, so a window that is not listed is
        // re-initialised here directly.
        if (!IsWindow(window)) {
            window->ReleaseStyleData();
            window->ApplyStyleChange();
        }
        return fits();
    };
    auto setScale = [&](const char* factor) {
        settings.SetAttribute(MString("ResizeX"), MString(factor));
        settings.SetAttribute(MString("ResizeY"), MString(factor));
    };
    // A threshold counts as reached within a hair of the scale.
    auto atLeast = [&](double threshold) { return threshold <= scale + 1e-20; };
    // With a scale of 1.6 the 1.8 step is skipped and 1.4 is tried first. With 1.2 both steps are
    // skipped and only the minimalistic style is tried.
    if (atLeast(1.9)) {
        setScale("1.8");
        if (attempt())
            return true;
    }
    if (atLeast(1.5)) {
        setScale("1.4");
        if (attempt())
            return true;
        settings.RemoveAttribute(MString("ResizeX"));
        settings.RemoveAttribute(MString("ResizeY"));
        if (attempt())
            return true;
    }
    // Factors set or removed earlier stay in place. On the 1.2 path "ResizeX" stays 1.2 under the
    // minimalistic style. Whatever the last attempt loaded stays loaded even when false is
    // returned.
    settings.SetAttribute(MString("Style"), MString("Minimalistic"));
    settings.SetAttribute(MString("SetDefaultColors"), MString("1"));
    return attempt();
}

void MWindows::SetStyle(std::unique_ptr<MStyle> style) { style_ = std::move(style); }

void MWindows::SetWindowSystem(std::unique_ptr<MWindowSystem> windowSystem)
{
    windowSystem_ = std::move(windowSystem);
    // A null window system is accepted and registers nothing.
    if (windowSystem_)
        windowSystem_->RegisterWindowClass(this);
}

void MWindows::CreateWindowSystem()
{
    // The old system is destroyed before the new one is built.
    windowSystem_.reset();
    SetWindowSystem(std::make_unique<MWindowSystemMSWindows>());
}

void MWindows::AddWindow(MControl* window)
{
    if (!IsWindow(window))
        windows_.push_back(window);
}

// Every copy of the pointer is removed.
void MWindows::RemoveWindow(MControl* window) { std::erase(windows_, window); }

bool MWindows::IsWindow(MControl* control) const
{
    return std::find(windows_.begin(), windows_.end(), control) != windows_.end();
}

bool MWindows::IsAnyWindowVisible() const
{
    // The window system must be set while any window is listed.
    return std::any_of(windows_.begin(), windows_.end(),
                       [this](MControl* window) { return windowSystem_->IsNativeWindowVisible(window); });
}

void MWindows::AddInvalidator(MControlInvalidator* invalidator)
{
    MLocker locker(&invalidatorLock_);
    invalidators_.push_back(invalidator);
}

void MWindows::RemoveInvalidator(MControlInvalidator* invalidator)
{
    MLocker locker(&invalidatorLock_);
    const auto found = std::find(invalidators_.begin(), invalidators_.end(), invalidator);
    // Add allows duplicates, but this removes only the first one.
    if (found != invalidators_.end())
        invalidators_.erase(found);
}

void MWindows::NotifyStyleChanging()
{
    for (MControl* window : windows_)
        if (window->GetStyle() == style_.get())
            windowSystem_->OnWindowStyleChanging(window);
}

void MWindows::ReapplyStyle(MStyle* style)
{
    if (!style)
        style = style_.get();
    // The loop runs over a copy, so it stays valid if ApplyStyleChange adds to or removes from the
    // list.
    for (MControl* window : std::vector<MControl*>(windows_)) {
        if (window->GetStyle() != style)
            continue;
        window->ReleaseStyleData();
        window->ApplyStyleChange();
    }
}

void MWindows::SetCursorOverride(int32_t cursor)
{
    cursorOverride_ = cursor;
    RefreshForegroundCursor();
}

void MWindows::RefreshForegroundCursor()
{
    if (!windowSystem_)
        return;
    // Only the foreground framework window is updated, and only when there is one.
    if (MControl* window = windowSystem_->GetForegroundFrameworkWindow())
        window->UpdateCursor();
}

void MWindows::BlockInput()
{
    inputBlockStart_ = MGetMilliseconds();
    inputBlockDeadline_ = inputBlockStart_ + 100;
}

bool MWindows::IsInputAllowed()
{
    if (inputBlockDeadline_ == 0)
        return true;
    const uint64_t now = MGetMilliseconds();
    // A start of 5000 gives a deadline of 5100. At 5050 input is refused; at 5100 the block ends
    // and is cleared. A clock that reads earlier than the start also ends the block.
    if (now >= inputBlockDeadline_ || now < inputBlockStart_) {
        inputBlockDeadline_ = 0;
        return true;
    }
    return false;
}

void MWindows::ResetInputBlock()
{
    inputBlockDeadline_ = 0;
    inputBlockStart_ = 0;
}

void MWindows::OnTimer()
{
    // A failed repaint request waits for the next tick.
    MRunGuiTickStep([this] {
        {
            // The lock is held across every Process call, so adding or removing an invalidator
            // waits for the drain. Because the whole body is one step, an exception skips the
            // remaining invalidators and every flush in that tick.
            MLocker locker(&invalidatorLock_);
            for (MControlInvalidator* invalidator : invalidators_)
                invalidator->Process();
        }
        // Windows are flushed from a copy of the list, outside the invalidator lock.
        for (MControl* window : std::vector<MControl*>(windows_))
            window->FlushInvalidRect();
    });
}
