/*
 * Shared helpers for the value-control tests. ListOfTexts keeps a set of strings and makes
 * MValueList objects over them. MakeInt makes a bound integer value with limits.
 * ScriptedTextDialogs installs a text-dialog factory for as long as it lives: each request is
 * recorded and confirmed with the scripted answer, if there is one.
 */
#pragma once

#include "tests/support/ui/ControlWindowTest.h"
#include "ui/control/MControlValue.h"
#include "ui/value/MValueList.h"
#include "ui/value/MValueNumber.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test {

// A list value of count texts made from a pattern ("{i}" is the index).
class ListOfTexts {
public:
    // names_ is filled only once texts_ is complete, because adding to texts_ could move its
    // strings and leave earlier c_str pointers dangling.
    ListOfTexts(int32_t count, const std::function<std::string(int32_t)>& text)
    {
        for (int32_t i = 0; i < count; ++i)
            texts_.push_back(text(i));
        for (const std::string& t : texts_)
            names_.push_back(t.c_str());
    }
    explicit ListOfTexts(std::vector<std::string> texts) : texts_(std::move(texts))
    {
        for (const std::string& t : texts_)
            names_.push_back(t.c_str());
    }
    MValueList* Make(int32_t index = 0) const
    {
        // Each call makes a new list that starts at index, reading its texts from names_.
        return new MValueList(MValueBinding<int32_t>(index), names_.data(), int32_t(names_.size()));
    }

private:
    std::vector<std::string> texts_;
    std::vector<const char*> names_;
};

using IntValue = MValueNumber<int, int, 1, 0>;
inline IntValue* MakeInt(int value, int min, int max) { return new IntValue(MValueBinding<int>(value), min, max); }

// The text dialog stand-in: records each request and confirms with the scripted answer, if any.
// Its dialogs may outlive it (their controls keep them), so they only reach it while shown.
class ScriptedTextDialogs {
public:
    struct Request {
        std::string title;
        std::string text;
        MControl* owner;
    };
    ScriptedTextDialogs()
    {
        // The factory captures this, so the destructor clears it and the copy operations are
        // deleted.
        MSetValueTextDialogFactory([this](const MValueTextDialogRequest& request) {
            requests.push_back({request.title.GetText().ToUTF8(), request.text.ToUTF8(), request.owner});
            return std::make_unique<Dialog>(this);
        });
    }
    ~ScriptedTextDialogs() { MSetValueTextDialogFactory(nullptr); }
    ScriptedTextDialogs(const ScriptedTextDialogs&) = delete;
    ScriptedTextDialogs& operator=(const ScriptedTextDialogs&) = delete;

    std::vector<Request> requests;
    std::optional<std::string> answer;

private:
    class Dialog : public MValueTextDialog {
    public:
        explicit Dialog(ScriptedTextDialogs* owner)
            : owner_(owner),
              window_(ControlWindowTest::MakeWindow("textdialog", MPoint(200, 100)))
        {
        }
        MControl* GetWindow() override { return window_.get(); }
        // The answer is confirmed synchronously inside ShowPopup. With no answer set, confirmed is
        // never called and nothing changes.
        void ShowPopup(MControl*, std::function<void(const MString&)> confirmed) override
        {
            if (owner_->answer)
                confirmed(MString::FromUTF8(*owner_->answer));
        }

    private:
        ScriptedTextDialogs* owner_;
        // Each dialog gets its own window, which GetWindow returns.
        std::unique_ptr<MControl> window_;
    };
};

} // namespace test
