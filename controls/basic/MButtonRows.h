#pragma once

class MButton;
class MControl;
class MLayoutBottom;

// The standard bottom rows of dialogs. The window owns the layout and the
// buttons; the records only point at them.
struct MOkCancelButtonRow {
    MLayoutBottom* layout = nullptr;
    MButton* ok = nullptr;
    MButton* cancel = nullptr;

    // "okbutton" (the default button) and, when asked, "cancelbutton".
    void Create(MControl* window, bool withCancel);
};

struct MCloseButtonRow {
    MLayoutBottom* layout = nullptr;
    MButton* close = nullptr;

    // "closebutton", the default button.
    void Create(MControl* window);
};
