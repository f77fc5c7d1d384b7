#include "controls/dialogs/MDirectoryDialog.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "controls/files/MDirectoryTreeControl.h"
#include "ui/layout/MLayoutSide.h"

MDirectoryDialog::MDirectoryDialog(const MString& name, const MString& title, const MString& rootPath)
    : MWindow(nullptr, MString("Directory_") + name, title)
{
    tree_ = new MDirectoryTreeControl(this, MString("tree"), rootPath, true);
    tree_->SetMinClientSizeX(300);
    tree_->SetMinClientSizeY(300);
    tree_->CreateButtons();
    SetLayout(tree_);
    custom_ = new MContainer(this, MString("custom"));
    // The button row first, so it lies at the very bottom, below the custom area.
    buttons_.Create(this, true);
    (new MLayoutBottom(this))->AddControl(custom_);
}

MDirectoryDialog::~MDirectoryDialog() = default;

void MDirectoryDialog::SelectPath(const MString& path)
{
    presetPath_ = path;
    tree_->SelectPath(path, false);
}

// The remembered state is loaded when the window is first laid out, after the
// caller's preset: the preset is selected again over it.
void MDirectoryDialog::LoadState(MXMLItem& state)
{
    MWindow::LoadState(state);
    if (!presetPath_.IsEmpty())
        tree_->SelectPath(presetPath_, false);
}

MString MDirectoryDialog::GetSelectedPath() { return tree_->GetSelectedPath(); }
