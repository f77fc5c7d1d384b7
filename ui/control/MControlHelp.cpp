// The help popup, the close request and the caption buttons' actions.

#include "foundation/core/MException.h"
#include "foundation/events/MEventParams.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "graphics/stml/MSTML.h"
#include "ui/control/MCaptionButton.h"
#include "ui/control/MControl.h"
#include "ui/window/MStandardDialogs.h"
#include "ui/window/MWindows.h"

#include <memory>

namespace {

// Content flags shared by the no-help information dialog and the error dialog below.
constexpr int32_t TextFlagsMessage = 24;

// Tag sets that BuildHelpText puts, in this order, in front of every non-empty help text, so that
// help markup can use these names as styles.
const char* const tagSets[] = {
    "<tagset name=\"name\"><b><cred></tagset>",       "<tagset name=\"shortcut\"><p><cgreen></tagset>",
    "<tagset name=\"shortcutnop\"><cgreen></tagset>", "<tagset name=\"control\"><cgreen></tagset>",
    "<tagset name=\"value\"><cgreen></tagset>",       "<tagset name=\"reference\"><cred><i></tagset>",
    "<tagset name=\"symbol\"><cgreen></tagset>",      "<tagset name=\"example\"><i></tagset>",
    "<tagset name=\"range\"><cgreen></tagset>",
};
// Put in front of each help fragment, so that entries collected from several controls are divided
// from each other.
const char* const separator = "<justify><s/></justify>";

// Wraps a translated section title in centred, inverted, single-line markup; BuildHelpText uses it
// for the control-meaning and general-usage sections.
MString Heading(const char* text)
{
    return MString("<center invert=1 singleline=1><l2>") + TranslateText(MString(text))
        + MString("</l2></center>");
}

// True when any bit of the mask is set in the modifier state.
bool IsHeld(const MKeyModifiers& keys, uint8_t bit) { return (keys.bits & bit) != 0; }

} // namespace

// ---- Help ----

MString MControl::CollectHelpText(int32_t mode, MControl* control)
{
    MString text;
    // A control without FlagContributesHelp adds nothing, and its children are not visited either.
    if (!GetFlag(FlagContributesHelp))
        return text;
    // Visible caption buttons that have help add their entries first, each after a separator.
    for (MCaptionButton* button : ownCaptionButtons_)
        if (button->GetFlag(MCaptionButton::FlagVisible) && !button->GetHelp().IsEmpty())
            text += MString(separator) + button->GetHelp();
    for (MControl* child : children_) {
        // A hidden child is skipped along with everything below it.
        if (!child->IsVisible())
            continue;
        // For a help container, its children's help is collected by recursion, and its own
        // generated doc is not used.
        if (child->GetFlag(FlagHelpContainer)) {
            text += child->CollectHelpText(mode, control);
            continue;
        }
        // Each child gets a fresh doc node, so an info attribute from one child can never be
        // credited to the next.
        MXMLItem node(MString("doc"));
        child->GenerateDoc(node);
        if (node.HasAttribute(MString("info")))
            text += MString(separator) + node.GetAttribute();
    }
    return text;
}

// Removes ButtonHelp from the caption-button mask when neither this control nor anything it would
// list offers help.
void MControl::HideHelpButtonWithoutHelp()
{
    // Help text of its own or usage help keeps the button, and nothing else is checked.
    if (!help_.IsEmpty() || HasUsageHelp())
        return;
    bool keep = false;
    // A help container is not examined, so keep stays false and the button goes unless its own
    // help returned early above.
    if (!GetFlag(FlagHelpContainer)) {
        for (MCaptionButton* button : ownCaptionButtons_)
            keep = keep || (button->GetFlag(MCaptionButton::FlagVisible) && !button->GetHelp().IsEmpty());
        // A visible child that is a help container counts even if its help later turns out to be
        // empty.
        for (MControl* child : children_)
            keep = keep
                || (child->IsVisible() && (child->GetFlag(FlagHelpContainer) || !child->GetHelp().IsEmpty()));
    }
    if (!keep)
        captionButtons_ &= uint8_t(~ButtonHelp);
}

MString MWindows::BuildHelpText(int32_t mode, MControl* control)
{
    MXMLItem node(MString("doc"));
    MControl* documented = control;
    // Controls with FlagUseParentHelp write into the same node one after another while walking up;
    // the first ancestor without the flag, or the window, writes last.
    if (!documented->IsWindow())
        while (documented->GetFlag(MControl::FlagUseParentHelp) && !documented->IsWindow()) {
            documented->GenerateDoc(node);
            documented = documented->GetParent();
        }
    documented->GenerateDoc(node);

    MString header;
    for (const char* tagSet : tagSets)
        header += MString(tagSet);
    // The collected help comes from the original control, not from the documented ancestor.
    const MString collected = control->CollectHelpText(mode, control);
    MString body;
    bool hasText = false;
    const bool hasInfo = node.HasAttribute(MString("info"));
    if (hasInfo || !collected.IsEmpty()) {
        hasText = true;
        if (hasInfo)
            body += MString(separator) + node.GetAttribute(MString("info"));
        body += collected;
        // The F1 hint is added only when collected help exists, not for an info attribute alone.
        if (!collected.IsEmpty())
            body += MString("<p/><p><i><cgreen>")
                + TranslateText(MString("Move mouse cursor on a control and press F1 to get detailed info "
                                        "about it. If the F1 key is captured by another application, try "
                                        "using Ctrl+F1 or Ctrl+H."))
                + MString("</cgreen></i></p>");
    }
    // The usage section appears when the doc has a control attribute or any controlitem sub-items.
    const bool hasUsage = node.HasAttribute(MString("control")) || node.HasSubItem(MString("controlitem"));
    if (hasUsage) {
        // The meaning heading is added only when a usage section follows, so a text section on its
        // own has no heading.
        if (!body.IsEmpty())
            body = Heading("Control meaning") + body;
        if (hasText)
            body += MString("<p/>");
        hasText = true;
        body += Heading("General control usage") + MString("<tr><td><justify></justify>");
        if (node.HasAttribute(MString("control")))
            body += node.GetAttribute(MString("control"));
        MXMLItemIterator items(&node, MString("controlitem"));
        // Each controlitem's text becomes one list item.
        while (MXMLItem* item = items.Next())
            body += MStringFormatter(MString("<li>{0}</li>")).Arg(item->GetText()).ToString();
        body += MString("</td></tr>");
    }
    // An empty result means neither section exists; ShowHelpPopup relies on this to decide whether
    // anything is shown.
    return hasText ? header + body : MString();
}

void MWindows::ShowHelpPopup(int32_t mode, MControl* control)
{
    if (!control)
        return;
    const MString text = BuildHelpText(mode, control);
    if (text.IsEmpty()) {
        // Only mode 1 tells the user that no help exists; every other mode returns silently.
        if (mode == 1)
            MShowInformationDialog(
                MContent(TranslateText(MString("Sorry, no help is defined for this control.")),
                         TextFlagsMessage),
                control->GetWindow());
        return;
    }
    // Only a true result from the help dialog goes on to open the window's generated HTML
    // documentation.
    if (!MShowHelpDialog(MContent(std::make_unique<MSTML>(text)), control->GetWindow()))
        return;
    try {
        // A failure to generate or open the documentation is shown in an error dialog instead of
        // being passed to the caller.
        MFile::ExecuteWWW(MControl::GenerateHtmlDocumentation(control->GetWindow()));
    } catch (const MException& e) {
        MShowErrorDialog(MContent(e.GetMessage(), TextFlagsMessage), control);
    }
}

// ---- Caption-button actions ----

void MControl::CloseIfAllowed(MOnClickParams*)
{
    // QueryClose can refuse, and then the control stays open.
    if (QueryClose())
        Close();
}

void MControl::ToggleMaximized(MOnClickParams*)
{
    if (IsMaximized())
        RestoreWindow();
    else
        MaximizeWindow();
}

void MControl::Minimize(MOnClickParams*) { MinimizeWindow(); }

void MControl::ToggleCollapsed(MOnClickParams*) { SetCollapsed(!IsCollapsed()); }

void MControl::OnHelpCaptionButton(MOnClickParams*)
{
    const MKeyModifiers keys = GetMouseButtons();
    // With the documentation switch on, Control+Alt+Shift together produce the PDF documentation
    // instead of the help popup.
    if (MGetWindowsSwitches().documentation && IsHeld(keys, MKeyModifiers::Control)
        && IsHeld(keys, MKeyModifiers::Alt) && IsHeld(keys, MKeyModifiers::Shift)) {
        GeneratePdfDocumentation(window_);
        return;
    }
    ShowHelp(1, this);
}

void MControl::OnScreenshotCaptionButton(MOnClickParams*)
{
    const MKeyModifiers keys = GetMouseButtons();
    // Only Control+Shift without Alt takes a screenshot; any other click on this button does
    // nothing.
    if (IsHeld(keys, MKeyModifiers::Control) && IsHeld(keys, MKeyModifiers::Shift)
        && !IsHeld(keys, MKeyModifiers::Alt))
        TakeScreenshot(this);
}

void MControl::FireCaptionButtonClick(MCaptionButton* button)
{
    // The handlers receive both the owning control and the clicked button.
    button->ClickEvent.Fire(MOnItemParams<MCaptionButton*>(this, button));
}
