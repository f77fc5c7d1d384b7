/*
 * Supplies the default page behaviour: never skipped, every button allowed, leaving forward or
 * back accepted, and nothing done when shown or aborted. It also forwards script and macro access
 * to the window.
 */
#include "setup/wizard/MSetupPage.h"

#include "setup/wizard/MSetupWindow.h"

MSetupPage::MSetupPage(MSetupWindow* window, const MString& name) : MPanel(window, name, false), window_(window)
{
    SetVisible(false);
    SetLayoutPlacement(0);
}

int32_t MSetupPage::SkipPage(int32_t) { return 0; }

void MSetupPage::OnPageShown() {}

int32_t MSetupPage::CanGoNext() { return 1; }

int32_t MSetupPage::CanGoBack() { return 1; }

int32_t MSetupPage::CanExit() { return 1; }

int32_t MSetupPage::OnNext() { return 1; }

int32_t MSetupPage::OnBack() { return 1; }

void MSetupPage::OnAbort() {}

MLargeResourceLibrary& MSetupPage::GetInstallScript() const { return window_->GetInstallScript(); }

MString MSetupPage::ExpandPathMacros(const MString& text) const { return window_->ExpandPathMacros(text); }

// Compares against the window's whole page list, which begins with the first page of the chain.
bool MSetupPage::IsFirstPage() const
{
    const auto& pages = window_->GetPages();
    return !pages.IsEmpty() && pages.GetItem(0) == this;
}

// The abort and error pages are appended after the chain, so this is true only for the error page,
// not the success page.
bool MSetupPage::IsLastPage() const
{
    const auto& pages = window_->GetPages();
    return !pages.IsEmpty() && pages.GetItem(pages.GetCount() - 1) == this;
}
