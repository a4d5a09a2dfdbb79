#pragma once
// Frames of the link between programs (see PROTOCOL.md). Qt-free, so the
// decoder can be fuzzed on its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::dde {

enum class FrameType : std::uint8_t {
    Hello = 1,   // client -> server: service, topic
    Accept = 2,  // server -> client: topic accepted
    Refuse = 3,  // server -> client: topic refused, the server then closes
    Request = 4, // client -> server: item
    Reply = 5,   // server -> client: data (empty: no data)
    Execute = 6, // client -> server: command
    Poke = 7,    // client -> server: item, data
    Ack = 8,     // server -> client: status (one byte, 1 handled, 0 not)
};

// Largest body a peer may send; a larger frame closes the conversation.
constexpr std::size_t kMaxFrameBody = 4u * 1024u * 1024u;
constexpr std::size_t kFrameHeader = 4;       // body length, little-endian
constexpr std::size_t kMinFrameBody = 1 + 4;  // type and id
// Most one side holds written for a conversation that the other side has not
// read yet; past it that conversation is closed. Room for a few of the
// largest frames, so a peer that reads slowly is not cut off.
constexpr std::size_t kMaxUnsent = 4 * (kFrameHeader + kMaxFrameBody);
// Most a server holds received for one conversation and not handled yet
// (frames arrive while a handler waits); past either bound that
// conversation is closed.
constexpr std::size_t kMaxUnhandled = kMaxUnsent;
constexpr std::size_t kMaxUnhandledFrames = 10000;

struct Frame {
    FrameType type = FrameType::Hello;
    std::uint32_t id = 0;
    std::vector<std::string> fields;
};

// How many fields a frame of this type carries; -1 for an unknown type.
int FieldCount(FrameType type);

// Appends the encoded frame to `out`. False (and `out` untouched) when the
// field count is wrong for the type or the body would exceed the limit.
bool EncodeFrame(const Frame &frame, std::string &out);

// Splits a byte stream into frames. Once a malformed or oversized frame is
// seen the decoder stays failed: the conversation must be closed.
class FrameDecoder {
public:
    enum class Status { NeedMore, Ready, Failed };

    void Feed(const char *data, std::size_t size);
    // Takes the next whole frame out of the buffer.
    Status Next(Frame &frame);
    bool Failed() const { return failed_; }
    std::size_t Buffered() const { return buffer_.size() - start_; }

private:
    std::string buffer_;
    std::size_t start_ = 0;
    bool failed_ = false;
};

} // namespace plat::dde
