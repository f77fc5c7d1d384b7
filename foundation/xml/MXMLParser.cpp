#include "foundation/xml/MXMLParser.h"

#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"

namespace MLibraryInternals {

bool MXMLParser::OnElement(const MString& name, MList<MAttribute, MListOwnsItems>* attributes, bool closing)
{
    if (!closing) {
        if (depth_ >= MaxDepth)
            MThrowInvalidMarkup("Elements are nested too deeply.");
        if (!current_) {
            current_ = root_;
            current_->SetName(name);
            rootOpened_ = true;
        } else {
            current_ = new MXMLItem(current_, name);
        }
        ++depth_;
        current_->TakeAttributes(*attributes);
        return false;
    }
    // No element open: a closing tag first, or the parse went on after the end.
    if (!current_ || current_->GetName() != name)
        MThrowInvalidMarkup("Invalid closing element name.");
    --depth_;
    current_ = current_ == root_ ? nullptr : current_->GetParent();
    return current_ == nullptr;
}

bool MXMLParser::OnText(const MString& text)
{
    MString trimmed = text;
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return false;
    if (!current_)
        throw MException(TranslateText("Text outside of any element."), MErrorGeneral);
    MString joined = current_->GetText();
    if (!joined.IsEmpty())
        joined.AppendChar(u' ');
    joined.Append(trimmed);
    current_->SetText(joined);
    return false;
}

} // namespace MLibraryInternals
