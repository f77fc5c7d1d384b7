/*
 * Tests how an MControl behaves as a top-level window in the test window system. The areas are
 * ownership, modal runs and popups, ending them, cancelling on focus loss, resize-border hit
 * tests, dragged moves and resizes, fitting into the work area and centring. The fixture shows a
 * 400x300 main window and leaves a 200x100 dialog hidden. windowSystem tracks native visibility,
 * the foreground window and a count of quits, and its modalLoop hook runs while ShowModal is in
 * progress.
 */
#include "tests/ui/control/ControlTestSupport.h"

using namespace test;

namespace {

// This logs the id of each window whose NotifyClosed event reaches it, taken from the event's
// sender.
struct ClosedLog : MEventTarget {
    std::vector<std::string> closed;
    void OnClosed(MOnNotifyParams* p)
    {
        closed.push_back(static_cast<MControl*>(p->sender)->GetId().ToUTF8());
    }
};

class MControlWindow : public UiTest {
protected:
    MControlWindow()
        : main(MakeWindow("main", MPoint(400, 300))),
          dialog(MakeWindow("dialog", MPoint(200, 100)))
    {
        main->Show();
    }
    // Visibility is read from the window system rather than from the control.
    bool Visible(MControl* window) { return windowSystem->IsNativeWindowVisible(window); }

    std::unique_ptr<MControl> main;
    std::unique_ptr<MControl> dialog;
    ClosedLog closed;
};

} // namespace

TEST_F(MControlWindow, OwnedWindowsFollowTheirOwner)
{
    dialog->SetOwnerWindow(main.get());
    dialog->Show();
    EXPECT_EQ(main->GetOwnedWindows(), (std::vector<MControl*> {dialog.get()}));
    main->Hide();
    EXPECT_FALSE(Visible(main.get()));
    EXPECT_FALSE(Visible(dialog.get()));
    main->Show();
    EXPECT_TRUE(Visible(dialog.get())) << "an owned window that was shown comes back with its owner";
    // Destroying the dialog removes it from its owner's list of owned windows.
    dialog.reset();
    EXPECT_TRUE(main->GetOwnedWindows().empty());
}

TEST_F(MControlWindow, ModalRunWithoutNativeWindowIsCancelled)
{
    MControl plain(nullptr, MString("plain"));
    // A control with no parent and no native window cannot run modally, so ShowModal returns
    // Cancel straight away.
    EXPECT_EQ(plain.ShowModal(nullptr), int32_t(MModalValue::Cancel));
    EXPECT_TRUE(windowSystem->log.empty() || windowSystem->Joined().find("plain") == std::string::npos);
}

TEST_F(MControlWindow, ClosingTheOwnerEndsItsModalWindowWithCancel)
{
    bool activatedDialog = false;
    // The hook stands in for the modal loop: it checks that the dialog blocks input to main, then
    // closes main, which ends the run.
    windowSystem->modalLoop = [&](MControl* window) {
        EXPECT_FALSE(main->IsInputAllowed());
        EXPECT_EQ(main->GetInputBlocker(), window);
        main->Activate();
        activatedDialog = windowSystem->foreground == window;
        main->Close();
    };
    EXPECT_EQ(dialog->ShowModal(main.get()), int32_t(MModalValue::Cancel));
    EXPECT_TRUE(activatedDialog) << "activating the main window brings the modal dialog forward";
    EXPECT_FALSE(Visible(dialog.get()));
    EXPECT_FALSE(dialog->GetFlag(MControl::FlagModal));
}

TEST_F(MControlWindow, EndModalOnAPopupClosesItWithTheResult)
{
    dialog->NotifyEvents[MControl::NotifyClosed].AddHandler(&closed, &ClosedLog::OnClosed);
    dialog->ShowPopup(main.get());
    EXPECT_TRUE(Visible(dialog.get()));
    EXPECT_TRUE(dialog->GetFlag(MControl::FlagModal) && dialog->GetFlag(MControl::FlagPopup));
    EXPECT_FALSE(main->IsInputAllowed()) << "a popup blocks its owner";
    dialog->EndModal(int32_t(MModalValue::Ok));
    EXPECT_FALSE(Visible(dialog.get()));
    EXPECT_EQ(dialog->GetModalResult(), int32_t(MModalValue::Ok));
    // NotifyClosed is posted, so the log fills only after the global event processor runs.
    MEventProcessor::GetGlobal()->ProcessEvents();
    EXPECT_EQ(closed.closed, (std::vector<std::string> {"dialog"}));
    EXPECT_TRUE(main->IsInputAllowed());
}

TEST_F(MControlWindow, EndModalOnAWindowInNoLoopClosesItAndDropsTheResult)
{
    dialog->NotifyEvents[MControl::NotifyClosed].AddHandler(&closed, &ClosedLog::OnClosed);
    dialog->Show();
    dialog->EndModal(int32_t(MModalValue::Yes));
    EXPECT_FALSE(Visible(dialog.get()));
    // Outside a modal loop, EndModal closes the window but keeps no result, which stays 0.
    EXPECT_EQ(dialog->GetModalResult(), 0);
    MEventProcessor::GetGlobal()->ProcessEvents();
    EXPECT_EQ(closed.closed.size(), 1u);
    EXPECT_EQ(windowSystem->quits, 0) << "the main window is still visible";
    main->CloseWindow();
    EXPECT_EQ(windowSystem->quits, 1) << "closing the last visible window ends the main loop";
}

TEST_F(MControlWindow, FocusLossEndsFlag62ModalRunsUnlessAnOwnedModalWindowShows)
{
    auto nested = MakeWindow("nested", MPoint(50, 50));
    // SetFlag62 is switched on before the run, and FlagCancelOnFocusLoss is expected to be set
    // again once the run is over.
    dialog->SetFlag62(true);
    windowSystem->modalLoop = [&](MControl* window) {
        if (window != dialog.get())
            return;
        // While the nested popup owned by the dialog is showing, a focus loss leaves the run
        // alone. Once the popup has ended, the next focus loss cancels the run.
        nested->ShowPopup(dialog.get());
        dialog->DispatchSystemEvent(MSystemEvent::FocusChange(false, nullptr));
        EXPECT_EQ(dialog->GetModalResult(), 0) << "an owned modal window is visible";
        nested->EndModal(1);
        dialog->DispatchSystemEvent(MSystemEvent::FocusChange(false, nullptr));
    };
    EXPECT_EQ(dialog->ShowModal(main.get()), int32_t(MModalValue::Cancel));
    EXPECT_TRUE(dialog->GetFlag(MControl::FlagCancelOnFocusLoss)) << "the flag is restored after the run";
}

TEST_F(MControlWindow, BorderHitTests)
{
    struct Case {
        MPoint point;
        uint8_t edges;
    };
    // By these points 1, 2, 4 and 8 mark the left, right, top and bottom edges of the 400x300
    // window. (390, 150) lies 10 pixels in from the right edge and hits none of them.
    const Case cases[]
        = {{MPoint(390, 150), 0}, {MPoint(390, 290), 2 | 8}, {MPoint(397, 150), 2}, {MPoint(2, 150), 1},
           {MPoint(200, 1), 4},   {MPoint(10, 10), 1 | 4},   {MPoint(200, 150), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(int32_t(main->HitTestResizeBorder(c.point)), int32_t(c.edges)) << Text(c.point);
    auto* child = new MControl(main.get(), MString("edge"));
    // An overlay child covering (390..400, 140..160) takes the point (397, 150) for itself, so it
    // no longer counts as border.
    child->SetOverlayControl(true);
    PlaceAt(child, MPoint(390, 140), MPoint(10, 20));
    main->Relayout();
    EXPECT_EQ(main->HitTestResizeBorder(MPoint(397, 150)), 0) << "a control at the edge keeps its clicks";
}

TEST_F(MControlWindow, LeftEdgeDragStopsAtTheMinimalWidth)
{
    // The window is 300 wide at x = 500, so its right edge is at 800. Dragging the left edge to
    // 150 would leave it 150 wide, which is clamped to 200, so x becomes 800 - 200 = 600.
    auto window = MakeWindow("drag", MPoint(300, 200), MPoint(500, 100));
    window->Show();
    window->SetMinimalSize(MPoint(200, 100));
    window->BeginResize(MPoint(0, 100), 1);
    EXPECT_TRUE(window->GetFlag(MControl::FlagDragging));
    EXPECT_TRUE(window->DragTo(MPoint(150, 100)));
    EXPECT_TRUE(window->EndDrag(MPoint(150, 100)));
    EXPECT_EQ(window->GetSize(), MPoint(200, 200));
    EXPECT_EQ(window->GetPosition(), MPoint(600, 100)) << "the right edge stays where it was";
    EXPECT_FALSE(window->GetFlag(MControl::FlagDragging));
    EXPECT_FALSE(window->EndDrag(MPoint(0, 0))) << "nothing left to end";
}

TEST_F(MControlWindow, MovingByMouse)
{
    // The grab point moves from (50, 10) to (70, 15), a shift of (20, 5), so the window goes from
    // (100, 100) to (120, 105). After EndDrag, DragTo reports nothing to move.
    auto window = MakeWindow("move", MPoint(300, 200), MPoint(100, 100));
    window->Show();
    window->BeginMove(MPoint(50, 10));
    EXPECT_TRUE(window->DragTo(MPoint(70, 15)));
    EXPECT_EQ(window->GetPosition(), MPoint(120, 105));
    EXPECT_TRUE(window->EndDrag(MPoint(70, 15)));
    EXPECT_FALSE(window->DragTo(MPoint(0, 0)));
}

TEST_F(MControlWindow, AWideWindowFitsTheWorkArea)
{
    // The test work area is 1920 wide, so a 3000-wide window shrinks to 1920 and moves to x = 0.
    // Its native rect is inclusive: 0 + 1920 - 1 = 1919 and 100 + 500 - 1 = 599.
    auto window = MakeWindow("wide", MPoint(3000, 500), MPoint(100, 100));
    window->ApplyNativeWindowRect();
    EXPECT_EQ(window->GetSize(), MPoint(1920, 500));
    EXPECT_EQ(Text(windowSystem->GetNativeWindowRect(window.get())), Text(MRect(0, 100, 1919, 599)));
}

TEST_F(MControlWindow, AMaximisedWindowIgnoresDrags)
{
    // While maximised, the window reports no border hits and ignores BeginMove and BeginResize, so
    // no drag starts.
    main->MaximizeWindow();
    EXPECT_TRUE(main->IsMaximized());
    EXPECT_EQ(main->HitTestResizeBorder(MPoint(399, 299)), 0);
    main->BeginMove(MPoint(10, 10));
    main->BeginResize(MPoint(399, 150), 2);
    EXPECT_FALSE(main->GetFlag(MControl::FlagDragging));
    EXPECT_FALSE(main->DragTo(MPoint(50, 50)));
    main->RestoreWindow();
    EXPECT_FALSE(main->IsMaximized());
}

TEST_F(MControlWindow, CentredOnTheWorkArea)
{
    auto window = MakeWindow("centred", MPoint(400, 200));
    window->SetMoveToScreenCenter(true);
    window->Show();
    // ((0 + 1919) / 2 - 400 / 2, (0 + 1079) / 2 - 200 / 2)
    EXPECT_EQ(window->GetPosition(), MPoint(759, 439));
    EXPECT_FALSE(window->GetFlag(MControl::FlagMoveToScreenCenter)) << "the request is used once";
}
