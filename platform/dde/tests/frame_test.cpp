/*
 * Unit tests for the frame codec and the socket-folder helpers. Frames must survive EncodeFrame
 * and FrameDecoder even when fed one byte at a time. Malformed or oversized input puts the decoder
 * into a failed state that further input never clears, and the encoder refuses bad field counts
 * and oversized bodies without touching its output. SocketPath, CheckSocketDir, PrepareSocketDir,
 * ProbeSocket and IsSocketFile are checked against real files in a fresh temporary folder.
 */
#include "platform/dde/frame.h"
#include "platform/dde/socket_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace plat::dde;

namespace {

std::string Encode(const Frame &f)
{
    std::string out;
    // The EXPECT marks the test failed but still returns whatever was appended, so a broken encode
    // shows up in the comparisons that follow.
    EXPECT_TRUE(EncodeFrame(f, out));
    return out;
}

// Four bytes, least significant first, as the length prefixes that the malformed cases build by
// hand.
std::string U32(std::uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

FrameDecoder::Status DecodeAll(const std::string &bytes, std::vector<Frame> &frames)
{
    FrameDecoder d;
    d.Feed(bytes.data(), bytes.size());
    Frame f;
    FrameDecoder::Status s;
    // Stops at the first status other than Ready and returns it, so the caller sees both the
    // frames decoded before a failure and why decoding stopped.
    while ((s = d.Next(f)) == FrameDecoder::Status::Ready)
        frames.push_back(f);
    return s;
}

} // namespace

TEST(Frame, EveryTypeSurvivesARoundTripFedByteByByte)
{
    // Each frame type once, including an empty field list, a field holding a zero byte and a high
    // byte, an empty command and the largest id.
    const std::vector<Frame> sent = {
        {FrameType::Hello, 0, {"MapInfo", "Zemlar.mbx"}},
        {FrameType::Accept, 0, {}},
        {FrameType::Refuse, 0, {}},
        {FrameType::Request, 7, {"SetLink"}},
        {FrameType::Reply, 7, {std::string("a\0b\xE0", 4)}},
        {FrameType::Execute, 0xFFFFFFFFu, {""}},
        {FrameType::Poke, 9, {"DdeItemName", "Cursor00000477.702"}},
        {FrameType::Ack, 9, {"\1"}},
    };
    std::string stream;
    for (const auto &f : sent)
        stream += Encode(f);

    FrameDecoder d;
    std::vector<Frame> got;
    // Feeding single bytes checks that the decoder keeps a partial length or body across Feed
    // calls.
    for (char c : stream) {
        d.Feed(&c, 1);
        Frame f;
        while (d.Next(f) == FrameDecoder::Status::Ready)
            got.push_back(f);
    }
    ASSERT_EQ(got.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(got[i].type, sent[i].type) << i;
        EXPECT_EQ(got[i].id, sent[i].id) << i;
        EXPECT_EQ(got[i].fields, sent[i].fields) << i;
    }
    // Nothing left over once the last frame is out.
    EXPECT_EQ(d.Buffered(), 0u);
}

TEST(Frame, MalformedOrOversizedInputFailsAndStaysFailed)
{
    const std::string request = Encode({FrameType::Request, 1, {"abc"}});
    // A valid request follows each case, so a decoder that skipped the bad bytes and
    // resynchronised would yield a frame and fail the emptiness check.
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"body shorter than type and id", U32(4) + std::string(4, '\4')},
        {"length over the limit", U32(kMaxFrameBody + 1)},
        {"length of 4 GiB", U32(0xFFFFFFFFu)},
        {"unknown type", U32(5) + std::string("\x63\0\0\0\0", 5)},
        {"type zero", U32(5) + std::string(5, '\0')},
        {"field longer than the body", U32(9) + std::string("\4\1\0\0\0", 5) + U32(100)},
        {"field length cut short", U32(7) + std::string("\4\1\0\0\0\0\0", 7)},
        {"missing second poke field", U32(12) + std::string("\7\1\0\0\0", 5) + U32(3) + "abc"},
        {"trailing bytes after the fields", U32(13) + std::string("\4\1\0\0\0", 5) + U32(3) + "abcX"},
        {"ack status of two bytes", U32(11) + std::string("\x08\1\0\0\0", 5) + U32(2) + "\1\1"},
    };
    for (const auto &c : cases) {
        std::vector<Frame> frames;
        EXPECT_EQ(DecodeAll(c.bytes + request, frames), FrameDecoder::Status::Failed) << c.what;
        EXPECT_TRUE(frames.empty()) << c.what;
    }

    // A valid frame before the broken one still comes out; nothing after it.
    FrameDecoder d;
    // The valid frame comes out first, then the 4 GiB length fails. Feeding a further valid
    // request afterwards still gives Failed, so the failure sticks.
    const std::string bytes = request + U32(0xFFFFFFFFu) + request;
    d.Feed(bytes.data(), bytes.size());
    Frame f;
    EXPECT_EQ(d.Next(f), FrameDecoder::Status::Ready);
    EXPECT_EQ(d.Next(f), FrameDecoder::Status::Failed);
    d.Feed(request.data(), request.size());
    EXPECT_EQ(d.Next(f), FrameDecoder::Status::Failed);
}

TEST(Frame, EncoderRefusesWrongFieldCountsAndOversizedBodies)
{
    // The "keep" marker shows that a refused encode leaves the output as it was: a poke needs two
    // fields, and an ack needs a one-byte status.
    std::string out = "keep";
    EXPECT_FALSE(EncodeFrame({FrameType::Poke, 1, {"only item"}}, out));
    EXPECT_FALSE(EncodeFrame({FrameType::Ack, 1, {""}}, out));
    EXPECT_FALSE(EncodeFrame({FrameType::Reply, 1, {std::string(kMaxFrameBody, 'x')}}, out));
    EXPECT_EQ(out, "keep");
    // The largest body that fits is accepted and decodes.
    const std::string big(kMaxFrameBody - kMinFrameBody - 4, 'x');
    ASSERT_TRUE(EncodeFrame({FrameType::Reply, 1, {big}}, out));
    std::vector<Frame> frames;
    // substr(4) drops the "keep" marker, which shows that EncodeFrame appends. NeedMore after one
    // frame shows that nothing trails it.
    EXPECT_EQ(DecodeAll(out.substr(4), frames), FrameDecoder::Status::NeedMore);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].fields[0].size(), big.size());
}

TEST(SocketDir, ServiceNamesThatCannotBeASocketFileAreRejected)
{
    EXPECT_EQ(SocketPath("/run/x/dde", "MapInfo"), "/run/x/dde/MapInfo");
    for (const std::string &bad : std::vector<std::string>{"", ".", "..", "a/b", "../MapInfo", std::string("a\0b", 3)})
        EXPECT_EQ(SocketPath("/run/x/dde", bad), "") << bad;
    // The folder "/" plus 60 bytes is 61 bytes, so a name adds its length plus one slash: 40 gives
    // 102 and fits, while 46 gives 108, one over 107.
    const std::string dir(60, 'd');
    EXPECT_NE(SocketPath("/" + dir, std::string(40, 's')), ""); // 102 bytes
    EXPECT_EQ(SocketPath("/" + dir, std::string(46, 's')), ""); // 108 bytes
}

TEST(SocketDir, OnlyOurOwnPrivateRealFolderIsAccepted)
{
    char tmpl[] = "/tmp/ddetest.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string base = tmpl;
    const std::string dir = base + "/dde";

    EXPECT_EQ(CheckSocketDir(dir), DirCheck::Missing);
    // With umask 0 the folder's mode is exactly what PrepareSocketDir asks for, not something a
    // umask narrowed.
    const mode_t old = umask(0);
    EXPECT_TRUE(PrepareSocketDir(dir));
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    std::string why;
    // A 0755 folder is Unsafe, and PrepareSocketDir reports it instead of fixing the mode.
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(CheckSocketDir(dir, &why), DirCheck::Unsafe);
    EXPECT_FALSE(PrepareSocketDir(dir));
    chmod(dir.c_str(), 0700);

    const std::string link = base + "/link";
    ASSERT_EQ(symlink(dir.c_str(), link.c_str()), 0);
    EXPECT_EQ(CheckSocketDir(link, &why), DirCheck::Unsafe);
    EXPECT_EQ(why, "is a symlink");
    EXPECT_FALSE(PrepareSocketDir(link));

    const std::string file = base + "/file";
    // creat makes a regular file, which fails as "is not a folder".
    close(creat(file.c_str(), 0700));
    EXPECT_EQ(CheckSocketDir(file), DirCheck::Unsafe);

    // A socket file nobody listens on is refused, not missing.
    const std::string sock = dir + "/Stale";
    EXPECT_EQ(ProbeSocket(sock), Probe::Missing);
    // Binding and closing without listen leaves a socket file with no listener, so the connect is
    // refused and the probe gives Refused.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, sock.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    close(fd);
    EXPECT_TRUE(IsSocketFile(sock));
    EXPECT_EQ(ProbeSocket(sock), Probe::Refused);
    EXPECT_FALSE(IsSocketFile(file));

    // Removes the temporary tree, including the link, the file and the stale socket.
    std::filesystem::remove_all(base);
}
