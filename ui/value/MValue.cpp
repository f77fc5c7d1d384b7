/*
 * Implements the behaviour that all typed values share. Text passes through an optional hook or
 * through the subclass's format and parse. Every text or loaded change is followed by a clamp, and
 * an index is mapped onto the 0..1 position through the count.
 */
#include "ui/value/MValue.h"

#include "foundation/core/MNumeric.h"
#include "foundation/text/MCharFilter.h"
#include "foundation/xml/MXMLItem.h"

#include <algorithm>

void MValue::LoadAttribute(MXMLItem& item)
{
    MStorable::LoadAttribute(item);
    // A loaded attribute may lie outside the range, so it is clamped after loading.
    Clamp();
}

void MValue::LoadDefinition(MXMLItem& item)
{
    if (item.HasAttribute("id"))
        SetName(item.GetAttribute());
}

const MCharFilter::Interface& MValue::GetCharFilter() const { return MCharFilter::AllFilter(); }

MString MValue::GetText() { return textHook_ ? textHook_(*this, MString()) : FormatText(); }

MContent MValue::GetContent() { return MContent(GetText(), ContentTextFlags); }

bool MValue::SetText(const MString& text)
{
    // A hook reports nothing back, so a hooked set always counts as a change.
    bool changed = true;
    if (textHook_)
        textHook_(*this, text);
    else
        changed = ParseText(text);
    Clamp();
    return changed;
}

void MValue::CreateTextEditorExtension(MControl*) {}

bool MValue::StepAccelerated(int steps, int) { return Step(steps); }

// Three steps from 0.5 give 0.503, held within 0..1.
bool MValue::Step(int steps) { return SetPosition(std::clamp(GetPosition() + steps * 0.001, 0.0, 1.0)); }

// Index 2 of 5 gives 0.5; a count of 0 or 1 gives 0.
double MValue::IndexPosition(int index, int count) { return count <= 1 ? 0.0 : double(index) / (count - 1); }

MContent MValue::GetContentAtIndex(int index) const
{
    return GetContentAtPosition(IndexPosition(index, GetCount()));
}

void MValue::SetIndex(int index) { SetPosition(IndexPosition(index, GetCount())); }

int MValue::GetIndex() const
{
    const int count = GetCount();
    // Rounds the position back to an index: 0.5 with a count of 5 gives 2.
    return count <= 1 ? 0 : MRoundToInt(GetPosition() * (count - 1));
}
