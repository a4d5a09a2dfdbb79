/*
 * Encodes and decodes the link's frames: a four-byte little-endian body length, then a type byte,
 * a four-byte id and, for each field the type calls for, a four-byte length and its bytes.
 * EncodeFrame appends one frame to a string. FrameDecoder buffers what Feed gives it and hands out
 * whole frames from Next; once failed it stays failed and ignores further input.
 */
#include "frame.h"

namespace plat::dde {
namespace {

// Least significant byte first: 0x01020304 is written as 04 03 02 01.
void PutU32(std::string &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Starts from the most significant byte at p[3], so it reads back exactly what PutU32 wrote.
std::uint32_t GetU32(const char *p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

} // namespace

int FieldCount(FrameType type)
{
    switch (type) {
    case FrameType::Hello: return 2;
    case FrameType::Accept: return 0;
    case FrameType::Refuse: return 0;
    case FrameType::Request: return 1;
    case FrameType::Reply: return 1;
    case FrameType::Execute: return 1;
    case FrameType::Poke: return 2;
    case FrameType::Ack: return 1;
    }
    // A stream byte matching no enumerator reaches here; the decoder treats it as a malformed
    // frame.
    return -1;
}

bool EncodeFrame(const Frame &frame, std::string &out)
{
    if (FieldCount(frame.type) != static_cast<int>(frame.fields.size()))
        return false;
    if (frame.type == FrameType::Ack && frame.fields[0].size() != 1)
        return false;
    // Each field is checked alone before it is added, so the sum cannot overflow. Example: a
    // Request with item "ab" has body 5 + 4 + 2 = 11 and takes 15 bytes with the header.
    std::size_t body = kMinFrameBody;
    for (const auto &f : frame.fields) {
        if (f.size() > kMaxFrameBody)
            return false;
        body += 4 + f.size();
    }
    if (body > kMaxFrameBody)
        return false;
    // Every check is done before anything is appended, so a rejected frame leaves out as it was.
    out.reserve(out.size() + kFrameHeader + body);
    PutU32(out, static_cast<std::uint32_t>(body));
    out.push_back(static_cast<char>(frame.type));
    PutU32(out, frame.id);
    for (const auto &f : frame.fields) {
        PutU32(out, static_cast<std::uint32_t>(f.size()));
        out.append(f);
    }
    return true;
}

void FrameDecoder::Feed(const char *data, std::size_t size)
{
    if (failed_ || size == 0)
        return;
    // Drop what was consumed before growing the buffer.
    if (start_ > 0 && start_ * 2 >= buffer_.size()) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(data, size);
}

FrameDecoder::Status FrameDecoder::Next(Frame &frame)
{
    if (failed_)
        return Status::Failed;
    const std::size_t avail = buffer_.size() - start_;
    if (avail < kFrameHeader)
        return Status::NeedMore;
    const char *p = buffer_.data() + start_;
    const std::uint32_t length = GetU32(p);
    // The length is checked as soon as the header is in, so a frame claiming too much fails before
    // its body is buffered.
    if (length < kMinFrameBody || length > kMaxFrameBody) {
        failed_ = true;
        return Status::Failed;
    }
    if (avail - kFrameHeader < length)
        return Status::NeedMore;

    const char *body = p + kFrameHeader;
    const char *end = body + length;
    const auto type = static_cast<FrameType>(static_cast<unsigned char>(body[0]));
    const int count = FieldCount(type);
    if (count < 0) {
        failed_ = true;
        return Status::Failed;
    }
    Frame parsed;
    parsed.type = type;
    parsed.id = GetU32(body + 1);
    const char *q = body + kMinFrameBody;
    for (int i = 0; i < count; ++i) {
        if (end - q < 4) {
            failed_ = true;
            return Status::Failed;
        }
        const std::uint32_t n = GetU32(q);
        q += 4;
        // Comparing n with the bytes left, rather than moving q first, keeps a huge n from pushing
        // the pointer past end.
        if (static_cast<std::size_t>(end - q) < n) {
            failed_ = true;
            return Status::Failed;
        }
        parsed.fields.emplace_back(q, n);
        q += n;
    }
    // Bytes left after the last field, or an Ack whose status is not one byte, make the frame
    // malformed.
    if (q != end || (type == FrameType::Ack && parsed.fields[0].size() != 1)) {
        failed_ = true;
        return Status::Failed;
    }
    start_ += kFrameHeader + length;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    // frame is assigned only here, so after NeedMore or Failed the caller's frame is untouched.
    frame = std::move(parsed);
    return Status::Ready;
}

} // namespace plat::dde
