#pragma once

#include "foundation/text/MString.h"
#include "foundation/xml/MMLParser.h"

#include <vector>

class MXMLItem;

namespace MLibraryInternals {

// Builds an item tree from the parser's callbacks: the document element goes
// into the root item, every further element becomes a sub-item of the element
// that is open. The parse stops when the document element closes.
class MXMLParser : public MMLAttributeParser {
public:
    // Elements nested deeper than this are refused: every walk over an item
    // tree (writing, copying, deleting) recurses once per level.
    static constexpr int32_t MaxDepth = 256;

    // The root is not owned; the loader has cleared it.
    explicit MXMLParser(MXMLItem& root) : root_(&root) {}
    // Elements left open (a cut-off document, a failed parse) get their text too.
    ~MXMLParser() override;

    bool OnElement(const MString& name, MList<MAttribute, MListOwnsItems>* attributes, bool closing) override;
    bool OnText(const MString& text) override;

    // Whether the document element was opened.
    bool HasRootElement() const { return rootOpened_; }

private:
    void CloseCurrent();

    MXMLItem* root_;
    MXMLItem* current_ = nullptr;
    // The text of each open element, outermost first, gathered here and set
    // on the element once it closes: each piece is appended once to a buffer
    // that grows geometrically, where joining it onto the element's text
    // would copy all the text so far again for every piece.
    std::vector<MString> openTexts_;
    bool rootOpened_ = false;
};

} // namespace MLibraryInternals
