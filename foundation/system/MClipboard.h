#pragma once

#include "foundation/core/MBuffer.h"
#include "foundation/text/MString.h"

#include <cstdint>

class MStream;
class MXMLItem;

// Bytes, text and XML items on the system clipboard. Text travels as UTF-16
// with its terminating zero in the Unicode text format (13); structured data
// travels as UTF-8 XML under a format registered by name. Every failure is an
// MException whose message ends with the system's text for the failure.
// Called on the GUI thread only.
class MClipboard {
public:
    // The format number of the name, the same for every call; 0 on failure.
    static uint32_t RegisterFormat(const MString& name);

    // Replaces the clipboard's content; no bytes leave it unchanged.
    static void SetData(uint32_t format, const MBuffer& bytes);
    // The whole stream, read from its start.
    static void SetData(uint32_t format, MStream& stream);
    static void SetText(const MString& text);
    // The item as a UTF-8 XML document.
    static void SetXML(uint32_t format, MXMLItem& item);

    static MBuffer GetData(uint32_t format);
    // Writes the format's bytes to the stream.
    static void GetData(uint32_t format, MStream& stream);
    // The text up to its first zero; the empty string when there is none or reading fails.
    static MString GetText();
    // The Unicode text up to its first zero, else the 8-bit text widened; an MException ("No data present
    // in clipboard. " and the system's words) when the clipboard holds neither.
    static MString ReadText();
    // Parses the format's document into the item.
    static void GetXML(uint32_t format, MXMLItem& item);
};
