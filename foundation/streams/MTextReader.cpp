/*
 * Pairs a stream with a codec: Open lets the codec read its header, then buffers the bytes that
 * each ReadLine hands to the codec.
 */
#include "foundation/streams/MTextReader.h"

void MTextReader::Open(MStream& stream, const MString& codecName, int32_t bufferSize)
{
    // Looked up before Close, so an unknown name throws with the previous stream still open.
    const MEncoding::Codec& codec = MEncoding::GetCodec(codecName);
    Close();
    codec.ReadHeader(stream); // a failure leaves the reader closed
    stream_ = &stream;
    codec_ = &codec;
    reader_.Attach(&stream, bufferSize);
}

void MTextReader::SetCodec(const MString& codecName) { codec_ = &MEncoding::GetCodec(codecName); }

bool MTextReader::ReadLine(MString& line)
{
    if (!stream_)
        MThrowTextStreamNotOpen();
    return codec_->ReadLine(reader_, line);
}

void MTextReader::Close()
{
    reader_.Release();
    stream_ = nullptr;
    codec_ = nullptr;
}
