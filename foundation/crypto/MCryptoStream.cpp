/*
 * Default key services for cipher streams: each throws through MThrowNotImplemented with its
 * service's name, so a cipher overrides only the services it offers.
 */
#include "foundation/crypto/MCryptoStream.h"

void MCryptoStream::SetKeyLength(int32_t) { MThrowNotImplemented("set crypto key length"); }

void MCryptoStream::GenerateKeys(int32_t) { MThrowNotImplemented("generate crypto-stream keys"); }

void MCryptoStream::RetrieveKey(MStream&, int32_t) { MThrowNotImplemented("retrieve crypto-stream key"); }

void MCryptoStream::SetKey(MStream&, int32_t) { MThrowNotImplemented("set crypto-stream key"); }

void MCryptoStream::SetKeyAsText(const MString&, int32_t)
{
    MThrowNotImplemented("set crypto-stream key in text form");
}
