/*
 * Builds one grid row per directory element that MInstallChoices returns for the install script
 * and the window's X64 setting. Each row has a bold label, an edit that keeps its element in slot
 * RowTag, and a Browse button that keeps its edit in the same slot; rows that are not hidden also
 * get an italic description line. Each time the wizard asks whether to skip, SkipPage refills the
 * edits and enables only rows marked "Available", and skips when none is used. OnNext checks every
 * available folder against macros that contain all chosen folders, checks the first one as the
 * installation's main place, then saves the typed paths.
 */
#include "setup/wizard/MDirectorySetupPage.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MStatic.h"
#include "controls/dialogs/MDirectoryDialog.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/edit/MEdit.h"
#include "foundation/core/MException.h"
#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/stml/MSTML.h"
#include "setup/install/MInstallChoices.h"
#include "setup/install/MRegistration.h"
#include "setup/install/MSetupContent.h"
#include "setup/script/MInstallScript.h"
#include "setup/script/MPathMacros.h"
#include "setup/wizard/MSetupWindow.h"
#include "setup/wizard/MStaticHeader.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MContent.h"

#include <memory>

using namespace MInstallScript;
using namespace MSetupContent;

namespace {

// The slot under which an edit keeps its directory element and a Browse button its edit.
constexpr uint32_t RowTag = 0;

// Every method uses this to get from an edit back to its directory element, so edits_ alone
// carries the rows.
MXMLItem& DirectoryOf(MEdit* edit) { return *edit->GetSlots().Get(RowTag).GetPointer<MXMLItem>(); }

} // namespace

MDirectorySetupPage::MDirectorySetupPage(MSetupWindow* window, const MString& name) : MSetupPage(window, name)
{
    auto* header = new MStaticHeader(
        this, MString("header"), TranslateText(MString("Specify installation directories, then click Next.")));
    (new MLayoutTop(this))->AddControl(header);
    // Three columns: label, edit and Browse button.
    auto* grid = new MLayoutGrid(this, 3);
    const MInstallChoices::DirectoryList rows
        = MInstallChoices::GetDirectoryRows(GetInstallScript(), GetSetupWindow()->X64 != 0);
    for (int32_t i = 0; i < rows.GetCount(); ++i) {
        MXMLItem& directory = *rows.GetItem(i);
        // Hidden rows still get all three controls and stay in edits_. They take part in initial
        // paths, availability, checks and saving, and only lack the description line.
        const bool hidden = MInstallScript::GetFlag(directory, "Hidden");
        const MString id = GetText(directory, "id");
        auto* label = new MStatic(this, id + "label", Line(GetText(directory, "name")), false);
        label->SetFont(int32_t(MStdFont::Bold));
        grid->AddControl(label);
        auto* edit = new MEdit(this, id, MString(), false);
        edit->SetMinClientSizeX(300);
        edit->GetSlots().Set(RowTag, MTaggedHolder::Plain(&directory));
        edits_.Add(edit);
        grid->AddControl(edit);
        auto* browse = new MButton(this, id + "browse", Line(TranslateText(MString("Browse"))), this,
                                   &MDirectorySetupPage::OnBrowse);
        browse->SetLayoutRatioX(0);
        browse->GetSlots().Set(RowTag, MTaggedHolder::Plain(edit));
        browseButtons_.Add(browse);
        grid->AddControl(browse);
        if (hidden) {
            for (MControl* control : {static_cast<MControl*>(label), static_cast<MControl*>(edit),
                                      static_cast<MControl*>(browse)})
                control->SetVisible(false);
            continue;
        }
        // Leaves the label column empty, so the description, spanning two cells, sits under the
        // edit and the Browse button.
        grid->AdvanceCursor();
        MContent text(std::make_unique<MSTML>("<i>" + directory.GetText()));
        text.SetTextFlags(8);
        auto* info = new MStaticMultiLine(this, id + "info", text);
        grid->AddControl(info);
        grid->SetSpan(info, 2, true);
        info->SetPlastic(true);
        info->SetUpperCaseText(false);
    }
}

MDirectorySetupPage::~MDirectorySetupPage() = default;

int32_t MDirectorySetupPage::SkipPage(int32_t)
{
    // Runs on every skip query, so coming back to the page overwrites whatever the user typed with
    // freshly computed initial paths.
    SetInitialPaths();
    return UpdateAvailability();
}

void MDirectorySetupPage::SetInitialPaths()
{
    MSetupWindow& window = *GetSetupWindow();
    // The macros are rebuilt first because GetInitialPath receives window.Macros, and X64 may have
    // changed since the last visit.
    window.CreatePathMacros();
    MXMLItem remembered("DefaultPaths");
    // The remembered paths are loaded into a fresh "DefaultPaths" item on each call.
    MInstallChoices::LoadDefaultPaths(remembered);
    for (int32_t i = 0; i < edits_.GetCount(); ++i) {
        MEdit* edit = edits_.GetItem(i);
        edit->SetText(MInstallChoices::GetInitialPath(GetInstallScript(), DirectoryOf(edit), remembered,
                                                      window.Macros, window.X64 != 0));
    }
}

bool MDirectorySetupPage::UpdateAvailability()
{
    MInstallChoices::DirectoryList rows;
    for (int32_t i = 0; i < edits_.GetCount(); ++i)
        rows.Add(&DirectoryOf(edits_.GetItem(i)));
    // This call sets each row's "Available" flag. Its result, true when no row is used, is the
    // skip answer.
    const bool noneUsed = MInstallChoices::UpdateAvailability(GetInstallScript(), rows);
    for (int32_t i = 0; i < edits_.GetCount(); ++i) {
        // Disabled rows keep their text, and SaveDefaultPaths still saves it.
        const bool used = MInstallScript::GetFlag(*rows.GetItem(i), "Available");
        edits_.GetItem(i)->SetEnabled(used);
        browseButtons_.GetItem(i)->SetEnabled(used);
    }
    return noneUsed;
}

int32_t MDirectorySetupPage::OnNext()
{
    // The macros as the installation will have them: each folder in use
    // after the system's.
    MPathMacros macros = GetSetupWindow()->Macros;
    // The window's macros are copied, not changed. All available folders are added before any
    // check, so each check sees every folder in use.
    for (int32_t i = 0; i < edits_.GetCount(); ++i) {
        MXMLItem& directory = DirectoryOf(edits_.GetItem(i));
        if (MInstallScript::GetFlag(directory, "Available"))
            macros.Add(GetText(directory, "id"), MFile::MakeAbsolutePath(edits_.GetItem(i)->GetText()));
    }
    // "first" marks the first available row in edits_ order, which may be a hidden row.
    bool first = true;
    for (int32_t i = 0; i < edits_.GetCount(); ++i) {
        MXMLItem& directory = DirectoryOf(edits_.GetItem(i));
        if (!MInstallScript::GetFlag(directory, "Available"))
            continue;
        try {
            const MString path = edits_.GetItem(i)->GetText();
            MInstallChoices::CheckTargetFolder(GetInstallScript(), directory, path, macros, first);
            // The first folder in use holds "setup.state": the installation
            // refuses one that its uninstaller would refuse later, and one
            // beside the product's installation in another folder.
            if (first) {
                MRegistration::CheckMainPath(MFile::MakeAbsolutePath(path));
                MRegistration::CheckOneInstallation(GetInstallScript(), MFile::MakeAbsolutePath(path));
            }
            first = false;
        } catch (const MException& error) {
            // The first failing folder shows its message and returns 0, keeping the wizard on the
            // page. Later folders are not checked and nothing is saved.
            MMessageDialogWindow::ShowError(BoxText(error.GetMessage()), this);
            return 0;
        }
    }
    return SaveDefaultPaths();
}

int32_t MDirectorySetupPage::SaveDefaultPaths()
{
    MInstallChoices::DirectoryList rows;
    MStringList paths;
    // Every row is saved, available or not, paired by index with its element.
    for (int32_t i = 0; i < edits_.GetCount(); ++i) {
        rows.Add(&DirectoryOf(edits_.GetItem(i)));
        paths.Add(edits_.GetItem(i)->GetText());
    }
    MInstallChoices::SaveDefaultPaths(rows, paths, GetSetupWindow()->X64 != 0);
    return 1;
}

bool MDirectorySetupPage::OnBrowse(MOnClickParams* params)
{
    // A click from anything other than a button is ignored.
    auto* button = dynamic_cast<MButton*>(params->sender);
    if (!button)
        return true;
    auto* edit = button->GetSlots().Get(RowTag).GetPointer<MEdit>();
    // Made absolute so the dialog starts from a full path even when the edit holds a relative one.
    const MString oldPath = MFile::MakeAbsolutePath(edit->GetText());
    MDirectoryDialog dialog(MString("setup"), TranslateText(MString("Select directory")), MString());
    dialog.SelectPath(oldPath);
    // Any result other than 1 leaves the edit unchanged.
    if (dialog.ShowModal(this) != 1)
        return true;
    edit->SetText(MJoinBrowsedPath(oldPath, dialog.GetSelectedPath()));
    return true;
}

MString MDirectorySetupPage::GetDefaultPathsFile() { return MInstallChoices::GetDefaultPathsFile(); }

// Keeps the old path's last folder under the chosen one unless the chosen folder already has that
// name. For example, old "C:\Programs\App" with chosen "D:\Tools" gives "D:\Tools\App", while
// chosen "D:\Other\App" stays as it is. An old path whose file name is empty returns the chosen
// path.
MString MJoinBrowsedPath(const MString& oldPath, const MString& chosen)
{
    const MString last = MFile::GetFileName(oldPath);
    if (!last.IsEmpty() && last != MFile::GetFileName(chosen))
        return MFile::JoinPath(chosen, last);
    return chosen;
}
