/*
 * Builds a window around one viewer of the given content. The viewer is drawn without a background
 * and becomes the whole layout, and then the window's OK/Cancel button row is created.
 */
#include "controls/editors/MViewerWindow.h"

#include "controls/editors/MScroller.h"
#include "foundation/text/MTranslation.h"

MViewerWindow::MViewerWindow(MControl* owner, const MString& name, const MContent& content,
                             const MString& title)
    : MWindow(owner, name, title.IsEmpty() ? TranslateText(MString("Information")) : title)
{
    viewer_ = new MViewer(this, MString("viewer"), content, true);
    viewer_->SetControlType(int32_t(MControlType::NoBackground));
    SetLayout(viewer_);
    buttons_.Create(this, false);
}

MViewerWindow::~MViewerWindow() = default;
