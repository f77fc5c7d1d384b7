#pragma once

#include "foundation/streams/MBufferingStream.h"

// A block cipher on the buffering frame, with the key services a cipher may
// offer; those it does not offer throw "Service ... is not implemented." (code 1).
// These ciphers are the framework's own data formats, not meant for protecting secrets.
class MCryptoStream : public MBufferingStream {
public:
    explicit MCryptoStream(MStream& inner) : MBufferingStream(inner) {}

    virtual void SetKeyLength(int32_t bits);
    // The option's meaning is the cipher's own.
    virtual void GenerateKeys(int32_t option);
    // which selects among the keys of a cipher that has several (RSA: 0 public, 1 private).
    virtual void RetrieveKey(MStream& target, int32_t which);
    virtual void SetKey(MStream& source, int32_t which);
    virtual void SetKeyAsText(const MString& text, int32_t which);
};
