#pragma once

#include "foundation/core/MFlags.h"
#include "foundation/core/MPoint.h"
#include "foundation/core/MRect.h"
#include "foundation/core/MSlotCache.h"
#include "foundation/events/MEvent.h"
#include "foundation/system/MERWLock.h"
#include "foundation/text/MString.h"
#include "graphics/color/MColor.h"
#include "graphics/drawer/MDrawTypes.h"
#include "graphics/drawer/MStdIds.h"
#include "ui/control/MPresetBaseT.h"
#include "ui/value/MGuiNames.h"
#include "ui/value/MKeyboardShortcut.h"
#include "ui/value/MSystemEvent.h"

#include <cstdint>
#include <memory>
#include <vector>

class MBitmap;
class MCaptionButton;
class MContent;
class MCursor;
class MDocumentationContext;
class MDrawer;
class MEdit;
class MFont;
class MLayout;
class MProgressBar;
class MRenderer;
class MStatic;
class MStyle;
class MValue;
class MWindowSystem;
class MXMLItem;

// The global lock of every window's invalid rectangle and every control's
// dirty and paint rectangles; always taken after a window lock.
MLock& MGetInvalidationLock();

// The base of every control, panel, page and top-level window. A window is a
// control without a parent whose window pointer is itself; it owns the
// window's lock and renderer. State changes take the window lock for writing,
// tree queries for reading; plain accessors take none.
class MControl : public MPresetBaseT<MEventTarget> {
public:
    // Indices of the flag set; 87 and up belong to subclasses.
    enum Flag : int32_t {
        FlagCollapsed = 0,
        FlagCollapsable = 1,
        FlagInLayout = 2,
        FlagFixedOnScroll = 3,
        FlagLayoutEnabled = 4,
        FlagLayoutSaveRatio = 5,
        FlagPassMouseToParent = 6,
        FlagHighlightOnHover = 7,
        FlagPaintInverted = 8,
        FlagVisible = 9,
        FlagHelpKey = 10,
        FlagUseParentHelp = 11,
        FlagLeftDown = 12,
        FlagMiddleDown = 13,
        FlagRightDown = 14,
        FlagEnabled = 15,
        FlagTabStop = 16,
        FlagMouseOver = 17,
        FlagDragging = 18,
        FlagModal = 19,
        FlagShown = 20,
        FlagCloseOnEscape = 21,
        FlagResizableX = 22,
        FlagResizableY = 23,
        FlagMovable = 24,
        FlagPressHandled = 26,
        FlagMoving = 27,
        FlagActive = 30,
        FlagAutoDetectMinimalSize = 31,
        FlagGrowToMinimal = 32,
        FlagNativeWindow = 33,
        FlagCaptionControl = 34,
        FlagOverlay = 35,
        FlagPlastic = 37,
        FlagAdaptSize = 38,
        FlagSizesAdapted = 39,
        FlagPlasticAdaptSize = 40,
        FlagMoveToScreenCenter = 41,
        FlagAutoSaveState = 42,
        FlagStateLoaded = 43,
        FlagSaveWindowPos = 44,
        FlagEnableSaveState = 45,
        FlagSizesValid = 46,
        FlagMouseWithoutFocus = 47,
        FlagPositionRestored = 48,
        FlagInactiveMouse = 49,
        FlagStylePrepared = 51,
        FlagSaveSubControlState = 52,
        FlagWholeWindowPaint = 53,
        FlagFreeChildrenExtend = 54,
        FlagClickedState = 55,
        FlagSaveOnlyOnOk = 56,
        FlagHelpContainer = 57,
        FlagContributesHelp = 58,
        FlagLayoutsCount = 60,
        FlagUseWindowBorders = 61,
        FlagCancelOnFocusLoss = 62,
        FlagLaidOut = 65,
        FlagChildrenEnabled = 66,
        FlagAcceptsFiles = 68,
        FlagReceivesInput = 70,
        FlagPaintState = 71,
        FlagDocumented = 72,
        FlagStyleTextOption = 74,
        FlagPopup = 76,
        FlagSaveWindowSize = 77,
        FlagSavedPaintInverted = 79,
        FlagExactMinimalHeight = 81,
        FlagChildrenDocumented = 83,
        FlagGrewWindow = 84,
        FlagUpperCase = 85,
    };
    enum CaptionButton : uint8_t { ButtonClose = 1, ButtonMaximize = 2, ButtonMinimize = 4, ButtonHelp = 8 };
    enum ClickEvent { ClickLeft, ClickRight, ClickMiddle, PressLeft, DoubleLeft, DoubleRight, DoubleMiddle };
    enum NotifyEvent { NotifyChange, NotifyStateLoaded, NotifyClosed };

    // Builds controls, layouts and values from XML elements (ui/layout/MXmlLoader.h).
    class MXmlLoader;

    using ClickEventType = MEvent<MOnClickParams, MHandlerNoAdditionals>;
    using NotifyEventType = MEvent<MOnNotifyParams, MHandlerNoAdditionals>;

    // A child of parent, or a window without one; an empty name takes the next number.
    MControl(MControl* parent, const MString& name);
    // Destroys the control and its whole subtree.
    ~MControl() override;
    MControl(const MControl&) = delete;
    MControl& operator=(const MControl&) = delete;

    // Virtual operations (slots 1 to 43; the destructor is slot 0).
    virtual void LoadXmlAttributes(MXMLItem& item);
    virtual void ReleaseStyleData();
    virtual void PrepareSizes();
    virtual MPoint GetContentSize();
    virtual MPoint ComputeMinimalSize();
    virtual uint8_t GetGrowAxes();
    virtual void FitToContent();
    virtual int32_t ComputePlasticSize(bool givenIsHeight, int32_t given);
    virtual void AdjustClientRects(MRect& clientRect, MRect& layoutArea);
    virtual void UpdateRectangles();
    virtual void OnNativeRectApplied(int32_t width, int32_t height);
    virtual MColor GetOwnColor(MStdColor kind);
    virtual MDrawState GetDrawState();
    virtual bool PaintBackground(MDrawer& drawer);
    virtual void Paint(MDrawer& drawer);
    virtual void Actualise();
    virtual void GenerateDoc(MXMLItem& item);
    virtual bool HasUsageHelp();
    virtual void ShowHelp(int32_t mode, MControl* control);
    virtual void ResetState();
    virtual void GenerateDocCallback(void* context);
    virtual void PostChange();
    virtual void FireChange();
    virtual int32_t PreviewSystemEvent(MControl* target, const MSystemEvent& event);
    virtual int32_t OnUnhandledSystemEvent(const MSystemEvent& event);
    virtual int32_t OnSystemEvent(const MSystemEvent& event);
    // Whether the control, when focused, uses Enter itself (a new line), so
    // that the window's default buttons do not take it first.
    virtual bool TakesEnterKey();
    virtual bool QueryClose();
    virtual void OnCollapsedChanged();
    virtual void CancelMouse();
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual MStdCursor GetCursor(MPoint point, MCursor*& cursor);
    virtual void PostClosedNotification();
    // Runs the window modally for the owner; the modal result.
    virtual int32_t ShowModal(MControl* owner);
    virtual void ShowPopup(MControl* owner);
    virtual void BeginResize(MPoint point, uint8_t edges);
    virtual void BeginMove(MPoint point);
    virtual void SetSizeAndRelayout(MPoint size);
    virtual uint8_t HitTestResizeBorder(MPoint point);
    virtual bool AcceptFiles(const std::vector<MString>& files);
    virtual bool SaveState(MXMLItem& item);
    virtual void LoadState(MXMLItem& item);
    virtual void LoadNoState();

    // Flags.
    bool SetFlag(int32_t index, bool on) { return flags_.SetFlag(index, on); }
    bool GetFlag(int32_t index) const { return flags_.GetFlag(index); }
    void SetCollapsable(bool on) { SetFlag(FlagCollapsable, on); }
    bool IsWindowLayoutEnabled() const { return window_->GetFlag(FlagLayoutEnabled); }
    void SetPassMouseToParent(bool) { SetFlag(FlagPassMouseToParent, true); }
    void SetHighlightOnHover(bool on) { SetFlag(FlagHighlightOnHover, on); }
    void SetVisibleFlag(bool on) { SetFlag(FlagVisible, on); }
    void SetUseParentHelp(bool on) { SetFlag(FlagUseParentHelp, on); }
    bool IsLeftButtonDown() const { return GetFlag(FlagLeftDown); }
    bool IsRightButtonDown() const { return GetFlag(FlagRightDown); }
    void SetTabStop(bool on) { SetFlag(FlagTabStop, on); }
    void SetCloseOnEscape(bool on) { SetFlag(FlagCloseOnEscape, on); }
    void SetResizable(bool on)
    {
        SetFlag(FlagResizableX, on);
        SetFlag(FlagResizableY, on);
    }
    void SetFlag26(bool on) { SetFlag(FlagPressHandled, on); }
    void SetAutoDetectMinimalSize(bool on) { SetFlag(FlagAutoDetectMinimalSize, on); }
    void SetOverlayControl(bool on) { SetFlag(FlagOverlay, on); }
    void SetPlastic(bool on) { SetFlag(FlagPlastic, on); }
    void SetMoveToScreenCenter(bool on) { SetFlag(FlagMoveToScreenCenter, on); }
    void SetAutoSaveState(bool on) { SetFlag(FlagAutoSaveState, on); }
    void SetEnableSaveState(bool on) { SetFlag(FlagEnableSaveState, on); }
    void SetFlag47(bool) { SetFlag(FlagMouseWithoutFocus, true); }
    void SetSaveSubControlState(bool on) { SetFlag(FlagSaveSubControlState, on); }
    void SetHelpContainer(bool on) { SetFlag(FlagHelpContainer, on); }
    void SetUseWindowBorders(bool) { SetFlag(FlagUseWindowBorders, true); }
    void SetFlag62(bool on) { SetFlag(FlagCancelOnFocusLoss, on); }
    bool IsLaidOut() const { return GetFlag(FlagLaidOut); }
    void SetUpperCaseText(bool on) { SetFlag(FlagUpperCase, on); }
    void SetFlag87(bool on) { SetFlag(87, on); }
    bool GetFlag87() const { return GetFlag(87); }
    void SetFlag88(bool on) { SetFlag(88, on); }
    bool GetFlag88() const { return GetFlag(88); }
    bool IsCollapsed() const { return GetFlag(FlagCollapsed); }
    bool CanCollapse() const { return GetFlag(FlagCollapsable); }

    // Fields.
    MControl* GetWindow() const { return window_; }
    MControl* GetParent() const { return parent_; }
    bool IsWindow() const { return window_ == this; }
    const std::vector<MControl*>& GetChildren() const { return children_; }
    MSlotCache16& GetSlots() { return slots_; }
    const MString& GetId() const { return id_; }
    void SetId(const MString& id) { id_ = id; }
    MString GetIdPath() const;
    // The window's own style, else the window manager's global style.
    MStyle* GetStyle() const;
    MStyle* GetOwnStyle() const { return window_->ownStyle_; }
    MERWLock* GetWindowLock() const { return window_->windowLock_.get(); }
    MRenderer* GetRenderer() const { return window_->renderer_.get(); }
    void SetRenderer(std::unique_ptr<MRenderer> renderer);
    int32_t GetFontId() const { return font_; }
    void SetPosition(MPoint point) { position_ = point; }
    MPoint GetPosition() const { return position_; }
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    MPoint GetSize() const { return MPoint(GetWidth(), GetHeight()); }
    MPoint GetMinimalSize() const { return minimalSize_; }
    void SetMinimalSize(MPoint size) { minimalSize_ = size; }
    MPoint GetMaximalSize() const { return maximalSize_; }
    void SetMaximalSize(MPoint size) { maximalSize_ = size; }
    MPoint GetMinClientSize() const { return minClientSize_; }
    void SetMinClientSizeX(int32_t x) { minClientSize_.x = x; }
    void SetMinClientSizeY(int32_t y) { minClientSize_.y = y; }
    MPoint GetCollapsedSize() const { return collapsedSize_; }
    void SetCollapsedSize(MPoint size) { collapsedSize_ = size; }
    MPoint GetScrollOffset() const { return scrollOffset_; }
    void SetScrollOffset(MPoint offset) { scrollOffset_ = offset; }
    MPoint GetOriginInWindow() const { return originInWindow_; }
    MRect GetClientRect() const { return clientRect_; }
    bool HasNoClientHeight() const { return clientRect_.GetHeight() < 1; }
    MRect GetLayoutArea() const { return layoutArea_; }
    MRect GetFullLayoutArea() const { return fullLayoutArea_; }
    MRect GetVisibleRect() const { return visibleRect_; }
    float GetPlasticRatio() const { return plasticRatio_; }
    void SetPlasticRatio(float ratio) { plasticRatio_ = ratio; }
    MControl* GetCollapsePartner() const { return collapsePartner_; }
    void SetCollapsePartner(MControl* partner) { collapsePartner_ = partner; }
    uint32_t GetLayoutCellData() const { return layoutCellData_; }
    void SetLayoutCellData(uint32_t data) { layoutCellData_ = data; }
    MPoint GetLayoutRatio() const { return layoutRatio_; }
    void SetLayoutRatioX(int32_t n) { layoutRatio_.x = n; }
    void SetLayoutRatioY(int32_t n) { layoutRatio_.y = n; }
    void SetLayoutRatio(MPoint ratio) { layoutRatio_ = ratio; }
    MPoint GetLayoutBorder() const { return layoutBorder_; }
    void SetLayoutBorderX(int32_t n) { layoutBorder_.x = n; }
    void SetLayoutBorderY(int32_t n) { layoutBorder_.y = n; }
    void SetLayoutBorder(MPoint border) { layoutBorder_ = border; }
    uint8_t GetLayoutPlacement() const { return layoutPlacement_; }
    void SetLayoutPlacement(uint8_t placement) { layoutPlacement_ = placement; }
    MControl* GetClientControl() const { return clientControl_; }
    const std::vector<MLayout*>& GetLayouts() const { return layouts_; }
    MLayout* GetCurrentLayout() const { return layouts_.empty() ? nullptr : layouts_.back(); }
    MLayout* GetContainingLayout() const { return containingLayout_; }
    void SetContainingLayout(MLayout* layout) { containingLayout_ = layout; }
    int32_t GetCaptionType() const { return captionType_; }
    int32_t GetControlType() const { return controlType_; }
    uint8_t GetCaptionButtons() const { return captionButtons_; }
    bool IsHelpButtonShown() const { return (captionButtons_ & ButtonHelp) && !GetFlag(FlagUseParentHelp); }
    const std::vector<MCaptionButton*>& GetOwnCaptionButtons() const { return ownCaptionButtons_; }
    const MString& GetHelp() const { return help_; }
    MControl* GetFocusedControl() const { return window_->focusedControl_; }
    MControl* GetFocusChild() const { return focusChild_; }
    MControl* GetLinkedControl() const { return linkedControl_; }
    void SetLinkedControl(MControl* control) { linkedControl_ = control; }
    MControl* GetHoveredChild() const { return hoveredChild_; }
    MControl* GetCapturedChild() const { return capturedChild_; }
    int32_t GetModalResult() const { return modalResult_; }
    void SetModalResult(int32_t result) { modalResult_ = result; }
    MControl* GetOwnerWindow() const { return ownerWindow_; }
    const std::vector<MControl*>& GetOwnedWindows() const { return ownedWindows_; }
    MBitmap* GetBackgroundBitmap() const { return backgroundBitmap_; }
    void SetBackgroundBitmap(MBitmap* bitmap) { backgroundBitmap_ = bitmap; }
    uint8_t GetResizeBorderSize() const { return resizeBorderSize_; }
    void SetResizeBorderSize(uint8_t size) { resizeBorderSize_ = size; }
    const std::vector<MControl*>& GetDefaultButtons() const { return window_->defaultButtons_; }
    MControl* GetNextInTabRing() const { return nextInTab_; }
    MControl* GetPreviousInTabRing() const { return previousInTab_; }
    MColor GetShapeColor() { return GetStyleColor(MStdColor::Shape); }
    MColor GetStyleColor(MStdColor kind);

    // Coordinates.
    int32_t WindowToControlX(int32_t x) const { return x - originInWindow_.x; }
    int32_t WindowToControlY(int32_t y) const { return y - originInWindow_.y; }
    MPoint WindowToControl(MPoint p) const { return p - originInWindow_; }
    MPoint ControlToWindow(MPoint p) const { return p + originInWindow_; }
    MRect WindowToControl(MRect r) const;
    MRect ControlToWindow(MRect r) const;
    MPoint ControlToScreen(MPoint p) const { return window_->position_ + originInWindow_ + p; }
    MPoint ScreenToControl(MPoint p) const { return p - window_->position_ - originInWindow_; }
    MRect GetBounds() const { return MRect(0, 0, GetWidth() - 1, GetHeight() - 1); }
    MRect GetBoundsInParent() const;
    MRect GetBoundsInWindow() const;
    MRect GetFrameRect() const { return GetBoundsInParent(); }
    MRect GetLocalRect() const { return GetBounds(); }
    // The client rectangle as the style places content in it.
    MRect GetContentRect();
    // Per axis the maximal size when resizable in that axis, else the minimal size.
    MPoint GetWindowSizeLimits() const;

    // Tree and lifecycle.
    void PropagateWindow();
    bool DeleteChildren();
    void MoveChildrenTo(MControl* target);
    void ClearFocusAndHover(bool clearWindowFocus);
    void SetStyle(MStyle* style);
    void SetStyleOf(MControl* control);
    void ApplyStyleChange();
    void Relayout();
    void UpdateRectanglesRecursive();
    void LayoutWindow();
    void SetVisible(bool visible);
    void SetEnabled(bool enabled);
    bool IsVisible() const { return GetFlag(FlagVisible); }
    bool IsEnabled() const { return GetFlag(FlagEnabled); }
    bool IsVisibleOnScreen() const;
    void SetLayout(MControl* client);
    void AddLayout(MLayout* layout);
    void ClearLayouts();
    void RemoveFromLayout();
    void SetCaption(const MString& text, int32_t captionType);
    MString GetCaption() const;
    // Shown instead of the caption text until the next SetCaption.
    void SetCaptionContent(const MContent& content);
    // The caption content, else the caption text as one centred line.
    MContent GetCaptionContent() const;
    void SetCaptionType(int32_t type);
    void SetShowHelp(uint8_t buttons);
    // Appends a button to the caption; the control owns it from now on.
    void AddCaptionButton(MCaptionButton* button);
    void SetHelp(const MString& text);
    void SetControlType(int32_t type);
    void SetFont(int32_t id) { font_ = id; }
    MFont* GetFont();
    void PerformPaintDispatch();

    // Invalidation.
    void Invalidate();
    void InvalidateRect(MRect rect);
    bool MarkRendererDirty(MRect rect);
    void FlushInvalidRect();
    void RedrawNow();
    void InvalidateAndRedraw();
    void MarkAllDirty();
    void PrepareRepaint(const MRect* inherited);
    MRect GetDirtyRect() const { return dirtyRect_; }
    bool IsDirty() const { return dirty_; }
    MRect GetPaintRect() const { return paintRect_; }
    bool HasPaintRect() const { return paintFlag_; }
    MRect GetInvalidRect() const { return invalidRect_; }
    bool HasInvalidRect() const { return invalid_; }
    // The renderers' merge: true when the rectangle added something.
    bool AddToDirtyRect(const MRect& rect);
    void ClearDirtyRect();

    // Sizes.
    void ApplyStyleDefaultSize();
    void RecomputeSizes();
    void ResetSizes();
    void ResetLayoutSizes();
    void AdaptSizes();
    int32_t GetPlasticSize(bool givenIsHeight, int32_t given);
    void ComputePlasticAdaptSize(int32_t& width, int32_t& height);
    void SetSize(MPoint size);
    void SetCollapsed(bool collapsed);
    int32_t GetXInParent() const;
    int32_t GetYInParent() const;
    MPoint GetPositionInParent() const { return MPoint(GetXInParent(), GetYInParent()); }
    void UpdateOriginInWindow();
    void UpdateClientRects();
    bool ContainsWindowPoint(MPoint point) const;
    MControl* GetChildAt(MPoint point) const;
    MControl* GetDeepestChildAt(MPoint point);
    bool StyleHitTest(MPoint point);
    int32_t ScaleX(int32_t value) const;
    int32_t ScaleY(int32_t value) const;
    // Sets position and size from the cell a layout gives the control.
    void PlaceInCell(MRect cell);
    // The work area of the monitor the window is on.
    MRect GetWorkArea() const;
    // Applies the window's position and size to its native window.
    void ApplyNativeWindowRect();

    // Input routing and focus.
    int32_t DispatchSystemEvent(const MSystemEvent& event);
    void SetFocus();
    void FocusNext();
    void FocusPrevious();
    bool IsFocused() const { return window_->focusedControl_ == this; }
    bool IsOnFocusPath() const;
    bool CanTakeFocus() const;
    bool IsEnabledInChain() const;
    void BuildTabRing();
    void CaptureMouse();
    void ReleaseMouse();
    bool HasCapture() const;
    void ReleaseCapturedChild();
    MPoint GetMousePositionInWindow() const;
    MPoint GetMousePosition() const { return WindowToControl(GetMousePositionInWindow()); }
    MPoint SetMousePosition(MPoint point);
    MKeyModifiers GetMouseButtons() const;
    void ApplyCursor(MPoint point);
    void UpdateCursor();
    void AddDefaultButton(MControl* control);
    void RouteDroppedFiles(const std::vector<MString>& files);
    void MarkAcceptsFiles();
    void UpdateHover(MPoint point, MControl* target);
    void SetHoveredChild(MControl* child);
    void SetCapturedChild(MControl* child);

    // Creates a child control or layout for every sub-element whose name the
    // XML loader knows, in document order; other elements are skipped.
    void LoadXmlChildren(MXMLItem& item, bool addToLayout);

    // Control builders: standard controls made in this control and placed in its layouts.
    // A label named after the control's id + "Label" in the current layout (a
    // new two-column grid without one), then the control, which takes the
    // spare width and carries the label along when hidden or disabled.
    MControl* AddLabel(const MString& caption, MControl* control);
    // A dark gradient header above this window's content, framed by 10 pixels.
    MControl* AddGradientHeader(const MContent& content);
    // "buttonok" (Enter) and "buttoncancel", both default buttons, in a new bottom row.
    void AddOkCancelRow();
    // A single-line static beside a label.
    MStatic* AddLabelledStatic(const MString& caption, const MString& name);
    MStatic* AddLabelledText(const MString& caption, const MString& name, const MString& text);
    // A progress bar from 0 to 100 beside a label.
    MProgressBar* AddLabelledProgressBar(const MString& caption, const MString& name);
    // An edit of the name, empty, with its on-screen keyboard button, beside the label.
    MEdit* AddLabelledEdit(const MString& caption, const MString& name);
    // The value control of the user's editor mode (0 sliders, 1 knobs, 2 value
    // buttons) made in the parent: a tracker or a value button beside a label, a
    // knob labelled itself across two columns of the parent's grid (a new
    // two-column grid without a layout); null for another mode.
    static MControl* CreateValueControl(int32_t mode, MControl* parent, const MString& name, MValue* value,
                                        bool ownsValue, const MContent& caption);
    // The same without knobs: a labelled tracker for mode 0, a labelled value button for 1 and 2.
    static MControl* CreateValueControlWithoutKnob(int32_t mode, MControl* parent, const MString& name,
                                                   MValue* value, bool ownsValue, const MContent& caption);

    // Caption-button actions: the style binds them to the caption's buttons.
    // Close asks QueryClose first; the Help button's right click takes a
    // screenshot with Ctrl+Shift (no Alt).
    void CloseIfAllowed(MOnClickParams* params = nullptr);
    void ToggleMaximized(MOnClickParams* params = nullptr);
    void Minimize(MOnClickParams* params = nullptr);
    void ToggleCollapsed(MOnClickParams* params = nullptr);
    void OnHelpCaptionButton(MOnClickParams* params = nullptr);
    void OnScreenshotCaptionButton(MOnClickParams* params = nullptr);
    // The button control that sent the click stands for one of the own caption buttons.
    void OnCaptionButtonClicked(MOnClickParams* params);
    void FireCaptionButtonClick(MCaptionButton* button);

    // Help.
    // The help of the visible own caption buttons and children (help
    // containers recursively), each after the separator; empty without flag 58.
    MString CollectHelpText(int32_t mode, MControl* control);
    // Clears the Help caption bit when the button would have nothing to show.
    void HideHelpButtonWithoutHelp();

    // Documentation (HTML pages with screenshots, PDF, screenshots of windows).
    static void TakeScreenshot(MControl* control);
    // The path of the written "index.htm".
    static MString GenerateHtmlDocumentation(MControl* window);
    static void GeneratePdfDocumentation(MControl* window);
    static void DocumentWindow(MControl* window, MDocumentationContext& context, const MString& key,
                               int32_t depth);
    static void DocumentSubWindow(MControl* window, MDocumentationContext& context, const MString& key,
                                  int32_t depth);
    static void DocumentControl(MControl* control, MDocumentationContext& context);
    static MString GetDocImageSource(MControl* control, const MString& suffix, MDocumentationContext& context);
    static MString GetDocButtonImageSource(MControl* control, MCaptionButton* button,
                                           MDocumentationContext& context, const MString& suffix);
    static bool HasHelpInTree(MControl* control);
    static MString GetDocPathName(MControl* control);

    // Top-level windows.
    // ShowModal and ShowPopup keep the current owner when given this.
    inline static MControl* const OwnerKeep = reinterpret_cast<MControl*>(~uintptr_t(0));
    void InitializeWindow(MControl* owner, const MString& title, bool inTaskbar, MPoint position,
                          MPoint size);
    void SetOwnerWindow(MControl* control);
    void Show();
    void Hide();
    void Activate();
    void EndModal(int32_t result);
    void Close();
    void CloseWindow();
    MControl* GetInputBlocker() const;
    bool IsInputAllowed() const;
    void ProcessPendingMessages();
    void FlushMessagesOfThisWindow();
    void PumpMessagesBriefly();

    // Moving, resizing and placing windows.
    bool CanResize(bool bothAxes) const;
    bool CanMoveByCaption() const { return GetFlag(FlagMovable); }
    bool IsMaximized() const;
    bool DragTo(MPoint point);
    bool EndDrag(MPoint point);
    void MaximizeWindow();
    void RestoreWindow();
    void MinimizeWindow();
    void CenterOnScreen();
    void SetWindowPosition(MPoint point);
    void SetWindowRect(MRect rect);
    void MoveWindowInsideScreen(MPoint point);
    void ReadNativePosition();
    uint8_t GetResizeEdges() const { return resizeEdges_; }
    MPoint GetDragPosition() const { return dragPosition_; }
    MPoint GetDragSize() const { return dragSize_; }

    // State files.
    // Empty when the window's id cannot name a file in the data folder.
    MString GetStateFileName() const;
    // True when the save failed.
    bool SaveStateToFile();
    // True when there was no file.
    bool LoadStateFromFile();

    ClickEventType ClickEvents[7];
    NotifyEventType NotifyEvents[3];
    MOnKeyboardShortcut KeyboardShortcuts;

protected:
    // Holds the window lock for a block. Controls take it many times per event
    // and paint, so a release does not give up the time slice.
    MSynchronizationLocker WriteLock() const
    {
        return MSynchronizationLocker(GetWindowLock(), MSyncWrite | MSyncNoYield);
    }
    MSynchronizationLocker ReadLock() const
    {
        return MSynchronizationLocker(GetWindowLock(), MSyncRead | MSyncNoYield);
    }

private:
    friend class MLayout;

    MWindowSystem* GetWindowSystem() const;
    // GetChildAt and SetHoveredChild for a caller that holds the window lock.
    MControl* FindChildAt(MPoint point) const;
    void ReplaceHoveredChild(MControl* child);
    void ClearTabRing();
    void LoadWindowState();
    void SaveWindowState();
    void RestoreWindowRect(MXMLItem& item);
    void BeginModalShow(MControl* owner, bool popup);
    bool HasVisibleModalOwned() const;
    void ComputeResizeRect(MPoint point);
    void DrawDragFrame();
    void CaptureWindowMouse(bool capture);
    void ClearDragState();
    bool HasNativeWindow() const { return window_->GetFlag(FlagNativeWindow); }
    void DispatchKind(int32_t kind);
    void DropStyleData();
    void SizePass(bool minimal);
    void PaintTree(MStyle* style, MRenderer* renderer);
    void BeforeSystemEvent(const MSystemEvent& event);
    int32_t AfterSystemEvent(const MSystemEvent& event, int32_t handled);
    int32_t OwnHandling(const MSystemEvent& event);
    // The first non-zero answer of the window's default buttons, in registration order.
    int32_t OfferToDefaultButtons(const MSystemEvent& event);
    void RepaintOnInput();
    void PostClick(int32_t index, MPoint point);
    void CollectTabRing(std::vector<MControl*>& ring);
    void FocusAlongRing(bool forward);
    void MoveFocusAwayFrom();
    void SetCursorFor(MStdCursor id, MCursor* cursor);

    MFlagManager<128> flags_;
    MSlotCache16 slots_;
    MString id_;
    MStyle* ownStyle_ = nullptr;
    std::unique_ptr<MRenderer> renderer_;
    std::vector<MControl*> children_; // owned
    MControl* window_ = nullptr;
    std::vector<MControl*> defaultButtons_;
    MControl* parent_ = nullptr;
    MControl* nextInTab_ = nullptr;
    MControl* previousInTab_ = nullptr;
    MPoint position_;
    MPoint size_;
    MPoint minimalSize_;
    MPoint maximalSize_ {2147483647, 2147483647};
    MPoint minClientSize_;
    MPoint collapsedSize_;
    MPoint scrollOffset_;
    MPoint originInWindow_;
    MRect clientRect_;
    MRect layoutArea_;
    MRect fullLayoutArea_;
    MRect visibleRect_;
    float plasticRatio_ = 1.0f;
    MControl* collapsePartner_ = nullptr;
    uint32_t layoutCellData_ = 0;
    MPoint layoutRatio_ {100, 100};
    MPoint layoutBorder_;
    MControl* clientControl_ = nullptr;
    std::vector<MLayout*> layouts_; // owned
    MLayout* containingLayout_ = nullptr;
    uint8_t layoutPlacement_ = AlignLeft;
    MRect dirtyRect_;
    MRect paintRect_;
    bool dirty_ = false;
    bool paintFlag_ = false;
    MRect invalidRect_; // window only, right and bottom exclusive
    bool invalid_ = false;
    MString caption_;
    std::unique_ptr<MContent> captionContent_;
    int32_t captionType_ = 0;
    int32_t controlType_ = int32_t(MControlType::Control);
    int32_t font_ = 0;
    uint8_t captionButtons_ = ButtonClose | ButtonMaximize | ButtonMinimize | ButtonHelp;
    std::vector<MCaptionButton*> ownCaptionButtons_; // owned
    MString help_;
    MControl* focusedControl_ = nullptr;
    MControl* focusChild_ = nullptr;
    MControl* linkedControl_ = nullptr;
    MControl* hoveredChild_ = nullptr;
    MControl* capturedChild_ = nullptr;
    int32_t modalResult_ = 0;
    MControl* ownerWindow_ = nullptr;
    std::vector<MControl*> ownedWindows_;
    MBitmap* backgroundBitmap_ = nullptr;
    uint8_t resizeBorderSize_ = 6;
    uint8_t resizeEdges_ = 0;
    MPoint dragPosition_;
    MPoint dragSize_;
    std::unique_ptr<MERWLock> windowLock_;
};

// Clears a window's layout flag for a block and restores it.
class MWindowLayoutSuspender {
public:
    explicit MWindowLayoutSuspender(MControl* window);
    ~MWindowLayoutSuspender();
    MWindowLayoutSuspender(const MWindowLayoutSuspender&) = delete;
    MWindowLayoutSuspender& operator=(const MWindowLayoutSuspender&) = delete;

private:
    MControl* window_;
    bool saved_ = false;
};
