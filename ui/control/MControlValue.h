#pragma once

#include "ui/control/MControlContent.h"

#include <functional>
#include <memory>
#include <vector>

class MMenu;
class MValue;
namespace MCharFilter {
class Interface;
}

// The dialog that types a value as text: the text edit dialog unless
// MSetValueTextDialogFactory sets another provider; with none (null) no value
// is edited as text.
class MValueTextDialog {
public:
    virtual ~MValueTextDialog() = default;
    // The dialog's window, where a value adds its own control.
    virtual MControl* GetWindow() = 0;
    // Shows the dialog as a popup over the owner; confirmed runs on the GUI
    // thread with the typed text.
    virtual void ShowPopup(MControl* owner, std::function<void(const MString& text)> confirmed) = 0;
};

// The text dialog's window as the controls a value adds to it see it: the
// window of a text dialog implements it besides being a control.
class MTextEditorWindow {
public:
    virtual ~MTextEditorWindow() = default;
    virtual MString GetEditText() = 0;
    virtual void SetEditText(const MString& text) = 0;
};

// What a value control asks of the dialog: one line, titled, with the text and filter.
struct MValueTextDialogRequest {
    MControl* owner;
    MContent title;
    MString text;
    const MCharFilter::Interface* filter;
};

using MValueTextDialogFactory = std::function<std::unique_ptr<MValueTextDialog>(const MValueTextDialogRequest&)>;
void MSetValueTextDialogFactory(MValueTextDialogFactory factory);
// The text edit dialog of controls/dialogs as a popup with the request's
// prompt, text and filter: the provider until another is set.
std::unique_ptr<MValueTextDialog> MCreateEditTextDialog(const MValueTextDialogRequest& request);

// The base of the controls that show and edit one value, or the range from a
// value to a maximum value: the content is the value's text; the operations
// step, reset, position and index it; enumerations get a menu of all values,
// other values a text dialog; the value is kept in the window state.
class MControlValue : public MControlContent {
public:
    enum Flag : int32_t {
        FlagOwnsValue = 87,
        FlagOwnsMaxValue = 88,
        FlagValueMenu = 89,
        FlagTextEdit = 90,
        FlagValueDragging = 91,
        FlagClickShowsMenu = 92,
        FlagClickStepsEnum = 93,
    };

    MControlValue(MControl* parent, const MString& name, MValue* value, bool ownsValue);
    ~MControlValue() override;

    virtual void SetValue(MValue* value, bool owns);
    // Content shown beside the value; an empty line in this class.
    virtual MContent GetExtraContent();

    void LoadXmlAttributes(MXMLItem& item) override;
    void UpdateRectangles() override;
    void Paint(MDrawer& drawer) override;
    void Actualise() override;
    bool SaveState(MXMLItem& item) override;
    void LoadState(MXMLItem& item) override;
    void LoadNoState() override;

    MValue* GetValue() const { return value_; }
    MValue* GetMaxValue() const { return maxValue_; }
    // With a maximum value the control edits the range from the value to it.
    void SetMaxValue(MValue* value, bool owns);
    // Above 0, the part of the client rectangle up to the value's position is filled.
    void SetFillAlpha(uint8_t alpha) { fillAlpha_ = alpha; }
    uint8_t GetFillAlpha() const { return fillAlpha_; }

    void StepValue(int32_t steps, bool maximum = false);
    void ResetToDefault();
    void SetNormalizedPosition(double position, bool maximum = false);
    bool IsEnumerable() const;
    // Moves the index by delta, wrapping at both ends.
    void StepEnumValue(int32_t delta);
    void ShowValueMenu();
    void EditValueAsText(bool maximum = false);
    // The popup menu of values last shown, or null.
    MMenu* GetValueMenu() const;

protected:
    // Actualise, then the change notification.
    void Notify();

private:
    void ChooseIndex(int32_t index);
    void ShowGroupedMenu(const std::vector<MContent>& items);
    void ShowPopupMenu(const std::vector<MContent>& items);
    bool OnValueMenuClosed(MOnNotifyParams* params);
    static void Replace(MValue*& slot, int32_t ownsFlag, MControlValue* control, MValue* value, bool owns);

    MValue* value_ = nullptr;
    MValue* maxValue_ = nullptr;
    std::unique_ptr<MControl> valueMenu_; // an MMenu
    uint8_t fillAlpha_ = 0;
    std::unique_ptr<MValueTextDialog> textDialog_;
};

// The first word of a menu text that begins with an ASCII letter, else empty.
MString MValueMenuLabel(const MString& text);

// The menu group of each item: a run of equal labels forms a group; items whose
// labels differ from both neighbours share one until the next run.
std::vector<int32_t> MValueMenuGroups(const std::vector<MString>& labels);
