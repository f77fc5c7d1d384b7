/*
 * Drives one event page through an install-script element. The constructor builds the header, the
 * text control and a check box for each execute entry that has text, plus the update box when
 * asked, and each box writes its tick into the "enabled" attribute of the element it stands for.
 * SkipPage rewinds to the first child and calls OnNext, which uses AdvanceToNextInfo to run the
 * enabled execute entries it passes and stop at the next info element, whose texts GetDefaultTexts
 * picks. When no info is left, OnNext returns 1 and the window skips or leaves the page; OnAbort
 * runs the remaining execute entries without showing anything.
 */
#include "setup/wizard/MInfoSetupPage.h"

#include "controls/basic/MCheckBox.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "foundation/core/MException.h"
#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MMLEntityTable.h"
#include "graphics/stml/MSTML.h"
#include "setup/install/MInstallProcessor.h"
#include "setup/install/MSetupContent.h"
#include "setup/script/MInstallScript.h"
#include "setup/update/MWebServer.h"
#include "setup/wizard/MSetupWindow.h"
#include "setup/wizard/MStaticHeader.h"
#include "ui/layout/MLayoutOccupyBorder.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MContent.h"

#include <memory>
#include <tuple>

using namespace MInstallScript;
using namespace MSetupContent;

namespace {

// The slot under which a check box keeps the element it stands for.
constexpr uint32_t ElementTag = 0;

MContent STMLContent(const MString& markup) { return MContent(std::make_unique<MSTML>(markup)); }

struct BuiltInTexts {
    const char* type;
    const char* title;
    const char* text; // {0}: the product name
};

// Not translated, as the script's own texts are not.
const BuiltInTexts builtInTexts[] = {
    {"introduction", "Welcome to {0} installation wizard.",
     "<p>This wizard installs {0} on your computer. Press \"Next >\" to go on, or \"Exit\" to leave the "
     "installation."},
    {"success", "Installation successfully finished.",
     "<p>Thank you for choosing {0}. For more information about Tarnwick products see <cgreen>"},
    {"error", "Installation has not been completed.",
     "An error occured during installation. It is usually caused by corrupt installation files or insufficient "
     "rights."},
    {"abort", "Installation has been aborted.",
     "You have aborted the installation. Launch the installation wizard again to install the software."},
};

// Where the error page sends the user: the install log, which names what
// failed. A run that ended before its log was started (refused by another
// run's lock, say) sends nobody to a log that is another run's or none.
MString LogSentence()
{
    // The path is escaped so that markup characters in it show as plain text on the STML page.
    try {
        return "<p>The installation log tells what happened: <i>"
            + MMLEntityTable().Escape(MInstallProcessor::GetLogPath()) + "</i>.";
    } catch (const MException&) {
        return MString(); // no user data folder, so no log either
    }
}

} // namespace

// The element may be null; then no boxes come from it, and AdvanceToNextInfo returns null at once.
MInfoSetupPage::MInfoSetupPage(MSetupWindow* window, const MString& name, MXMLItem* element, bool updateFlag)
    : MSetupPage(window, name), element_(element)
{
    header_ = new MStaticHeader(this, MString("title"), MString());
    (new MLayoutTop(this))->AddControl(header_);
    text_ = new MStaticMultiLine(this, MString("info"), MString(), 8);
    text_->SetMinClientSizeX(400);
    text_->SetMinClientSizeY(400);
    text_->SetPlastic(true);
    SetLayout(text_);

    if (element_) {
        std::vector<MXMLItem*> offered;
        for (int32_t i = 0; i < element_->GetChildCount(); ++i) {
            MXMLItem* child = element_->GetChild(i);
            if (child->GetName() == "execute" && !child->GetText().IsEmpty())
                offered.push_back(child);
        }
        // boxes_ holds the offered entries last to first, then the update box, and each is placed
        // by its own bottom layout in that order.
        for (auto it = offered.rbegin(); it != offered.rend(); ++it) {
            auto* box = new MCheckBox(this, MString(), MValueLink(uint8_t(1)), STMLContent((*it)->GetText()));
            box->GetSlots().Set(ElementTag, MTaggedHolder::Plain(*it));
            boxes_.push_back(box);
        }
    }
    if (updateFlag) {
        MXMLItem& update = *GetInstallScript().GetOrAddSubItem(MString("executeupdate"));
        // The update box is offered only when the script's "executeupdate" element is enabled;
        // GetOrAddSubItem creates the element if it is missing.
        if (GetInteger(update, "enabled")) {
            auto* box = new MCheckBox(this, MString(), MValueLink(uint8_t(0)),
                                      STMLContent(TranslateText(MString(
                                          "<b>Search for updates</b><p>The sofware supports automatic update "
                                          "management. It is highly recommended to update it now."))));
            // The box starts unticked, and this writes that state into the element at once, so the
            // update runs only if the user ticks the box.
            update.SetAttribute("enabled", box->GetCheckState());
            box->GetSlots().Set(ElementTag, MTaggedHolder::Plain(&update));
            boxes_.push_back(box);
        }
    }
    for (MCheckBox* box : boxes_) {
        auto* layout = new MLayoutBottom(this);
        box->NotifyEvents[NotifyChange].AddHandler(this, &MInfoSetupPage::OnCheckBoxChanged);
        box->SetPlastic(true);
        box->SetLayoutRatioY(0);
        layout->AddControl(box);
    }
    // The extra border of 64 is added only when there are boxes.
    if (!boxes_.empty())
        new MLayoutOccupyBorder(this, 0, 0, 0, 64);
}

// A built-in pair replaces {0} with the product name. "success" appends the web address and closes
// the <cgreen> that its text opens. "error" appends the log sentence only when the installation
// wrote a log. Any other type falls back to the element's "title" and text.
std::pair<MString, MString> MInfoSetupPage::GetDefaultTexts(MXMLItem& info) const
{
    const MString type = GetText(info, "type");
    for (const BuiltInTexts& texts : builtInTexts) {
        if (type != texts.type)
            continue;
        const MString& product = GetSetupWindow()->ProductName;
        MString text = MStringFormatter(MString(texts.text)).Arg(product).ToString();
        if (type == "success")
            text += MWebServer::GetWebAddress() + "</cgreen>.";
        if (type == "error" && GetSetupWindow()->InstallationLogged)
            text += LogSentence();
        return {MStringFormatter(MString(texts.title)).Arg(product).ToString(), text};
    }
    return {GetText(info, "title"), info.GetText()};
}

// position_ ends just past the returned info, so the next call carries on from there. Because
// SkipPage resets it to 0, a page revisited going back runs the execute entries before its first
// info again.
MXMLItem* MInfoSetupPage::AdvanceToNextInfo()
{
    while (element_ && position_ < element_->GetChildCount()) {
        MXMLItem* child = element_->GetChild(position_);
        if (child->GetName() == "info") {
            ++position_;
            return child;
        }
        if (child->GetName() == "execute")
            RunExecute(*child);
        ++position_;
    }
    return nullptr;
}

// A disabled entry does nothing. A nonempty destination that does not exist as a file is skipped
// without a message unless it contains "://". An empty destination is still passed to Execute.
void MInfoSetupPage::RunExecute(MXMLItem& execute)
{
    const MString destination = ExpandPathMacros(GetText(execute, "destination"));
    const bool wait = GetInteger(execute, "wait") != 0;
    if (!GetInteger(execute, "enabled"))
        return;
    const bool address = destination.FindNoCase(MString("://")) >= 0;
    if (!destination.IsEmpty() && !MFile::Exists(destination) && !address)
        return;
    try {
        // A web address has no folder to start in: its "directory" would be a path that does not exist.
        MFile::Execute(destination, nullptr, address ? MString() : MFile::GetDirectory(destination), wait);
    } catch (const MException& error) {
        // A failure is shown over the page, and the walk of the element goes on.
        MMessageDialogWindow::ShowError(BoxText(error.GetMessage()), this);
    }
}

// Returns 0 to keep the page and show the next info, or 1 when none is left, which lets the window
// move on.
int32_t MInfoSetupPage::OnNext()
{
    MXMLItem* info = AdvanceToNextInfo();
    if (!info)
        return 1;
    std::tie(shownTitle_, shownText_) = GetDefaultTexts(*info);
    header_->SetText(shownTitle_);
    text_->SetContent(STMLContent(shownText_));
    return 0;
}

// Both directions restart from the first child, so arriving from either side shows the first info.
int32_t MInfoSetupPage::SkipPage(int32_t)
{
    position_ = 0;
    return OnNext();
}

// Exiting still runs every enabled execute entry after the current position; the info elements are
// passed over.
void MInfoSetupPage::OnAbort()
{
    while (AdvanceToNextInfo()) {
    }
}

// Ignores senders that are not check boxes and boxes with no element in their slot. It always
// returns true.
bool MInfoSetupPage::OnCheckBoxChanged(MOnNotifyParams* params)
{
    auto* box = dynamic_cast<MCheckBox*>(params->sender);
    if (!box)
        return true;
    if (auto* element = box->GetSlots().Get(ElementTag).GetPointer<MXMLItem>())
        element->SetAttribute("enabled", box->GetCheckState());
    return true;
}
