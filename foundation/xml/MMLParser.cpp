/*
 * Drives a tokenizer through mark-up and hands what it finds to the subclass's OnElement and
 * OnText. Each pass reads the text up to "<" with entities decoded, then dispatches on the
 * delimiter after it: none starts an element tag, "/" a closing tag, "!" a comment, CDATA section
 * or declaration. Attributes collect in one list that is emptied after each tag, and processing
 * instructions only pass their encoding on to the tokenizer. count records how many "<" constructs
 * were read, which decides the result at the end of input.
 */
#include "foundation/xml/MMLParser.h"

#include "foundation/xml/MMLEntityTable.h"

namespace {

bool BeginsWith(const MString& text, MChar c) { return text.GetLength() > 0 && text.GetChar(0) == c; }

} // namespace

template <typename Attribute, typename AttributeList>
bool MMLParser<Attribute, AttributeList>::OnText(const MString&)
{
    // The default ignores text and never stops the parse.
    return false;
}

template <typename Attribute, typename AttributeList>
bool MMLParser<Attribute, AttributeList>::Parse(MMLTokenizer& tokenizer)
{
    // Puts the tokenizer's character classes back to the standard set before the first read.
    tokenizer.InitCharClasses();
    const MMLEntityTable entities;
    AttributeList attributes;
    int32_t count = 0;
    for (;;) {
        const MString text = entities.Unescape(tokenizer.ReadText(u'<'));
        // An empty run of text is not reported; at the end of input the result is whether any tag
        // was read.
        if (!text.IsEmpty() && OnText(text))
            return count > 0;
        if (tokenizer.IsEndOfInput())
            return count > 0;
        const MChar d = tokenizer.NextDelimiter();
        // A null delimiter means an ordinary character follows "<", so an element name comes next.
        if (d.IsNull()) {
            // An element tag: the name, then attributes up to ">" or "/>".
            const MString name = tokenizer.ReadToken();
            if (name.IsEmpty())
                MThrowInvalidMarkup("No element name found.");
            bool closing = false;
            for (;;) {
                const MChar d2 = tokenizer.NextDelimiter();
                if (d2 == u'/') {
                    if (tokenizer.NextDelimiter() != u'>')
                        MThrowInvalidMarkup("Invalid element finishing sequence.");
                    // An empty-element tag such as "<br/>" is reported here as opening, and below
                    // again as closing once closing is set.
                    if (OnElement(name, &attributes, false))
                        return true;
                    closing = true;
                    break;
                }
                if (d2 == u'>')
                    break;
                if (!d2.IsNull())
                    MThrowInvalidMarkup("Special character found where attribute expected.");
                const MString attribute = tokenizer.ReadToken();
                // The "?" before ">" in "<?xml ... ?>" reads as an attribute token; it ends the
                // tag and marks it closed.
                if (attribute == "?") {
                    if (tokenizer.NextDelimiter() != u'>')
                        MThrowInvalidMarkup("Invalid special element sequence.");
                    closing = true;
                    break;
                }
                if (tokenizer.NextDelimiter() != u'=')
                    MThrowInvalidMarkup("Invalid character found where attribute expected.");
                // A quoted value is read exactly up to the next quote; an unquoted value is one
                // token.
                const MString value = tokenizer.NextDelimiter() == u'"' ? tokenizer.ReadUntil(u'"', false)
                                                                        : tokenizer.ReadToken();
                attributes.Add(new Attribute(attribute, entities.Unescape(value)));
            }
            if (BeginsWith(name, u'?')) {
                // A processing instruction: only its encoding has an effect.
                for (int32_t i = 0; i < attributes.GetCount(); ++i) {
                    // Only the first encoding attribute counts.
                    if (attributes.GetItem(i)->first == "encoding") {
                        tokenizer.SetEncoding(attributes.GetItem(i)->second);
                        break;
                    }
                }
            } else if (OnElement(name, &attributes, closing)) {
                return true;
            }
            // The list is emptied here, so the next tag starts without the attributes of this one.
            attributes.DeleteAll();
        } else if (d == u'/') {
            const MString name = tokenizer.ReadToken();
            if (tokenizer.NextDelimiter() != u'>')
                MThrowInvalidMarkup("Invalid closing element syntax.");
            // A closing tag gets an empty list of its own and leaves the shared one untouched.
            AttributeList none;
            if (OnElement(name, &none, true))
                return true;
        } else if (d == u'!') {
            const MChar e = tokenizer.ReadNonSpaceChar();
            if (e == u'-') {
                // "<!-" opens a comment, skipped word by word up to "-->".
                tokenizer.ReadUntilString("-->");
            } else if (e == u'[') {
                // In "<![CDATA[ ... ]]>" the keyword is the text up to the second "["; only a
                // CDATA body reaches OnText, and its return value does not stop the parse.
                const MString keyword = tokenizer.ReadText(u'[');
                MString body = tokenizer.ReadUntilString("]]>");
                if (keyword == "CDATA") {
                    body.Trim();
                    if (!body.IsEmpty())
                        OnText(body);
                }
            } else {
                // Any other "<!" declaration, such as a DOCTYPE, is skipped up to the next ">".
                tokenizer.ReadUntil(u'>', true);
            }
        }
        // Any other delimiter after "<" has been consumed and means nothing.
        ++count;
    }
}

// Instantiates the parser for the attribute list that the header declares extern, so these
// template bodies are compiled only here.
template class MMLParser<MAttribute, MList<MAttribute, MListOwnsItems>>;
