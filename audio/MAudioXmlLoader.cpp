/*
 * Registers the audio editors' XML element names, and a value type for the signal generator's
 * shape, with the layout loader once per process, however often it is called.
 */
#include "audio/MAudioXmlLoader.h"

#include "audio/editors/MSignalGeneratorEditor.h"
#include "audio/generator/MSignalGeneratorValues.h"
#include "audio/graphs/MGraphEditor.h"
#include "ui/layout/MXmlLoader.h"

#include <mutex>

void MAudioRegisterXmlLoader()
{
    static std::once_flag once;
    // std::call_once makes concurrent first calls wait for the single registration, so the table
    // is never handed to the loader twice.
    std::call_once(once, [] {
        using Loader = MControl::MXmlLoader;
        // The graph editor gets no factory of its own, while the signal generator editor needs one
        // because its constructor also takes a name and a holder.
        std::unique_ptr<Loader::Creator> creators[] = {
            std::make_unique<Loader::Control<MGraphEditor>>(MString("grapheditor")),
            // A fresh holder per editor: each starts on a default generator of its own.
            std::make_unique<Loader::Control<MSignalGeneratorEditor>>(
                MString("signalgeneratoreditor"),
                [](MControl* parent) {
                    return new MSignalGeneratorEditor(parent, MString(), MSignalGeneratorHolder());
                }),
        };
        std::unique_ptr<Loader::ValueCreator> values[] = {
            std::make_unique<Loader::Value<MValueSignalGeneratorShape>>(
                MString("signalgeneratorshape"),
                [] { return new MValueSignalGeneratorShape(MValueBinding<double>(5.0)); }),
        };
        MXmlLoaderRegisterTable(creators, values);
    });
}
