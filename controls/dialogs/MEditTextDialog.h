#pragma once

#include "foundation/events/MEvent.h"
#include "foundation/events/MEventParams.h"
#include "ui/control/MControl.h"
#include "ui/control/MControlValue.h"

#include <memory>

class MButton;
class MContainer;
class MEdit;
class MStatic;
struct MValueTextDialogRequest;
namespace MCharFilter {
class Interface;
}

// Asks for a line of text, or a line and a multi-line text, with an optional
// prompt, the edit's on-screen keyboard and icon-only OK and Cancel buttons.
// A plain-text prompt becomes the edit's small caption, any other prompt the
// "Info" static above it. The window's placement is remembered per mode
// ("EditDialog", "EditDialogMultiLine"); the texts are not.
class MEditTextDialog : public MControl, public MTextEditorWindow {
public:
    enum Mode : int32_t { SingleLine = 0, MultiLine = 1, LineAndMultiLine = 2 };
    using TextEvent = MEvent<MOnStringParams, MHandlerNoAdditionals>;

    // An empty title gives a window without caption bar.
    MEditTextDialog(MControl* owner, const MContent& prompt, const MString& text, bool showCancel, const MString& title,
                    const MCharFilter::Interface* filter, bool password, Mode mode);
    ~MEditTextDialog() override;

    // Modal, single line, any character; on OK the text is replaced and the answer is true.
    static bool AskForText(const MContent& prompt, MString& text, MControl* owner, const MString& title = MString());
    // Shown as a popup over the owner; the text event fires when it closes with OK.
    template <typename Target>
    static std::unique_ptr<MEditTextDialog> OpenNonModal(const MContent& prompt, bool showCancel, const MString& text,
                                                         Target* target, bool (Target::*method)(MOnStringParams*),
                                                         MControl* owner, const MString& title,
                                                         const MCharFilter::Interface* filter, bool password)
    {
        auto dialog = CreateNonModal(prompt, showCancel, text, owner, title, filter, password);
        dialog->OnText.AddHandler(target, method);
        dialog->ShowNonModal(owner);
        return dialog;
    }
    // Modal: a line above a multi-line second text captioned secondCaption. The
    // filter applies to both edits, the mask to the first only. On OK both
    // texts are replaced and the answer is true.
    static bool AskForTextAndInfo(const MContent& prompt, MString& text, const MString& secondCaption,
                                  MString& secondText, bool showCancel, MControl* owner,
                                  const MString& title = MString(),
                                  const MCharFilter::Interface* filter = nullptr, bool password = false);

    // Fires the text event when the window closed with OK.
    void PostClosedNotification() override;

    MString GetEditText() override;
    void SetEditText(const MString& text) override;

    MEdit* GetEdit() const { return edit_; }
    MEdit* GetSecondEdit() const { return secondEdit_; }
    MStatic* GetPromptStatic() const { return prompt_; }
    MButton* GetOkButton() const { return ok_; }
    MButton* GetCancelButton() const { return cancel_; }
    MContainer* GetContainer() const { return container_; }

    TextEvent OnText;

private:
    friend std::unique_ptr<MValueTextDialog> MCreateEditTextDialog(const MValueTextDialogRequest& request);

    static std::unique_ptr<MEditTextDialog> CreateNonModal(const MContent& prompt, bool showCancel,
                                                           const MString& text, MControl* owner,
                                                           const MString& title,
                                                           const MCharFilter::Interface* filter, bool password);
    void ShowNonModal(MControl* owner);
    MStatic* CreatePrompt(const MContent& prompt);

    MStatic* prompt_ = nullptr;
    MButton* ok_ = nullptr;
    MButton* cancel_ = nullptr;
    MContainer* container_ = nullptr;
    MEdit* edit_ = nullptr;
    MEdit* secondEdit_ = nullptr;
};
