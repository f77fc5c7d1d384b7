#pragma once

#include "foundation/containers/MList.h"
#include "foundation/core/MObject.h"
#include "foundation/xml/MAttribute.h"
#include "foundation/xml/MMLTokenizer.h"

// The mark-up parser shared by XML and STML: reads tags, attributes and text
// through a tokenizer and reports them to two callbacks, knowing nothing of
// what the mark-up means. A callback may take the attributes out of the list;
// whatever it leaves there is deleted after it returns.
template <typename Attribute, typename AttributeList>
class MMLParser : public MObject {
public:
    // True when a callback asked to stop; otherwise, at the end of the input,
    // true when anything beginning with "<" was read.
    bool Parse(MMLTokenizer& tokenizer);

    // An opening tag (closing false) or a closing tag; an empty-element tag is
    // reported as both. True stops the parse.
    virtual bool OnElement(const MString& name, AttributeList* attributes, bool closing) = 0;
    // Text between tags, white space collapsed and entities decoded. True stops the parse.
    virtual bool OnText(const MString& text);
};

extern template class MMLParser<MAttribute, MList<MAttribute, MListOwnsItems>>;

using MMLAttributeParser = MMLParser<MAttribute, MList<MAttribute, MListOwnsItems>>;
