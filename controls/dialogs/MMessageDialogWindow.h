#pragma once

#include "ui/control/MControl.h"

#include <cstdint>

class MButton;
class MContent;
class MLayoutBottom;
class MStatic;

// The short modal conversations: information and error boxes, yes/no and
// yes/no/ignore questions, and two help-text viewers. Each operation builds
// its dialog, runs it modally over the owner's window (none when null) and
// destroys it. An empty title gives the kind's translated default title; a
// given one is used as it is.
class MMessageDialogWindow : public MControl {
public:
    static constexpr int32_t MaxButtons = 8;

    // A window a quarter of the primary work area wide that takes its height
    // from the text; buttonCount (clamped to 8) empty buttons in the bottom
    // row, the one at defaultButton the default.
    MMessageDialogWindow(MControl* owner, const MString& title, int32_t buttonCount, int32_t defaultButton,
                         const MContent& text, const MContent& image);

    static void ShowInformation(const MContent& text, MControl* owner, const MString& title = MString());
    static void ShowError(const MContent& text, MControl* owner, const MString& title = MString());
    // True only for "Yes"; Escape does nothing, closing answers No.
    static bool AskQuestion(const MContent& text, MControl* owner, bool defaultYes,
                            const MString& title = MString());
    // 1 yes (also when closed), 0 no, -1 ignore; Enter answers No.
    static int32_t AskQuestionWithIgnore(const MContent& text, MControl* owner, const MString& title = MString());
    static void ShowHelpText(const MContent& text, MControl* owner, const MString& title = MString());
    // True when "Display in web browser" ended the viewer.
    static bool ShowHelpTextWithBrowserButton(const MContent& text, MControl* owner,
                                              const MString& title = MString());

    MStatic* GetTextStatic() const { return text_; }
    MStatic* GetImageStatic() const { return image_; }
    int32_t GetButtonCount() const { return buttonCount_; }
    MButton* GetButton(int32_t index) const { return buttons_[index]; }
    MLayoutBottom* GetSpareBottomLayout() const { return spareLayout_; }

private:
    struct ButtonSpec {
        const char* caption; // null for the icon alone
        MStdIcon icon;
        MModalValue value;
    };
    // Gives the buttons their captions and modal values, runs the dialog and answers its modal result.
    int32_t Run(std::initializer_list<ButtonSpec> buttons);

    MStatic* text_ = nullptr;
    MStatic* image_ = nullptr;
    MButton* buttons_[MaxButtons] = {};
    int32_t buttonCount_ = 0;
    MLayoutBottom* spareLayout_ = nullptr;
};
