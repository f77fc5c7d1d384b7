/*
 * Turns element and text callbacks into items. The first element renames root_, and each later one
 * is created under the open element. openTexts_ holds one buffer per open element, so its size is
 * the current depth. Closing an element sets its text and moves to the parent; closing root_ makes
 * current_ null, which OnElement reports by returning true.
 */
#include "foundation/xml/MXMLParser.h"

#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"

namespace MLibraryInternals {

MXMLParser::~MXMLParser()
{
    while (!openTexts_.empty())
        CloseCurrent();
}

bool MXMLParser::OnElement(const MString& name, MList<MAttribute, MListOwnsItems>* attributes, bool closing)
{
    if (!closing) {
        // With 256 elements open, the 257th is refused before any item is made.
        if (int32_t(openTexts_.size()) >= MaxDepth)
            MThrowInvalidMarkup("Elements are nested too deeply.");
        if (!current_) {
            current_ = root_;
            current_->SetName(name);
            rootOpened_ = true;
        } else {
            current_ = new MXMLItem(current_, name);
        }
        // Pushed before TakeAttributes, so even if that throws, the buffer count still matches the
        // open elements the destructor closes.
        openTexts_.emplace_back();
        current_->TakeAttributes(*attributes);
        return false;
    }
    // No element open: a closing tag first, or the parse went on after the end.
    if (!current_ || current_->GetName() != name)
        MThrowInvalidMarkup("Invalid closing element name.");
    CloseCurrent();
    return current_ == nullptr;
}

bool MXMLParser::OnText(const MString& text)
{
    MString trimmed = text;
    trimmed.Trim();
    // Whitespace-only pieces are dropped, and the pieces "a" and " b " end up as "a b".
    if (trimmed.IsEmpty())
        return false;
    if (!current_)
        throw MException(TranslateText("Text outside of any element."), MErrorGeneral);
    // The pieces of an element's text are joined by single spaces.
    MString& collected = openTexts_.back();
    if (!collected.IsEmpty())
        collected.AppendChar(u' ');
    collected.Append(trimmed);
    return false;
}

void MXMLParser::CloseCurrent()
{
    current_->SetText(openTexts_.back());
    openTexts_.pop_back();
    current_ = current_ == root_ ? nullptr : current_->GetParent();
}

} // namespace MLibraryInternals
