/*
 * Saves and restores a list box's row state in an XML element, keyed by each row's text: the
 * current row as a "selected" attribute and, for lists with check boxes or multiple selection, one
 * "item" child per checked or selected row. Both run after the base class's own state and add
 * nothing when the traits turn saveRows off. Rows with empty text are never written, since they
 * could not be found again on load.
 */
#pragma once

// The list box template's saved state: the current row and the checked and
// selected rows, by their key texts.
#include "controls/lists/MListBoxT.h"
#include "foundation/xml/MXMLItem.h"

template <typename L>
bool MListBoxT<L>::SaveState(MXMLItem& state)
{
    MSynchronizationLocker locker = ReadLock();
    // written starts from the base's result, so the return tells whether anything at all was
    // stored.
    bool written = MListBoxBase::SaveState(state);
    if constexpr (Traits::saveRows) {
        if (Item* selected = GetSelectedItem()) {
            const MString key = selected->GetText();
            if (!key.IsEmpty()) {
                state.SetAttribute(MString("selected"), key);
                written = true;
            }
        }
        const bool checks = GetFlag(FlagItemChecks), multi = IsMultiSelect();
        // When neither check boxes nor multi-select are on, the condition fails at once and no
        // children are written.
        for (int32_t i = 0; (checks || multi) && i < GetItemCount(); ++i) {
            const MString key = GetItem(i)->GetText();
            if (key.IsEmpty())
                continue;
            const int32_t check = checks ? GetItem(i)->GetCheckState() : 0;
            const bool selected = multi && GetItem(i)->IsSelected();
            if (check == 0 && !selected)
                continue;
            written = true;
            auto* element = new MXMLItem(&state, MString("item"));
            element->SetAttribute(MString("id"), key);
            if (check != 0)
                element->SetAttribute(MString("check"), check);
            if (selected)
                element->SetAttribute(MString("selected"), 1);
        }
    }
    return written;
}

template <typename L>
void MListBoxT<L>::LoadState(MXMLItem& state)
{
    MListBoxBase::LoadState(state);
    // Clearing first makes rows absent from the saved state end unchecked and unselected instead
    // of keeping what they had.
    ClearChecksAndSelection();
    if constexpr (Traits::saveRows) {
        if (!items_)
            return;
        if (state.HasAttribute(MString("selected"))) {
            const int32_t i = FindItemByText(state.GetAttribute());
            if (i >= 0)
                SelectItem(i, true);
        }
        const bool checks = GetFlag(FlagItemChecks);
        // Without check boxes or multi-select, the "item" children are not read.
        if (!checks && !IsMultiSelect())
            return;
        for (int32_t c = 0; c < state.GetChildCount(); ++c) {
            MXMLItem& element = *state.GetChild(c);
            if (element.GetName() != MString("item"))
                continue;
            const int32_t i = FindItemByText(element.GetAttribute(MString("id"), MString()));
            if (i < 0)
                continue;
            if (checks && ItemHasCheckBox(i))
                SetItemCheck(i, element.GetAttribute(MString("check"), 0));
            // A missing "selected" reads as 0, which deselects the row.
            SetItemSelected(i, element.GetAttribute(MString("selected"), 0) != 0, true);
        }
    }
}
