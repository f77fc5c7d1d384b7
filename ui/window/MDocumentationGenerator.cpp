// Screenshots of windows and their HTML and PDF documentation, built from the
// controls' own help texts.

#include "foundation/app/MModule.h"
#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "graphics/bitmap/MBitmap.h"
#include "ui/control/MCaptionButton.h"
#include "ui/control/MControl.h"
#include "ui/control/MControlScopes.h"
#include "ui/style/MDrawerUsingStyle.h"
#include "ui/style/MStyle.h"
#include "ui/window/MDocumentationContext.h"
#include "ui/window/MStandardDialogs.h"
#include "ui/window/MWindowSystem.h"
#include "ui/window/MWindows.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

constexpr int32_t TextFlagsMessage = 24;
// Images wider than this many pixels get a width attribute of 900, so the page shows them scaled
// down.
constexpr int32_t WideImage = 900;
// Heading levels above this are capped, so deep nesting still yields h1 to h5 and the classes
// container1 to container5.
constexpr int32_t MaxHeadingLevel = 5;

// Pairs of mark-up tag and HTML replacement, applied in this order by MSTMLToHTML; l2 and l3 both
// map to h2, a paragraph start becomes a line break and its end is dropped.
const char* const stmlToHtml[][2] = {
    {"<name>", "<span class=\"name\">"},
    {"</name>", "</span>"},
    {"<shortcut>", "<span class=\"shortcut\">"},
    {"</shortcut>", "</span>"},
    {"<shortcutnop>", "<span class=\"shortcutnop\">"},
    {"</shortcutnop>", "</span>"},
    {"<control>", "<span class=\"control\">"},
    {"</control>", "</span>"},
    {"<value>", "<span class=\"value\">"},
    {"</value>", "</span>"},
    {"<range>", "<span class=\"range\">"},
    {"</range>", "</span>"},
    {"<reference>", "<span class=\"reference\">"},
    {"</reference>", "</span>"},
    {"<symbol>", "<span class=\"symbol\">"},
    {"</symbol>", "</span>"},
    {"<example>", "<span class=\"example\">"},
    {"</example>", "</span>"},
    {"<cred>", "<span class=\"cred\">"},
    {"</cred>", "</span>"},
    {"<cblue>", "<span class=\"cblue\">"},
    {"</cblue>", "</span>"},
    {"<cgreen>", "<span class=\"cgreen\">"},
    {"</cgreen>", "</span>"},
    {"<p>", "<br />"},
    {"</p>", ""},
    {"<l1>", "<h3>"},
    {"</l1>", "</h3>"},
    {"<l2>", "<h2>"},
    {"</l2>", "</h2>"},
    {"<l3>", "<h2>"},
    {"</l3>", "</h2>"},
    {"<header1>", "<h3>"},
    {"</header1>", "</h3>"},
    {"<header2>", "<h2>"},
    {"</header2>", "</h2>"},
};

MString S(const char* text) { return MString(text); }

void ReplaceNoCase(MString& text, const MString& from, const MString& to)
{
    // Case-insensitive replacement of every occurrence; the search resumes after the inserted
    // text, so a replacement containing the searched tag is not replaced again and the loop ends.
    for (int32_t at = text.FindNoCase(from); at >= 0; at = text.FindNoCase(from, at + to.GetLength()))
        text.ReplaceAt(at, from.GetLength(), to);
}

// The name without the product's name in it.
MString Clean(MString name)
{
    // Strips the product's name followed by a space, in any case, from ids and module names before
    // they become folder, file and title names.
    ReplaceNoCase(name, S("Tarnwick "), MString());
    return name;
}

MString EscapeHtml(MString text)
{
    // Ampersands go first, so the entities added for < and > are not escaped a second time.
    text.Replace(MChar(u'&'), S("&amp;"));
    text.Replace(MChar(u'<'), S("&lt;"));
    text.Replace(MChar(u'>'), S("&gt;"));
    return text;
}

bool IsContainer(MControl* control)
{
    // Windows, menus, panels and generic controls count as containers: they may get a heading and
    // a full screenshot even without their own info, when a descendant has help.
    switch (MControlType(control->GetControlType())) {
    case MControlType::Window:
    case MControlType::Menu:
    case MControlType::Panel:
    case MControlType::Control:
        return true;
    default:
        return false;
    }
}

// True when the windows switches turn on documentation mode; then windows are reset before capture
// and controls get their documentation callbacks.
bool Switched() { return MGetWindowsSwitches().documentation; }

// The first name of base + ".png", then base + n + ".png", that is free (the last one when none is).
MString FreeImageName(const MString& folder, const MString& base)
{
    // Example: base "Main_Gain" tries Main_Gain.png, then Main_Gain0.png, Main_Gain1.png and so on
    // up to Main_Gain999.png.
    MString name = base + S(".png");
    if (!MFile::Exists(MFile::JoinPath(folder, name)))
        return name;
    for (int32_t n = 0; n < 1000; ++n) {
        name = base + MString::FromInt64(n) + S(".png");
        if (!MFile::Exists(MFile::JoinPath(folder, name)))
            break;
    }
    return name;
}

// Saves the image in the context's images folder as the control's; its attribute text.
MString SaveDocImage(MControl* control, const MString& suffix, MDocumentationContext& context,
                     const MBitmap& image)
{
    // The file name comes from the control's id path plus the suffix, with slashes removed so it
    // names a file directly in the images folder.
    MString base = MControl::GetDocPathName(control) + suffix;
    base.Replace(MChar(u'/'), MString());
    // Shortens the base so folder plus name stay near 250 characters; with a folder of 250 or more
    // characters the base becomes empty.
    base = base.Mid(0, std::max(0, 250 - context.imagesFolder.GetLength()));
    const MString name = FreeImageName(context.imagesFolder, base);
    image.SavePNG(MFile::JoinPath(context.imagesFolder, name));
    // The text starts and ends with a space because callers splice it right after "<img" and
    // before "/>"; the path is relative to the page's folder.
    MString source = S(" src=\"images/") + name + S("\" ");
    if (image.GetWidth() > WideImage)
        source += S("width=\"900\" ");
    return source;
}

// Replaces every icon tag by the image the source gives, then drops the rest;
// true when an icon was replaced.
template <typename Source>
bool ReplaceIcons(MString& info, Source&& source)
{
    const MString icon = S("<img icon");
    bool replaced = false;
    // The search restarts at the same position: the inserted tag is "<img" followed by the
    // source's text, not the icon marker, so it is not matched again; an icon tag with no closing
    // '>' is cut to the end of the text.
    for (int32_t at = info.FindNoCase(icon); at >= 0; at = info.FindNoCase(icon, at)) {
        const int32_t end = info.Find(MChar(u'>'), at);
        info.Delete(at, end < 0 ? info.GetLength() - at : end - at + 1);
        // The source is called once per icon, so each icon saves its own image file.
        info.Insert(at, S("<img") + source() + S("/>"));
        replaced = true;
    }
    return replaced;
}

// The text between the first "<name>" and the following "</name>".
MString NameOf(const MString& info)
{
    // Example: "<name>Gain</name> sets..." gives "Gain"; the 6 skips the opening tag's length, the
    // search ignores case, and a missing end tag gives an empty name.
    const int32_t start = info.FindNoCase(S("<name>"));
    if (start < 0)
        return MString();
    const int32_t end = info.FindNoCase(S("</name>"), start + 6);
    return end < 0 ? MString() : info.Mid(start + 6, end - start - 6);
}

MString Number(int32_t n) { return MString::FromInt64(n); }

void WriteTexts(MDocumentationContext& context, int32_t which)
{
    // Each listed name is loaded as a documentation text and written to the page in the list's
    // order.
    for (const MString& name : MGetDocumentationTexts(which))
        context.Write(MModule::LoadDocumentation(name));
}

// Restores the context's screenshot and window depth when a window's documentation ends.
class WindowScope {
public:
    // Saves the screenshot pointer and window depth, then points the context at this scope's own
    // bitmap, so controls documented inside crop from this window's capture.
    explicit WindowScope(MDocumentationContext& context)
        : context_(context),
          screenshot_(context.screenshot),
          windowDepth_(context.windowDepth)
    {
        context.screenshot = &shot;
    }
    // Runs on normal return and on exceptions, so an outer window gets its screenshot and depth
    // back; the pointer is restored before shot itself is destroyed.
    ~WindowScope()
    {
        context_.screenshot = screenshot_;
        context_.windowDepth = windowDepth_;
    }
    WindowScope(const WindowScope&) = delete;
    WindowScope& operator=(const WindowScope&) = delete;

    MBitmap shot;

private:
    MDocumentationContext& context_;
    MBitmap* screenshot_;
    int32_t windowDepth_;
};

// The first executable file of the name in a folder of PATH; empty when there is none.
MString FindOnPath(const MString& name)
{
    // PATH entries are split on ':', the POSIX separator; a folder whose status cannot be read is
    // skipped.
    const char* path = std::getenv("PATH");
    if (!path)
        return MString();
    const MStringList folders = MString(path).Split(MChar(u':'));
    for (int32_t i = 0; i < folders.GetCount(); ++i) {
        const MString candidate = MFile::JoinPath(folders.GetItem(i), name);
        std::error_code error;
        const auto status = std::filesystem::status(std::filesystem::path(candidate.ToUTF8()), error);
        const auto exec = std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec
            | std::filesystem::perms::others_exec;
        // Accepts a regular file with any of the owner, group or others execute bits set.
        if (!error && std::filesystem::is_regular_file(status)
            && (status.permissions() & exec) != std::filesystem::perms::none)
            return candidate;
    }
    return MString();
}

} // namespace

std::vector<MString>& MGetDocumentationTexts(int32_t which)
{
    // Three process-wide lists; an index out of range is clamped, so -1 reads list 0 and 7 reads
    // list 2.
    static std::vector<MString> lists[3];
    return lists[std::clamp(which, 0, 2)];
}

// ---- The context ----

bool MDocumentationTable::Add(const MString& key, const MString& value)
{
    // BucketCount is a power of two, so the mask keeps the low five bits of the case-insensitive
    // hash as the bucket index.
    auto& bucket = buckets_[key.GetHashNoCase() & (BucketCount - 1)];
    // Binary search for the first entry not below the key; inserting there keeps the bucket
    // sorted, and an equal key found there is a duplicate.
    const auto at = std::lower_bound(bucket.begin(), bucket.end(), key, [](const Entry& e, const MString& k) {
        return e.first.Compare(k, INT32_MAX) < 0;
    });
    if (at != bucket.end() && at->first == key)
        return false;
    bucket.insert(at, Entry(key, value));
    ++count_;
    return true;
}

const MString* MDocumentationTable::Find(const MString& key) const
{
    // Same bucket choice and search as Add, so an entry is found only where Add put it.
    const auto& bucket = buckets_[key.GetHashNoCase() & (BucketCount - 1)];
    const auto at = std::lower_bound(bucket.begin(), bucket.end(), key, [](const Entry& e, const MString& k) {
        return e.first.Compare(k, INT32_MAX) < 0;
    });
    return at != bucket.end() && at->first == key ? &at->second : nullptr;
}

bool MDocumentationContext::AddDocumentedWindow(const MString& key)
{
    // Sorted vector with binary search: lookups take logarithmic time, and each insertion shifts
    // the later names.
    const auto at
        = std::lower_bound(documentedWindows.begin(), documentedWindows.end(), key,
                           [](const MString& a, const MString& b) { return a.Compare(b, INT32_MAX) < 0; });
    if (at != documentedWindows.end() && *at == key)
        return true;
    documentedWindows.insert(at, key);
    return false;
}

void MDocumentationContext::Write(const MString& text)
{
    // With no stream the text is dropped, so a context can be walked without output.
    if (stream)
        stream->WriteString(text);
}

MString MSTMLToHTML(const MString& text)
{
    MString html = text;
    for (const auto& row : stmlToHtml)
        ReplaceNoCase(html, S(row[0]), S(row[1]));
    return html;
}

// ---- Screenshots ----

void MControl::TakeScreenshot(MControl* control)
{
    // The wait cursor stays for the whole capture and save, including the error path.
    MWaitCursorScope wait;
    try {
        const MModule* module = MGetGlobalModule();
        // Screenshots go to the user data folder SCREENSHOTS, in a subfolder named after the
        // cleaned module name when there is one.
        const MString sub = Clean(module ? module->GetName() : MString());
        MString folder = MModule::GetDataPath_User(S("SCREENSHOTS"), false);
        if (!sub.IsEmpty())
            folder = MFile::JoinPathContained(folder, sub);
        MFile::CreateDirectory(folder);
        MBitmap shot;
        // Without a window system the bitmap stays empty and is saved as it is.
        if (MWindowSystem* windowSystem = control->GetWindowSystem())
            windowSystem->GetWindowScreenShot(control->GetWindow(), shot);
        MString path;
        // Example: module Alpha gives Alpha00.png through Alpha09.png, then Alpha10.png up to
        // Alpha99.png; the first free name wins, and when all 100 exist the last one is written
        // over.
        for (int32_t n = 0; n < 100; ++n) {
            path = MFile::JoinPath(folder, sub + (n < 10 ? S("0") : MString()) + Number(n) + S(".png"));
            if (!MFile::Exists(path))
                break;
        }
        shot.SavePNG(path);
    } catch (const MException& e) {
        MShowErrorDialog(MContent(e.GetMessage(), TextFlagsMessage), control);
    }
}

// ---- HTML and PDF ----

MString MControl::GenerateHtmlDocumentation(MControl* window)
{
    // The page goes to Documentations/<cleaned window id>/index.htm under the global data path.
    const MString name = Clean(window->GetId());
    const MString folder = MFile::JoinPathContained(MModule::GetDataPath_Global(S("Documentations")), name);
    MFile::CreateDirectory(folder);
    const MString file = MFile::JoinPath(folder, S("index.htm"));
    MStdFileStream stream(
        file, MStdFileStream::ModeWrite | MStdFileStream::ModeCreate | MStdFileStream::ModeNoFollow);
    MDocumentationContext context(&stream);
    context.imagesFolder = MFile::JoinPath(folder, S("images"));
    // Images of an earlier run are removed first; failures to delete or create the folder are
    // ignored, so generation goes on and FreeImageName picks numbered names beside any old files.
    try {
        if (MFile::Exists(context.imagesFolder))
            MFile::DeleteTree(context.imagesFolder);
    } catch (const MException&) {
    }
    try {
        MFile::CreateDirectory(context.imagesFolder);
    } catch (const MException&) {
    }
    const MString title = EscapeHtml(name);
    stream.WriteLine(S("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"));
    stream.WriteLine(
        S("<?xml version=\"1.0\" encoding=\"utf-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">"));
    stream.WriteLine(S("<head>"));
    stream.WriteLine(S("<title>") + title + S("</title>"));
    // The head's styles come from the documentation text DTAGS.
    stream.WriteLine(MModule::LoadDocumentation(S("DTAGS")));
    stream.WriteLine(S("</head>"));
    stream.WriteLine(S("<body>"));
    // The title heading and the DBEGIN text appear only in documentation mode.
    if (Switched()) {
        stream.WriteLine(S("<div class=\"nopagebreak\"><h1>") + title + S(" documentation</h1></div>"));
        stream.WriteLine(MModule::LoadDocumentation(S("DBEGIN")));
    }
    WriteTexts(context, 0);
    // An empty key documents the window under its id; depth -1 with context depth 0 documents it
    // as the page's top level, not as a sub-window.
    DocumentWindow(window, context, MString(), -1);
    WriteTexts(context, 1);
    // The used-controls chapter is written only for a window with no owner, matching
    // DocumentControl, which collects control types only in such windows.
    if (!window->GetOwnerWindow()) {
        for (int32_t i = 0; i < 4; ++i)
            stream.WriteLine(MString());
        stream.WriteLine(S("<div class=\"container1\"><h2>Used controls</h2>"));
        stream.WriteLine(MString());
        stream.WriteLine(TranslateText(S(
            "<p>Here we will discuss the general properties of all application controls. As a most important "
            "rule you should note, that you can always use any question mark button or F1 (or ctrl+F1 or "
            "ctrl+H) key with mouse cursor at a specified control to get detailed information about what it "
            "does and how to use it.</p>")));
        // Entries come out bucket by bucket and by key within a bucket, not in the order the
        // controls were met.
        context.usedControls.ForEach([&](const MString&, const MString& value) {
            stream.WriteLine(value);
            stream.WriteLine(MString());
            stream.WriteLine(MString());
        });
        stream.WriteLine(S("</div>"));
    }
    WriteTexts(context, 2);
    stream.WriteLine(S("</body>"));
    // The stream is closed before the path is returned, so the file is complete for anyone who
    // reads it next.
    stream.Close();
    return file;
}

void MControl::GeneratePdfDocumentation(MControl* window)
{
    try {
        // The progress runs over two steps: one for the HTML page, one for the conversion.
        const std::unique_ptr<MProgressDialog> progress = MOpenProgressDialog(
            window, MContent(TranslateText(S("Generating documentation")), TextFlagsMessage), 2.0);
        const MString html = GenerateHtmlDocumentation(window);
        progress->AdvanceProgress(1);
        // The PDF sits next to index.htm as <cleaned id>_documentation.pdf.
        const MString pdf = MFile::JoinPathContained(MFile::GetDirectory(html),
                                                     Clean(window->GetId()) + S("_documentation.pdf"));
        progress->SetInfoText(0, MContent(S("Converting output to ") + pdf, TextFlagsMessage));
        // The converter is looked up on PATH; when it is missing, the exception below becomes an
        // error dialog and no PDF is opened.
        const MString converter = FindOnPath(S("wkhtmltopdf"));
        if (converter.IsEmpty())
            throw MException(TranslateText(S("The program \"wkhtmltopdf\" was not found.")), 0);
        MStringList arguments;
        arguments.Add(html);
        arguments.Add(pdf);
        // The converter gets the HTML path and the PDF path as its two arguments.
        MFile::Execute(converter, &arguments, MString(), true);
        progress->AdvanceProgress(1);
        MFile::ExecuteWWW(pdf);
    } catch (const MException& e) {
        MShowErrorDialog(MContent(e.GetMessage(), TextFlagsMessage), window);
    }
}

// ---- Documenting windows and controls ----

void MControl::DocumentWindow(MControl* window, MDocumentationContext& context, const MString& key,
                              int32_t depth)
{
    // Key "#" documents the window even if it was documented before; any other key, or the id when
    // the key is empty, is recorded so each window is documented once and windows that lead to
    // each other cannot recurse forever.
    if (key != S("#")) {
        const MString name = key.IsEmpty() ? window->GetId() : key;
        if (context.AddDocumentedWindow(name))
            return;
    }
    // In documentation mode the window is brought to its default state and sizes, laid out, reset
    // once more and redrawn before the capture.
    if (Switched()) {
        window->ResetState();
        window->ResetSizes();
        window->Relayout();
        window->ResetState();
        window->InvalidateAndRedraw();
    }
    // From here on, controls crop from this window's own screenshot; the scope restores the outer
    // one on every exit.
    WindowScope scope(context);
    // A window no longer shown cannot be captured, so the whole run stops with an exception.
    if (!window->IsVisibleOnScreen())
        throw MException(TranslateText(S("Window has been unexpectedly closed.")), 0);
    if (MWindowSystem* windowSystem = window->GetWindowSystem())
        windowSystem->GetWindowScreenShot(window->GetWindow(), scope.shot);
    context.windowDepth = context.depth;
    // Plain documentation when depth is 0, or when depth is negative and this is the outermost
    // call; so -1 means top level only at the start, and a positive depth always nests.
    if (!((context.depth > 0 && depth < 0) || depth > 0)) {
        DocumentControl(window, context);
        return;
    }
    // A control that is not a window nests one heading level deeper but gets no sub-window frame.
    if (!window->IsWindow()) {
        ++context.headingLevel;
        DocumentControl(window, context);
        --context.headingLevel;
        return;
    }
    // Only a control of type Window keeps the current heading level; any other window type goes
    // one level deeper.
    const bool plain = window->GetControlType() != int32_t(MControlType::Window);
    context.headingLevel += plain;
    context.Write(S("<div class=\"subwindow\">"));
    // Tells DocumentControl that the subwindow div is open, so the first documented control does
    // not open its own container div.
    context.inSubWindow = true;
    DocumentControl(window, context);
    context.Write(S("</div>"));
    context.headingLevel -= plain;
}

void MControl::DocumentSubWindow(MControl* window, MDocumentationContext& context, const MString& key,
                                 int32_t depth)
{
    // Turns off automatic saving of the window's state while the documentation resets it; Show is
    // needed because DocumentWindow throws for a window not visible on screen.
    window->SetAutoSaveState(false);
    window->SetFlag62(false);
    window->Show();
    DocumentWindow(window, context, key, depth);
    window->CloseIfAllowed();
}

void MControl::DocumentControl(MControl* control, MDocumentationContext& context)
{
    // depth counts nesting during the walk; the heading level is saved here and restored at the
    // end, so increments made for this control's children never reach its siblings.
    ++context.depth;
    const int32_t savedLevel = context.headingLevel;
    // The control fills this item: "info" holds its help mark-up, while "controlname", "control"
    // and "controlitem" children describe its control type.
    MXMLItem item(S("doc"));
    control->GenerateDoc(item);
    MString info = item.GetAttribute(S("info"), MString());
    const bool container = IsContainer(control);
    bool opened = false;
    MString title;
    // A title is sought only for a control with its own info, or a container with help somewhere
    // below; it comes from the info's <name>, then the caption, then the id, and with no title
    // nothing is written for this control, though its children are still walked.
    if (!info.IsEmpty() || (container && HasHelpInTree(control))) {
        title = NameOf(info);
        if (title.IsEmpty())
            title = control->GetCaption();
        if (title.IsEmpty())
            title = control->GetId();
    }
    if (!title.IsEmpty()) {
        info = MSTMLToHTML(info);
        // Each icon tag in the help becomes a crop of this control from the window's screenshot.
        const bool icons = ReplaceIcons(info, [&] { return GetDocImageSource(control, MString(), context); });
        MString text;
        // Containers and controls flagged as help containers get a heading and a full screenshot,
        // unless both sides are under 8 pixels.
        if ((container || control->GetFlag(FlagHelpContainer))
            && std::max(control->GetWidth(), control->GetHeight()) >= 8) {
            // Example: headingLevel 2 writes <h2> and class container2, and the children start at
            // level 3; from level 5 on the heading stays <h5>.
            const int32_t level = std::min(context.headingLevel, MaxHeadingLevel);
            ++context.headingLevel;
            // Directly after DocumentWindow opened a subwindow div no second div is opened; opened
            // records whether a closing div is owed.
            if (!context.inSubWindow) {
                text += S("\n\n\n<div class=\"container") + Number(level) + S("\">");
                opened = true;
            }
            text += S("\n<h") + Number(level) + S(">") + title + S("</h") + Number(level) + S(">\n");
            text += S("<div align=\"center\"><img class=\"mainscreenshot\" ")
                + GetDocImageSource(control, MString(), context) + S("/></div>\n");
        } else if (icons) {
            text += S("\n\n<h6>") + title + S("</h6>");
        } else {
            text += S("\n\n<h6><img") + GetDocImageSource(control, MString(), context) + S("/>\n") + title
                + S("</h6>");
        }
        if (!info.IsEmpty())
            text += S("\n<p>\n") + info + S("\n</p>");
        context.Write(text);
        // Only the first control written inside a sub-window skips the container div.
        context.inSubWindow = false;

        // Caption buttons are documented only for controls with a caption and documented children;
        // a button needs to be visible and have help with a <name>.
        if (control->GetCaptionType() != 0 && control->GetFlag(FlagChildrenDocumented))
            for (MCaptionButton* button : control->GetOwnCaptionButtons()) {
                if (!button->GetFlag(MCaptionButton::FlagVisible) || button->GetHelp().IsEmpty())
                    continue;
                const MString name = NameOf(button->GetHelp());
                if (name.IsEmpty())
                    continue;
                MString help = MSTMLToHTML(button->GetHelp());
                const bool buttonIcons = ReplaceIcons(
                    help, [&] { return GetDocButtonImageSource(control, button, context, MString()); });
                MString section = S("\n\n");
                if (buttonIcons)
                    section += S("<h6>") + name + S("</h6>");
                else
                    section += S("<h6><img") + GetDocButtonImageSource(control, button, context, MString())
                        + S("/>\n") + name + S("</h6>");
                section += S("\n<p>\n") + help + S("\n</p>");
                context.Write(section);
                // In documentation mode the button's listeners get the control and context to add
                // their own documentation.
                if (Switched())
                    button->DocumentationEvent.Fire(MOnItemParams<MDocumentationContext*>(control, &context));
            }

        // The first control of each control type in an ownerless window adds one entry for the
        // used-controls chapter, keyed by the type's name, with a screenshot saved under the
        // CONTROLS_ suffix and one list item per controlitem.
        const MString controlName = item.GetAttribute(S("controlname"), MString());
        if (!control->GetWindow()->GetOwnerWindow() && !controlName.IsEmpty()
            && !context.usedControls.Find(controlName)) {
            MString text2 = S("<h3>") + controlName + S("</h3><div align=\"center\"><img")
                + GetDocImageSource(control, S("CONTROLS_"), context)
                + S("/></div><div class=\"controltypeinfo\">") + item.GetAttribute(S("control"), MString())
                + S("</div><ul>");
            MXMLItemIterator items(&item, S("controlitem"));
            while (MXMLItem* usage = items.Next())
                text2 += S("<li>") + usage->GetText() + S("</li>");
            text2 += S("</ul>");
            context.usedControls.Add(controlName, MSTMLToHTML(text2));
        }
    }

    if (control->GetFlag(FlagChildrenDocumented))
        for (MControl* child : std::vector<MControl*>(control->GetChildren())) {
            // Children not visible on screen are skipped, since they do not appear in the
            // screenshot to crop from.
            if (child->GetFlag(FlagCaptionControl) || !child->IsVisibleOnScreen())
                continue;
            // Children flagged as documented are walked recursively; the others get only the
            // callback, in documentation mode, which lets them document themselves.
            if (child->GetFlag(FlagDocumented))
                DocumentControl(child, context);
            else if (Switched())
                child->GenerateDocCallback(&context);
        }
    // The container div closes after all children, so their sections are nested inside it.
    if (opened)
        context.Write(S("</div>"));
    --context.depth;
    context.headingLevel = savedLevel;
    // The control's own callback runs last, after its children and with depth and heading level
    // already restored.
    if (Switched())
        control->GenerateDocCallback(&context);
}

MString MControl::GetDocImageSource(MControl* control, const MString& suffix, MDocumentationContext& context)
{
    // No image without a screenshot, as outside any WindowScope, or when the capture left the
    // bitmap empty.
    const MBitmap* shot = context.screenshot;
    if (!shot || shot->IsEmpty())
        return MString();
    // The crop covers the control, its linked control and, for an Empty-type control, all its
    // children.
    MRect area = control->GetBoundsInWindow();
    if (MControl* linked = control->GetLinkedControl())
        area.Union(linked->GetBoundsInWindow());
    if (control->GetControlType() == int32_t(MControlType::Empty))
        for (MControl* child : control->GetChildren())
            area.Union(child->GetBoundsInWindow());
    // Clipped to the screenshot, whose last pixel is at width-1, height-1; a control wholly
    // outside it gives no image.
    area = area.GetIntersection(MRect(0, 0, shot->GetWidth() - 1, shot->GetHeight() - 1));
    if (area.IsEmpty())
        return MString();
    MBitmap image;
    image.SetSize(area.GetWidth(), area.GetHeight());
    // Pixels are copied one by one from the screenshot into a new bitmap the size of the area.
    for (int32_t y = 0; y < area.GetHeight(); ++y)
        for (int32_t x = 0; x < area.GetWidth(); ++x)
            *image.GetPixelAddress(x, y) = shot->GetPixel(area.x1 + x, area.y1 + y);
    return SaveDocImage(control, suffix, context, image);
}

MString MControl::GetDocButtonImageSource(MControl* control, MCaptionButton* button,
                                          MDocumentationContext& context, const MString& suffix)
{
    // When the style has a control for the button, its crop from the screenshot is used; otherwise
    // the caption is painted alone into a bitmap of its measured size.
    MStyle* style = control->GetStyle();
    if (MControl* buttonControl = style ? style->GetCaptionButtonControl(control, button) : nullptr)
        return GetDocImageSource(buttonControl, suffix, context);
    MDrawerUsingStyle<MDrawerToMBitmap> drawer(control, style);
    const MPoint size = button->GetCaption().GetSize(drawer);
    // A caption with no size gives no image.
    if (size.x < 1 || size.y < 1)
        return MString();
    MBitmap image;
    image.SetSizeWithSystemBitmap(size);
    drawer.SetTarget(&image);
    button->GetCaption().Paint(drawer, MRect(0, 0, size.x - 1, size.y - 1));
    return SaveDocImage(control, suffix, context, image);
}

bool MControl::HasHelpInTree(MControl* control)
{
    // Depth-first over descendants only, so the control's own help is not checked; true at the
    // first child or deeper descendant with help.
    for (MControl* child : control->GetChildren())
        if (!child->GetHelp().IsEmpty() || HasHelpInTree(child))
            return true;
    return false;
}

MString MControl::GetDocPathName(MControl* control)
{
    MString name;
    // Walks from the control up to its root and prepends each id, cut to 56 characters; example:
    // window Main, panel Tools, knob Gain give "Main_Tools_Gain".
    for (MControl* c = control; c; c = c->GetParent()) {
        const MString part = c->GetId().Mid(0, 56);
        name = name.IsEmpty() ? part : part + S("_") + name;
    }
    return name;
}
