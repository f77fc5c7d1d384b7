/*
 * Checks the piano that a frequency value adds to a text-editor window. The typed text marks the
 * matching key, and clicking a key writes that key's frequency text back and marks it. The piano
 * appears only for ranges reaching into the audible band and only on windows that implement
 * MTextEditorWindow. EditorWindow keeps its text in a plain field, so the tests set and read it
 * directly.
 */
#include "controls/editors/MPiano.h"
#include "controls/editors/MValueFrequencyTextEditorPiano.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "ui/control/MControlValue.h"
#include "ui/layout/MLayout.h"
#include "ui/value/MAudioValueTexts.h"

#include <cmath>

using namespace test;

namespace {

// A text dialog's window as the value's extension sees it.
class EditorWindow : public MControl, public MTextEditorWindow {
public:
    using MControl::MControl;
    MString GetEditText() override { return text; }
    void SetEditText(const MString& t) override { text = t; }
    MString text;
};

class FrequencyPiano : public ControlWindowTest {
protected:
    FrequencyPiano() : editor(MakeWindow<EditorWindow>("editor", MPoint(600, 300))) {}
    // Finds the first child of the extension type; null means no extension was created.
    MValueFrequencyTextEditorPiano* Extension() const
    {
        for (MControl* child : editor->GetChildren())
            if (auto* piano = dynamic_cast<MValueFrequencyTextEditorPiano*>(child))
                return piano;
        return nullptr;
    }
    // Index of the first marked key, or -1 when no key is marked.
    static int MarkedKey(MPiano* piano)
    {
        for (int32_t key = 0; key < piano->GetKeyCount(); ++key)
            if (piano->GetMarkedKeys()[key])
                return key;
        return -1;
    }

    std::unique_ptr<EditorWindow> editor;
};

TEST_F(FrequencyPiano, TypedFrequencyMarksItsKey)
{
    editor->text = MString("1 kHz");
    MValueFrequency value(MValueBinding<double>(1000.0), 20.0, 20000.0);
    value.CreateTextEditorExtension(editor.get());
    MValueFrequencyTextEditorPiano* extension = Extension();
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->GetId().ToUTF8(), "NoteToFrequency");
    EXPECT_EQ(extension->GetPiano()->GetId().ToUTF8(), "Piano");
    EXPECT_EQ(extension->GetClientControl(), extension->GetPiano());
    // The text "1 kHz" marks key 83; the piano does not save state, and the extension sits first
    // in the window's only layout.
    EXPECT_EQ(MarkedKey(extension->GetPiano()), 83);
    EXPECT_FALSE(extension->GetPiano()->GetFlag(MControl::FlagEnableSaveState));
    ASSERT_EQ(editor->GetLayouts().size(), 1u);
    EXPECT_EQ(editor->GetLayouts()[0]->Controls().front(), extension) << "stacked at the top";
    EXPECT_NE(extension->GetChildren().size(), 1u) << "the tuning control beside the piano";
}

TEST_F(FrequencyPiano, ClickTypesTheKeysFrequency)
{
    editor->text = MString("440");
    MValueFrequencyLinear value(MValueBinding<double>(440.0), 20.0, 20000.0);
    value.CreateTextEditorExtension(editor.get());
    MPiano* piano = Extension()->GetPiano();
    piano->SetSize(MPoint(400, 80));
    ASSERT_EQ(MarkedKey(piano), 69);
    // A click 5 pixels from the left edge, at half height, picks whichever key lies there; the
    // test compares against that key's own frequency text at 440 reference.
    piano->ClickAt(5, piano->GetHeight() / 2);
    Deliver();
    const int32_t key = piano->GetCurrentKey();
    EXPECT_EQ(editor->text.ToUTF8(), MFrequencyTextFromPianoKey(key, 440.0).ToUTF8());
    EXPECT_EQ(MarkedKey(piano), key) << "the clicked key is the marked one now";
}

TEST_F(FrequencyPiano, OnlyForRangesIntoTheAudibleBandAndTextEditors)
{
    // Ranges of 20000 to 30000 and of 1 to 20 add nothing.
    MValueFrequencyLinear high(MValueBinding<double>(25000.0), 20000.0, 30000.0);
    high.CreateTextEditorExtension(editor.get());
    MValueFrequency low(MValueBinding<double>(10.0), 1.0, 20.0);
    low.CreateTextEditorExtension(editor.get());
    EXPECT_EQ(Extension(), nullptr);
    // The log value's bounds are exponents, log10 of 20 and of 20000, and they do yield a piano.
    MValueFrequencyLog log(MValueBinding<double>(2.0), std::log10(20.0), std::log10(20000.0));
    log.CreateTextEditorExtension(editor.get());
    EXPECT_NE(Extension(), nullptr) << "the logarithmic bounds are powers of ten";

    auto plain = MakeWindow("plain", MPoint(100, 100));
    // A plain window is not a text-editor window, so CreateFor returns null.
    EXPECT_EQ(MValueFrequencyTextEditorPiano::CreateFor(plain.get(), 20.0, 20000.0), nullptr);
}

} // namespace
