#pragma once

#include "foundation/events/MEvent.h"
#include "ui/control/MControl.h"
#include "ui/window/MDocumentationContext.h"

// A control base that lets its owner take part in two of the control's own
// operations: ResetEvent is fired after the state was reset, and
// DocumentationEvent while the control is documented, with the run's context,
// so that the owner can add to the control's documentation.
template <typename Base>
class MControlWithForwardGenerateDocCallback : public Base {
public:
    using Base::Base;

    void ResetState() override
    {
        Base::ResetState();
        ResetEvent.Fire(MOnNotifyParams(this));
    }
    void GenerateDocCallback(void* context) override
    {
        DocumentationEvent.Fire(
            MOnItemParams<MDocumentationContext*>(this, static_cast<MDocumentationContext*>(context)));
    }

    MEvent<MOnNotifyParams, MHandlerNoAdditionals> ResetEvent;
    MEvent<MOnItemParams<MDocumentationContext*>, MHandlerNoAdditionals> DocumentationEvent;
};
