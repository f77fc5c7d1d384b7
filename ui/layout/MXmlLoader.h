#pragma once

#include "ui/control/MControl.h"
#include "ui/layout/MLayout.h"
#include "ui/value/MValue.h"
#include "foundation/xml/MXMLItem.h"

#include <memory>
#include <span>
#include <tuple>


// Two process-wide registries that map XML element names to the controls and
// layouts they create, and value "type" names to values. Names match ignoring
// case and accents. Both are filled at the first lookup.
class MControl::MXmlLoader {
public:
    class Creator {
    public:
        explicit Creator(const MString& name) : name_(name) {}
        virtual ~Creator() = default;
        const MString& GetName() const { return name_; }
        virtual void Create(MControl* parent, MXMLItem& item, bool addToLayout) const = 0;

    private:
        MString name_;
    };
    class ValueCreator {
    public:
        explicit ValueCreator(const MString& name) : name_(name) {}
        virtual ~ValueCreator() = default;
        const MString& GetName() const { return name_; }
        // The caller owns the value.
        virtual std::unique_ptr<MValue> Create(MXMLItem& item) const = 0;

    private:
        MString name_;
    };

    // A layout element: the layout joins the parent and the control elements
    // inside it become children placed by the parent's current layout.
    template <typename T, typename... Args>
    class Layout : public Creator {
    public:
        explicit Layout(const MString& name, Args... args) : Creator(name), args_(args...) {}
        void Create(MControl* parent, MXMLItem& item, bool) const override
        {
            MLayout* layout = std::apply([&](auto... a) { return new T(parent, a...); }, args_);
            layout->LoadXmlAttributes(item);
            parent->LoadXmlChildren(item, true);
        }

    private:
        std::tuple<Args...> args_;
    };

    // A control element: the control reads its element, then joins the
    // parent's current layout unless told otherwise or made its client control.
    template <typename T>
    class Control : public Creator {
    public:
        using Make = T* (*)(MControl* parent);
        explicit Control(const MString& name, Make make = [](MControl* p) { return new T(p, MString()); })
            : Creator(name),
              make_(make)
        {
        }
        void Create(MControl* parent, MXMLItem& item, bool addToLayout) const override
        {
            MControl* control = make_(parent);
            control->LoadXmlAttributes(item);
            if (addToLayout)
                AddToLayout(parent, control, item);
        }

    private:
        Make make_;
    };

    // A value of its own storage, start value and range, then its definition.
    template <typename T>
    class Value : public ValueCreator {
    public:
        using Make = T* (*)();
        Value(const MString& name, Make make) : ValueCreator(name), make_(make) {}
        std::unique_ptr<MValue> Create(MXMLItem& item) const override
        {
            std::unique_ptr<MValue> value(make_());
            value->LoadDefinition(item);
            return value;
        }

    private:
        Make make_;
    };

    // The registry takes the creator over.
    static void RegisterCreator(std::unique_ptr<Creator> creator);
    static void RegisterValueCreator(std::unique_ptr<ValueCreator> creator);
    static const Creator* FindCreator(const MXMLItem& item);
    // Null for an unregistered type; a missing "type" throws.
    static std::unique_ptr<MValue> CreateValue(MXMLItem& item);
    static int32_t GetCreatorCount();
    static int32_t GetValueCreatorCount();

private:
    static void AddToLayout(MControl* parent, MControl* control, MXMLItem& item);
};

// Registers every creator of ui/ and controls/ once; the first lookup calls it.
void MXmlLoaderRegisterAll();
// The standard controls' part of it, defined beside them in controls/.
void MXmlLoaderRegisterControls();

// How presets/ and audio/ hand their creators over: one call each at start-up,
// before the first XML load. Their elements stay unknown without it.
void MXmlLoaderRegisterTable(std::span<std::unique_ptr<MControl::MXmlLoader::Creator>> creators,
                             std::span<std::unique_ptr<MControl::MXmlLoader::ValueCreator>> values);
