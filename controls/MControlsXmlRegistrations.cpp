// The element names of the standard controls, registered with ui/'s own by
// MXmlLoaderRegisterAll.
#include "controls/basic/MButton.h"
#include "controls/basic/MCheckBox.h"
#include "controls/basic/MKnob.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MProgressBar.h"
#include "controls/basic/MRepeaterButton.h"
#include "controls/basic/MStatic.h"
#include "controls/basic/MSwitcher.h"
#include "controls/basic/MTracker.h"
#include "controls/basic/MValueButton.h"
#include "controls/edit/MComboEdit.h"
#include "controls/edit/MEdit.h"
#include "controls/editors/MColorButton.h"
#include "controls/editors/MColorEditor.h"
#include "controls/editors/MVector2DEditor.h"
#include "controls/files/MDirectoryTreeControl.h"
#include "controls/files/MFileListBox.h"
#include "controls/files/MFileSelector.h"
#include "controls/lists/MListBox.h"
#include "controls/lists/MMenuBar.h"
#include "controls/lists/MTreeControl.h"
#include "controls/scrolling/MScrollBar.h"
#include "controls/scrolling/MSplitter.h"
#include "controls/scrolling/MTabSet.h"
#include "controls/scrolling/MZoomer.h"
#include "ui/layout/MXmlLoader.h"

namespace {

using Loader = MControl::MXmlLoader;

template <typename T>
void AddControl(const char* name, typename Loader::Control<T>::Make make)
{
    Loader::RegisterCreator(std::make_unique<Loader::Control<T>>(MString(name), make));
}

template <typename T>
void AddControl(const char* name)
{
    Loader::RegisterCreator(std::make_unique<Loader::Control<T>>(MString(name)));
}

constexpr int32_t LineTextFlags = 0x18;

} // namespace

void MXmlLoaderRegisterControls()
{
    AddControl<MPanel>("panel", [](MControl* p) { return new MPanel(p, MString(), true); });
    AddControl<MContainer>("container");
    AddControl<MStatic>("static", [](MControl* p) {
        return new MStatic(p, MString(), MContent(MString(), LineTextFlags), false);
    });
    AddControl<MLabel>(
        "label", [](MControl* p) { return new MLabel(p, MString(), MContent(MString(), LineTextFlags)); });
    AddControl<MStaticMultiLine>(
        "multilinestatic", [](MControl* p) { return new MStaticMultiLine(p, MString(), MString(), 8); });
    AddControl<MButton>("button");
    AddControl<MRepeaterButton>("repeaterbutton", [](MControl* p) {
        return new MRepeaterButton(p, MString(), MContent(MString(), LineTextFlags));
    });
    AddControl<MCheckBox>("checkbox", [](MControl* p) {
        return new MCheckBox(p, MString(), MValueLink(uint8_t(0)), MContent(MString(), LineTextFlags));
    });
    AddControl<MListBox>("listbox");
    AddControl<MTreeControl>("treecontrol");
    // The drives (the one root "/") below "Root", with icons.
    AddControl<MDirectoryTreeControl>("directorytree", [](MControl* p) {
        return new MDirectoryTreeControl(p, MString(), MString(), true);
    });
    AddControl<MSplitter>("splitter");
    // Lists nothing until it is given a directory.
    AddControl<MFileListBox>("filelistbox", [](MControl* p) { return new MFileListBox(p, MString(), true); });
    AddControl<MFileSelector>("fileselector", [](MControl* p) {
        return new MFileSelector(p, MString(), MString(), nullptr, MFileSelector::DialogOptions);
    });
    AddControl<MProgressBar>("progressbar",
                             [](MControl* p) { return new MProgressBar(p, MString(), 0.0, 100.0); });
    AddControl<MScrollBar>("scrollbar",
                           [](MControl* p) { return new MScrollBar(p, MString(), MScrollBar::Vertical); });
    AddControl<MZoomer>("zoomer");
    // Edits from XML have an empty text and the keyboard button.
    AddControl<MEdit>("edit", [](MControl* p) { return new MEdit(p, MString(), MString(), true); });
    AddControl<MMultiLineEdit>("multilineedit",
                               [](MControl* p) { return new MMultiLineEdit(p, MString(), MString(), true); });
    // Value controls from XML get their values from the "value" and "maxvalue" sub-items.
    AddControl<MSwitcher>("switcher",
                          [](MControl* p) { return new MSwitcher(p, MString(), nullptr, false); });
    AddControl<MTracker>("tracker", [](MControl* p) { return new MTracker(p, MString(), nullptr, false); });
    AddControl<MKnob>("knob", [](MControl* p) { return new MKnob(p, MString(), nullptr, false); });
    AddControl<MRotator>("rotator");
    AddControl<MValueButton>("valuebutton",
                             [](MControl* p) { return new MValueButton(p, MString(), nullptr, false); });
    AddControl<MVector2DEditor>("vector2deditor", [](MControl* p) {
        return new MVector2DEditor(p, MString(), MPointDoubleLink(MPointDouble()));
    });
    AddControl<MMenuBar>("menubar");
    AddControl<MTabSet>("tabset");
    AddControl<MComboEdit>("comboedit", [](MControl* p) { return new MComboEdit(p, MString(), MString()); });
    // Colour controls from XML hold their own colour, opaque white until "color" sets one.
    AddControl<MColorEditor>("coloreditor");
    AddControl<MColorSelectButton>("colorselectbutton");
}
