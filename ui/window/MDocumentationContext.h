#pragma once

// The state of one documentation run: the generator that writes the help
// pages and screenshots of a window fills it in and hands it to every control
// it documents. Controls only pass it on to their owners here.
class MDocumentationContext;
