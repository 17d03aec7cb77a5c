// SPDX-License-Identifier: GPL-3.0-or-later
// Frame sharing: the station's place and the form of a post in the
// process, the spool's file as a crash leaves it, and corvane-decode
// --sids end to end against a recording server of the test's own.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "runs/sids_form.h"
#include "runs/sids_spool.h"
#include "runs/station_location.h"
#include "tests/live/child_process.h"
#include "tests/support/kiss_log.h"
#include "tests/support/scratch_files.h"

namespace corvane {
namespace {

using testing::ChildProcess;
using testing::ReadFileText;
using testing::ScratchDir;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// How long TestServer polls for the server's port file. If the file has not appeared by then,
// Port() returns 0.
constexpr auto kServerStart = 10s;

// ---- in the process --------------------------------------------------

TEST(StationLocation, ReadsDegreesAndLocatorsAtTheirCentre)
{
    struct Case {
        const char* Text;
        const char* Latitude;
        const char* Longitude;
    };
    // Each case pairs an input with the latitude and longitude texts expected back. Lower-case
    // hemisphere letters are accepted, and one-decimal values come back with two decimals. A
    // locator reads as a point inside its square: "JN58" as 48.50N, 11.00E and "JN58td" as 48.15N,
    // 11.62E.
    for (const Case& c :
         {Case{"48.15N,11.58E", "48.15N", "11.58E"}, Case{"33.9S,151.2E", "33.90S", "151.20E"},
          Case{"40.7n,74.01w", "40.70N", "74.01W"}, Case{"JN58", "48.50N", "11.00E"},
          Case{"JN58td", "48.15N", "11.62E"}, Case{"FN31pr", "41.73N", "72.71W"},
          Case{"RR99xx", "89.98N", "179.96E"}}) {
        const auto place = ParseStationLocation(c.Text);
        ASSERT_TRUE(place) << c.Text;
        EXPECT_EQ(LatitudeText(place->Latitude), c.Latitude) << c.Text;
        EXPECT_EQ(LongitudeText(place->Longitude), c.Longitude) << c.Text;
    }
    // Each of these must be rejected: an empty string, missing hemisphere letters, a latitude past
    // 90 or a longitude past 180, numbers missing, a leading sign, a wrong separator, and locators
    // that are too short, too long or out of range.
    for (const char* wrong : {"", "48.15,11.58", "91N,11E", "48N,181E", "N,E", "-48N,11E", "JN5",
                              "SN58", "JN5z", "JN58td1", "48.15N;11.58E"}) {
        EXPECT_FALSE(ParseStationLocation(wrong)) << wrong;
    }
}

TEST(SidsForm, EncodesTheFieldsAndNothingReceivedShapesTheBody)
{
    // The call sign holds '/', a space and '&', which must come out percent-encoded. The negative
    // longitude must be written as 11.58W.
    const StationIdentity station{"DL0AB/p & co", {48.15, -11.58}, 12345};
    const std::vector<std::uint8_t> frame{0x00, 0xAB, '&', '=', 0x0D};
    // The frame goes out as upper-case hex without its leading 0x00: {00, AB, '&', '=', 0D}
    // becomes AB263D0D.
    EXPECT_EQ(SidsFormBody(station, 1206707696250, frame),
              "noradID=12345&source=DL0AB%2Fp%20%26%20co&timestamp=2008-03-28T12%3A34%3A56.250Z"
              "&frame=AB263D0D&locator=longLat&longitude=11.58W&latitude=48.15N");
    // The key depends on the first argument as well as the bytes, so the same frame gives
    // different keys under 1 and 2.
    EXPECT_NE(SharedFrameKey(1, frame), SharedFrameKey(2, frame));
}

// A spool's file as a crash leaves it: the line cut short is skipped and
// what comes after it is read.
TEST(SidsSpool, SkipsALineACrashCutShortAndKeepsTheRest)
{
    ScratchDir scratch;
    const std::string url = "http://127.0.0.1:9/x";
    const std::string key1(32, 'a');
    const std::string key2(32, 'b');
    const std::string key3(32, 'c');
    {
        // This spool writes two entries under the lock and is destroyed at the end of the block.
        // The appended line then has no newline and a cut-off body, as a crash mid-write would
        // leave it.
        SidsSpool spool(scratch.Path().string(), url, 1 << 20);
        ASSERT_TRUE(spool.Open());
        spool.Lock();
        spool.Add({key1, "noradID=1&frame=AA"});
        spool.Add({key2, "noradID=1&frame=BB"});
        spool.Unlock();
        std::ofstream(spool.SpoolPath(), std::ios::app) << "F " << key3 << " noradID=1&fr";
    }
    SidsSpool spool(scratch.Path().string(), url, 1 << 20);
    ASSERT_TRUE(spool.Open());
    spool.Lock();
    // Only key1 and key2 count as waiting; the cut-off line is not read as an entry.
    EXPECT_EQ(spool.Waiting(), 2u);
    spool.MarkPosted(key1);
    // Once key1 is marked posted, adding it again returns false. key3, which was only in the
    // cut-off line, is accepted as new.
    EXPECT_FALSE(spool.Add({key1, "noradID=1&frame=AA"}));  // posted once, never again
    EXPECT_TRUE(spool.Add({key3, "noradID=1&frame=CC"}));
    spool.Unlock();

    // A third open sees key2 and key3 waiting with key2 first, so key1's posting is remembered
    // across opens.
    SidsSpool again(scratch.Path().string(), url, 1 << 20);
    ASSERT_TRUE(again.Open());
    again.Lock();
    EXPECT_EQ(again.Waiting(), 2u);
    EXPECT_EQ(again.Front()->Key, key2);
    again.Unlock();
}

TEST(SidsSpool, DropsTheOldestPastItsBoundAndCountsThem)
{
    ScratchDir scratch;
    // The bound of 400 is well below six entries with 32-character keys and bodies over 70
    // characters, so some entries must go.
    SidsSpool spool(scratch.Path().string(), "http://127.0.0.1:9/x", 400);
    ASSERT_TRUE(spool.Open());
    spool.Lock();
    for (char c = 'a'; c <= 'f'; ++c) {
        spool.Add({std::string(32, c), "noradID=1&frame=" + std::string(60, 'A')});
    }
    spool.Unlock();
    // Every added entry is either dropped or waiting. The oldest go first, so with d dropped the
    // front key is made of the letter 'a' + d; for example, 2 dropped leaves the 'c' key in front.
    EXPECT_EQ(spool.Dropped() + spool.Waiting(), 6u);
    EXPECT_GT(spool.Dropped(), 0u);
    EXPECT_EQ(spool.Front()->Key, std::string(32, static_cast<char>('a' + spool.Dropped())));
}

// ---- end to end ----------------------------------------------------------

int FreePort()
{
    // Binds a TCP socket to port 0 on loopback so the system picks an unused port, reads the port
    // back with getsockname, and closes the socket. The port is then free for a server started
    // later.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Parses each non-empty line as one JSON value. A line that is not valid JSON makes Json::parse
// throw.
std::vector<Json> JsonLines(const std::string& text)
{
    std::vector<Json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(Json::parse(line));
        }
    }
    return lines;
}

// The recording server, ended by its pid with the test.
class TestServer {
public:
    TestServer(const ScratchDir& scratch, const std::string& name, std::vector<std::string> options)
        : record_(scratch.File(name + ".jsonl")), portFile_(scratch.File(name + ".port"))
    {
        // The server records every post to record_ and writes the port it listens on to portFile_.
        // The constructor then polls that file every 20 ms until it appears or kServerStart has
        // passed.
        std::vector<std::string> arguments{"python3", CORVANE_SIDS_SERVER, "--record",
                                           record_,   "--port-file",       portFile_};
        arguments.insert(arguments.end(), options.begin(), options.end());
        process_ = std::make_unique<ChildProcess>(
            arguments, "/dev/null", scratch.File(name + ".out"), scratch.File(name + ".err"));
        const auto deadline = std::chrono::steady_clock::now() + kServerStart;
        while (!testing::TryReadFile(portFile_) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        port_ = std::stoi(testing::TryReadFile(portFile_).value_or("0"));
    }

    int Port() const { return port_; }
    std::string Url(const std::string& scheme = "http") const
    {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + "/sids";
    }
    // Every post the server got, in order.
    std::vector<Json> Posts() const
    {
        // Reads the record file afresh on each call, so the result holds whatever the server has
        // recorded by then. A missing file gives no posts.
        return JsonLines(testing::TryReadFile(record_).value_or(""));
    }
    // The frames it took (answered 2xx), in order.
    std::vector<std::string> TakenFrames() const
    {
        std::vector<std::string> frames;
        for (const Json& post : Posts()) {
            // Integer division by 100 accepts any 2xx answer, e.g. 200 or 204.
            if (post["status"].get<int>() / 100 == 2) {
                frames.push_back(post["fields"]["frame"]);
            }
        }
        return frames;
    }

private:
    std::string record_;
    std::string portFile_;
    std::unique_ptr<ChildProcess> process_;
    int port_ = 0;
};

struct CommandRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// corvane-decode with its spools in the scratch folder.
class ShareCommand : public ::testing::Test {
protected:
    // Points XDG_STATE_HOME into this test's scratch folder. The command keeps its spools there
    // (SpoolText reads state/corvane), so no spool is shared with another test.
    void SetUp() override { ::setenv("XDG_STATE_HOME", scratch_.File("state").c_str(), 1); }

    ChildProcess* Start(std::vector<std::string> arguments, const std::string& name = "decode")
    {
        // Prepends the decode executable and sends output to name.out and name.err. children_ owns
        // each process until the fixture ends, so the returned pointer stays valid.
        arguments.insert(arguments.begin(), CORVANE_DECODE_EXE);
        children_.push_back(std::make_unique<ChildProcess>(
            arguments, "/dev/null", scratch_.File(name + ".out"), scratch_.File(name + ".err")));
        return children_.back().get();
    }

    CommandRun Run(std::vector<std::string> arguments, std::chrono::seconds limit = 60s)
    {
        // Naming by the child count gives each Run its own output files: run0, run1 and so on.
        const std::string name = "run" + std::to_string(children_.size());
        ChildProcess* child = Start(std::move(arguments), name);
        CommandRun run;
        // A child that does not end within `limit` gets status -2, which the tests' expected exit
        // statuses never equal.
        run.Status = child->Wait(limit).value_or(-2);
        run.Out = ReadFileText(scratch_.File(name + ".out"));
        run.Err = ReadFileText(scratch_.File(name + ".err"));
        return run;
    }

    // The station's options and the servers'.
    static std::vector<std::string> Sharing(const std::vector<std::string>& urls,
                                            std::vector<std::string> more = {})
    {
        // The station options every sharing run uses: no TLM file, a call sign, a place and a
        // NORAD id. One --sids option follows per URL, then `more`.
        std::vector<std::string> arguments{
            "--no-tlm",      "--call-sign", "DL0ABC", "--station-location",
            "48.15N,11.58E", "--norad-id",  "12345"};
        for (const std::string& url : urls) {
            arguments.insert(arguments.end(), {"--sids", url});
        }
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    // What `--frames` lists for the example log: the frames from PACSAT
    // (any SSID) that have a time, as a server should get them.
    static std::vector<std::pair<std::string, std::string>> ExpectedPosts(const std::string& list)
    {
        // Captures the date, the time and optional milliseconds. When the milliseconds are
        // missing, ".000" is used.
        static const std::regex time(R"((\d{4}-\d\d-\d\d) (\d\d:\d\d:\d\d)(\.\d{3})?)");
        std::vector<std::pair<std::string, std::string>> posts;
        for (const Json& line : JsonLines(list)) {
            // Lines without a frame or without a string source are skipped.
            if (!line.contains("frame") || !line["source"].is_string()) {
                continue;
            }
            const std::string source = line["source"];
            std::smatch parts;
            const std::string stamp = line["timestamp"];
            // Keeps only frames whose source, up to the first '-', is the satellite's call, and
            // whose timestamp matches the pattern.
            if (source.substr(0, source.find('-')) != "PACSAT" ||
                !std::regex_search(stamp, parts, time)) {
                continue;
            }
            // Drops the first two characters of the listed hex and upper-cases the rest, the form
            // the posted `frame` field has.
            std::string hex = line["hex"].get<std::string>().substr(2);
            for (char& c : hex) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            const std::string ms = parts[3].matched ? parts[3].str() : ".000";
            // The expected time is the date, "T", the time, the milliseconds and "Z".
            posts.emplace_back(hex, parts[1].str() + "T" + parts[2].str() + ms + "Z");
        }
        return posts;
    }

    std::vector<std::string> ExpectedFrames()
    {
        std::vector<std::string> frames;
        for (const auto& [frame, time] : ExpectedPosts(FrameList())) {
            frames.push_back(frame);
        }
        return frames;
    }

    // The expectations come from the command's own --frames listing of the example log rather than
    // from a fixed list.
    std::string FrameList() { return Run({"--frames", "--no-tlm", CORVANE_EXAMPLE_LOG}).Out; }

    std::string SpoolText() const
    {
        std::string text;
        // The error_code overload gives an empty range when the folder is missing, instead of
        // throwing.
        std::error_code none;  // no folder yet: nothing spooled
        for (const auto& entry :
             std::filesystem::directory_iterator(scratch_.File("state/corvane"), none)) {
            // Only .spool files are read. The tests count their lines as spooled frames.
            if (entry.path().extension() == ".spool") {
                text += ReadFileText(entry.path().string());
            }
        }
        return text;
    }

    ScratchDir scratch_;
    std::vector<std::unique_ptr<ChildProcess>> children_;
};

TEST_F(ShareCommand, FileRunPostsEverySatelliteFrameOnceWithItsFieldsAndTime)
{
    TestServer server(scratch_, "server", {});
    ASSERT_GT(server.Port(), 0);
    const auto expected = ExpectedPosts(FrameList());
    // The example log must yield more than 40 frames, so an empty or truncated listing cannot
    // pass.
    ASSERT_GT(expected.size(), 40u);

    auto arguments = Sharing({server.Url()}, {"--json", CORVANE_EXAMPLE_LOG});
    const CommandRun run = Run(arguments);
    EXPECT_EQ(run.Status, 0) << run.Err;
    const std::vector<Json> posts = server.Posts();
    // Posts must match the expected frames in count and order, and each must carry the station's
    // fields and the form's content type.
    ASSERT_EQ(posts.size(), expected.size()) << run.Err;
    for (std::size_t i = 0; i < posts.size(); ++i) {
        const Json& fields = posts[i]["fields"];
        EXPECT_EQ(fields["frame"], expected[i].first) << i;
        EXPECT_EQ(fields["timestamp"], expected[i].second) << i;
        EXPECT_EQ(fields["noradID"], "12345");
        EXPECT_EQ(fields["source"], "DL0ABC");
        EXPECT_EQ(fields["locator"], "longLat");
        EXPECT_EQ(fields["longitude"], "11.58E");
        EXPECT_EQ(fields["latitude"], "48.15N");
        EXPECT_EQ(posts[i]["agent"], "Corvane/1.3");
        EXPECT_EQ(posts[i]["type"], "application/x-www-form-urlencoded");
    }
    // The frame without a time is reported on standard error and never posted.
    EXPECT_NE(run.Err.find("1 frame without a time was not shared"), std::string::npos) << run.Err;
    const Json report = JsonLines(run.Out).back();
    // The last JSON line is the report: every expected frame posted and none still waiting.
    EXPECT_EQ(report["shared"][server.Url()]["posted"], expected.size());
    EXPECT_EQ(report["shared"][server.Url()]["waiting"], 0);

    // A later run of the same log posts nothing twice.
    EXPECT_EQ(Run(arguments).Status, 0);
    // The second run finds the keys already posted, so the server's record does not grow.
    EXPECT_EQ(server.Posts().size(), expected.size());
}

// What a server answers decides what becomes of the frames.
TEST_F(ShareCommand, ServerAnswersDecideRetryRefusalAndExitStatus)
{
    struct Case {
        const char* Answers;
        int Status;
        bool AllTaken;
        const char* Said;
    };
    const auto frames = ExpectedFrames();
    // Each case lists the server's answers in turn. 500, 429 and 503 are retried until a 200, so
    // every frame is taken and the status is 0. In the third case the second frame's 400 refuses
    // it: the status is 1, one frame fewer is taken, and the frame is written aside with the
    // reason.
    for (const Case& c : {Case{"500,200", 0, true, " 0 waiting, 0 refused"},
                          Case{"429,503,200", 0, true, " 0 waiting, 0 refused"},
                          Case{"200,400,200", 1, false, "frame not taken: bad frame"}}) {
        SCOPED_TRACE(c.Answers);
        ::setenv("XDG_STATE_HOME", scratch_.File(std::string("state-") + c.Answers).c_str(), 1);
        TestServer server(scratch_, std::string("server-") + c.Answers, {"--answers", c.Answers});
        const CommandRun run = Run(Sharing({server.Url()}, {"--json", CORVANE_EXAMPLE_LOG}));
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
        const auto taken = server.TakenFrames();
        if (c.AllTaken) {
            EXPECT_EQ(taken, frames);
        } else {
            EXPECT_EQ(taken.size() + 1, frames.size());
            EXPECT_EQ(JsonLines(run.Out).back()["shared"][server.Url()]["refused"], 1);
            // Returns the first .refused file in this case's state folder. If there is none, the
            // result is empty and both checks below fail.
            const std::string aside = [&] {
                for (const auto& entry : std::filesystem::directory_iterator(
                         scratch_.File(std::string("state-") + c.Answers + "/corvane"))) {
                    if (entry.path().extension() == ".refused") {
                        return ReadFileText(entry.path().string());
                    }
                }
                return std::string();
            }();
            EXPECT_NE(aside.find("frame=" + frames[1]), std::string::npos) << aside;
            EXPECT_NE(aside.find("bad frame"), std::string::npos) << aside;
        }
    }
}

// A server that answers only later gets everything, in order, once; the
// other server does not wait for it.
TEST_F(ShareCommand, ServerDownAtStartThenUpAndASecondServer)
{
    // Nothing listens on this port when the command starts. With --sids-wait 30, the command still
    // waits while the late server comes up 1.5 s later.
    const int port = FreePort();
    const std::string late = "http://127.0.0.1:" + std::to_string(port) + "/sids";
    TestServer other(scratch_, "other", {});
    ChildProcess* decode =
        Start(Sharing({late, other.Url()}, {"--json", "--sids-wait", "30", CORVANE_EXAMPLE_LOG}));
    std::this_thread::sleep_for(1500ms);
    TestServer server(scratch_, "late", {"--port", std::to_string(port)});
    // The server must have bound exactly this port, or the URL the command holds points nowhere.
    ASSERT_EQ(server.Port(), port);
    EXPECT_EQ(decode->Wait(60s), 0) << ReadFileText(scratch_.File("decode.err"));
    const auto frames = ExpectedFrames();
    // Both servers must take every frame, in order: the late one after retrying, the other without
    // waiting on it.
    EXPECT_EQ(server.TakenFrames(), frames);
    EXPECT_EQ(other.TakenFrames(), frames);
}

// Killed with frames in the spool, the next run with that server sends them.
TEST_F(ShareCommand, FramesSpooledBeforeAKillGoWithTheNextRun)
{
    const int port = FreePort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/sids";
    const auto frames = ExpectedFrames();
    // Nothing listens on `url`, so frames pile up in the spool. The loop waits up to 20 s for one
    // spool line per expected frame, then the process is killed.
    ChildProcess* decode = Start(Sharing({url}, {"--sids-wait", "60", CORVANE_EXAMPLE_LOG}));
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    const auto spooled = [&] {
        const std::string text = SpoolText();
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    };
    while (spooled() < frames.size() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(spooled(), frames.size());
    decode->Signal(SIGKILL);
    decode->Wait(10s);

    // The server comes up on the same URL and the new run decodes an empty log, so every frame it
    // takes comes from the killed run's spool.
    TestServer server(scratch_, "server", {"--port", std::to_string(port)});
    const std::string empty = scratch_.File("empty.kss");
    testing::WriteFileText(empty, "");
    const CommandRun run = Run(Sharing({url}, {empty}));
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(server.TakenFrames(), frames);
}

// Two commands at once share the server's spool under its lock: each
// frame reaches the server once.
TEST_F(ShareCommand, TwoCommandsAtOncePostEachFrameOnce)
{
    // Two commands decode the same log for one server at once. Sorting both lists allows the posts
    // to interleave, and equality then shows that no frame arrived twice.
    TestServer server(scratch_, "server", {});
    ChildProcess* first = Start(Sharing({server.Url()}, {CORVANE_EXAMPLE_LOG}), "first");
    ChildProcess* second = Start(Sharing({server.Url()}, {CORVANE_EXAMPLE_LOG}), "second");
    EXPECT_EQ(first->Wait(60s), 0) << ReadFileText(scratch_.File("first.err"));
    EXPECT_EQ(second->Wait(60s), 0) << ReadFileText(scratch_.File("second.err"));
    auto taken = server.TakenFrames();
    auto expected = ExpectedFrames();
    std::sort(taken.begin(), taken.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(taken, expected);
}

// A slow server never slows the decode: the command ends when --sids-wait
// says, the frames still in the spool.
TEST_F(ShareCommand, SlowServerDoesNotHoldUpTheDecode)
{
    // Each answer is delayed 3 s. With --sids-wait 0 the run must end within 2.5 s, before even
    // one answer arrives.
    TestServer server(scratch_, "slow", {"--delay", "3"});
    const auto start = std::chrono::steady_clock::now();
    const CommandRun run =
        Run(Sharing({server.Url()}, {"--json", "--sids-wait", "0", CORVANE_EXAMPLE_LOG}));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_LT(took, 2500ms);
    const Json report = JsonLines(run.Out).back();
    const int waiting = report["shared"][server.Url()]["waiting"].get<int>();
    // More than 40 frames are still waiting, and the spool files must hold exactly that many
    // lines.
    EXPECT_GT(waiting, 40);
    // Every one of them is in the spool, none lost to the early end.
    const std::string spool = SpoolText();
    EXPECT_EQ(std::count(spool.begin(), spool.end(), '\n'), waiting) << spool;
}

bool MakeCertificates(const ScratchDir& scratch)
{
    const std::string dir = scratch.Path().string();
    const std::string script =
        "cd '" + dir +
        "' && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=TestCA "
        "-keyout ca.key -out ca.pem && "
        "openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout server.key "
        "-out server.csr && printf 'subjectAltName=IP:127.0.0.1\\n' > ext && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
        "-extfile ext -out server.pem";
    ChildProcess make({"sh", "-c", script}, "/dev/null", scratch.File("openssl.out"),
                      scratch.File("openssl.err"));
    return make.Wait(60s) == 0;
}

// HTTPS: a server whose CA the system does not know is refused, and taken
// with --sids-ca.
TEST_F(ShareCommand, HttpsNeedsTheServersCa)
{
    ASSERT_TRUE(MakeCertificates(scratch_)) << ReadFileText(scratch_.File("openssl.err"));
    TestServer server(
        scratch_, "tls",
        {"--cert", scratch_.File("server.pem"), "--key", scratch_.File("server.key")});
    const std::string url = server.Url("https");
    // Without the CA, the server records no post, yet the command still exits 0 after --sids-wait
    // 2 and reports the server as unreachable.
    const CommandRun refused =
        Run(Sharing({url}, {"--json", "--sids-wait", "2", CORVANE_EXAMPLE_LOG}));
    EXPECT_EQ(refused.Status, 0) << refused.Err;
    EXPECT_TRUE(server.Posts().empty());
    EXPECT_NE(refused.Err.find("server unreachable"), std::string::npos) << refused.Err;

    // With --sids-ca naming the test CA, the same server takes every expected frame, in order.
    const CommandRun trusted =
        Run(Sharing({url}, {"--sids-ca", scratch_.File("ca.pem"), CORVANE_EXAMPLE_LOG}));
    EXPECT_EQ(trusted.Status, 0) << trusted.Err;
    EXPECT_EQ(server.TakenFrames(), ExpectedFrames());
}

// A live session posts each frame as it arrives.
TEST_F(ShareCommand, LiveSessionPostsFramesWithinTwoSeconds)
{
    TestServer server(scratch_, "server", {});
    const std::vector<std::string> arguments =
        Sharing({server.Url()}, {"--live", "-", "--record-dir", scratch_.Path().string()});
    std::vector<std::string> command{CORVANE_DECODE_EXE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // The empty input path leaves standard input to the test: WriteInput feeds it, and "--live -"
    // reads the live stream from it.
    ChildProcess live(command, "", scratch_.File("live.out"), scratch_.File("live.err"));
    for (int n = 1; n <= 3; ++n) {
        testing::StatusFields fields;
        // A different edac value each time gives the three status frames different bytes.
        fields.edac = n;
        ASSERT_TRUE(live.WriteInput(testing::StatusFrame(fields)));
        // Each frame must be taken within 2 s of being written, before the next one is sent.
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (server.TakenFrames().size() < static_cast<std::size_t>(n) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_EQ(server.TakenFrames().size(), static_cast<std::size_t>(n))
            << ReadFileText(scratch_.File("live.err"));
    }
    // Closing standard input ends the live stream. The command must then exit 0 within 30 s.
    live.CloseInput();
    EXPECT_EQ(live.Wait(30s), 0) << ReadFileText(scratch_.File("live.err"));
    // Dated by their arrival: this year, not the log's.
    const std::string time = server.Posts().front()["fields"]["timestamp"];
    // Text comparison: any later four-digit year sorts after "2020".
    EXPECT_GT(time.substr(0, 4), "2020") << time;
}

// Sharing is refused before anything is decoded when the station is not
// named or the options do not fit.
TEST_F(ShareCommand, UsageErrorsNameWhatIsMissing)
{
    struct Case {
        std::vector<std::string> Arguments;
        const char* Said;
    };
    const std::string url = "http://127.0.0.1:9/sids";
    for (const Case& c :
         {Case{{"--sids", url, "--station-location", "JN58", "--norad-id", "1"}, "QX7ZB"},
          Case{{"--call-sign", "DL0ABC", "--sids", url, "--norad-id", "1"}, "--station-location"},
          Case{{"--call-sign", "DL0ABC", "--sids", url, "--station-location", "JN58"},
               "--norad-id"},
          Case{{"--call-sign", "DL0ABC", "--sids", url, "--station-location", "99N,1E"},
               "DD.ddN,DDD.ddE"},
          Case{{"--call-sign", "DL0ABC", "--sids", "http://user:pw@127.0.0.1/x"}, "password"},
          Case{{"--call-sign", "DL0ABC", "--sids", "ftp://127.0.0.1/x"}, "https://"},
          Case{{"--norad-id", "5"}, "need --sids"}}) {
        std::vector<std::string> arguments = c.Arguments;
        arguments.insert(arguments.begin(), "--no-tlm");
        arguments.push_back(CORVANE_EXAMPLE_LOG);
        const CommandRun run = Run(arguments);
        // Status 2 with nothing on standard output, so the command stopped before decoding.
        EXPECT_EQ(run.Status, 2) << c.Said;
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
    }
}

}  // namespace
}  // namespace corvane
