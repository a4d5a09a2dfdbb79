// Frames of the link as a peer may send them: any byte stream, cut anywhere.
#include "platform/dde/frame.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace plat::dde;
    // The first byte picks how the stream is cut into reads.
    const std::size_t step = size ? 1 + data[0] % 64 : 1;
    FrameDecoder decoder;
    Frame frame;
    for (std::size_t i = 0; i < size; i += step) {
        const std::size_t n = size - i < step ? size - i : step;
        decoder.Feed(reinterpret_cast<const char *>(data) + i, n);
        FrameDecoder::Status status;
        while ((status = decoder.Next(frame)) == FrameDecoder::Status::Ready) {
            // What comes out must encode again to a frame that decodes alike.
            std::string again;
            if (!EncodeFrame(frame, again))
                __builtin_trap();
            FrameDecoder check;
            check.Feed(again.data(), again.size());
            Frame back;
            if (check.Next(back) != FrameDecoder::Status::Ready || back.fields != frame.fields ||
                back.id != frame.id || back.type != frame.type)
                __builtin_trap();
        }
        if (status == FrameDecoder::Status::Failed)
            break;
    }
    return 0;
}
