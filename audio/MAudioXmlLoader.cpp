#include "audio/MAudioXmlLoader.h"

#include "audio/graphs/MGraphEditor.h"
#include "ui/layout/MXmlLoader.h"

#include <mutex>

void MAudioRegisterXmlLoader()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using Loader = MControl::MXmlLoader;
        std::unique_ptr<Loader::Creator> creators[] = {
            std::make_unique<Loader::Control<MGraphEditor>>(MString("grapheditor")),
        };
        MXmlLoaderRegisterTable(creators, {});
    });
}
