#include "foundation/streams/MTextWriter.h"

#include "foundation/core/MException.h"

void MTextWriter::Open(MStream& stream, const MString& codecName)
{
    const MEncoding::Codec& codec = MEncoding::GetCodec(codecName);
    Close();
    codec.WriteHeader(stream); // a failure leaves the writer closed
    stream_ = &stream;
    codec_ = &codec;
    writer_.Attach(&stream);
}

MTextWriter::~MTextWriter()
{
    // A destructor must not throw: a failing last write is lost here, so
    // callers that need to know call Close themselves.
    try {
        Close();
    } catch (const MException&) {
    }
}

void MTextWriter::WriteString(const MString& text)
{
    if (!stream_)
        MThrowTextStreamNotOpen();
    codec_->WriteString(writer_, text);
}

void MTextWriter::WriteLine(const MString& text)
{
    if (!stream_)
        MThrowTextStreamNotOpen();
    codec_->WriteLine(writer_, text);
}

void MTextWriter::Close()
{
    writer_.Release();
    stream_ = nullptr;
    codec_ = nullptr;
}
