// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-live-window-bench: speed figures of the real main window's live
// session, offscreen, against a KISS server on 127.0.0.1 in the same
// process. Prints one line of name=value figures:
//   latency    a status frame every 20 ms: the time from its send to the
//              slider showing its record (median, 99th percentile, largest)
//   throughput a stream paced at 10 MB/s for some seconds: the megabytes
//              per second the window kept up with, resident memory sampled
//              every half second (smallest, largest after the first second)
//   idle       a connection that sends nothing: CPU milliseconds used
// "Write TLM File" is off; the recordings go to a scratch folder.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/ui/bench_scratch.h"
#include "decode/resync_framer.h"
#include "model/telemetry_store.h"
#include "ui/live/live_session_controller.h"
#include "ui_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Frames k = 1 to 150 carry k as their EDAC value, and a slider value of k is taken to mean record
// k is on screen, so this count also sizes the shown table and the latency loop.
constexpr int kLatencyFrames = 150;
constexpr auto kLatencyPeriod = 20ms;
// At 10e6 bytes per second for 8 seconds the server keeps sending until it has passed 80,000,000
// bytes; the last send can overshoot by up to one block.
constexpr double kPacedBytesPerSecond = 10e6;
constexpr double kPacedSeconds = 8;
constexpr auto kIdleTime = 5s;
// The paced buffer repeats whole pass blocks until it holds at least this many bytes, so every
// send carries complete frames.
constexpr std::size_t kPacedBlock = 64 * 1024;
// Nine traffic frames follow each telemetry group, so most of the paced bytes are traffic rather
// than telemetry.
constexpr int kTrafficPerTelemetry = 9;

Bytes Kiss(const Bytes& content) { return corvane::KissFramed(content); }

// Six characters of call, each shifted left one bit, then a seventh byte whose low bit is set only
// on the last address of the frame; call must hold at least six characters, which is why the
// traffic calls are padded with spaces.
Bytes Address(const char* call, bool last)
{
    Bytes bytes;
    for (int k = 0; k < 6; ++k) {
        bytes.push_back(static_cast<std::uint8_t>(call[k] << 1));
    }
    bytes.push_back(static_cast<std::uint8_t>(0x60 | (last ? 1 : 0)));
    return bytes;
}

// The EDAC count goes in as two bytes, high byte first: 300 becomes 0x01, 0x2C. Only the low 16
// bits of edac survive.
Bytes StatusFrame(int edac)
{
    Bytes content{0x00};
    for (const Bytes& part : {Address("MBLCTL", false), Address("PACSAT", true)}) {
        content.insert(content.end(), part.begin(), part.end());
    }
    content.insert(content.end(), {0x03, 0xF0, static_cast<std::uint8_t>(edac >> 8),
                                   static_cast<std::uint8_t>(edac), 0x81, 0x05});
    return Kiss(content);
}

// A pass's telemetry and the other stations' traffic around it.
Bytes PassBlock()
{
    Bytes block = StatusFrame(300);
    // Seven short frames follow the status frame, one for each channel number 0 to 6.
    for (std::uint8_t channel = 0; channel < 7; ++channel) {
        const Bytes data = Kiss({0x00, channel, 0x80});
        block.insert(block.end(), data.begin(), data.end());
    }
    Bytes traffic{0x00};
    for (const Bytes& part : {Address("APRS  ", false), Address("QX7ZB ", true)}) {
        traffic.insert(traffic.end(), part.begin(), part.end());
    }
    traffic.insert(traffic.end(), {0x03, 0xF0});
    for (const char c : std::string(100, 'x')) {
        traffic.push_back(static_cast<std::uint8_t>(c));
    }
    const Bytes frame = Kiss(traffic);
    // The same traffic frame is copied in nine times rather than rebuilt.
    for (int k = 0; k < kTrafficPerTelemetry; ++k) {
        block.insert(block.end(), frame.begin(), frame.end());
    }
    return block;
}

double ResidentMiB()
{
    // statm lists total pages first and resident pages second; only the second is used, and an
    // unreadable file leaves it at 0.
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double CpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time are added, so kernel work done for this process counts as CPU time too.
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Takes a copy so sorting leaves the caller's samples alone, then picks index p × (n − 1)
// truncated: with 150 samples, p 0.99 gives index 147 and p 1.0 gives the largest.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// One connection on 127.0.0.1: the latency frames, the paced stream, then
// silence until the window disconnects.
class Server {
public:
    Server()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        // The port in address was left 0 by value-initialisation, so the kernel picked a free
        // loopback port, which getsockname reads back here.
        port_ = ntohs(address.sin_port);
        // The thread starts last, once listener_ and port_ are set, and serves exactly one
        // connection.
        thread_ = std::thread([this] { Serve(); });
    }
    ~Server()
    {
        // Joining waits for Serve to return, which happens only after the client hangs up and the
        // final recv returns, so the window must disconnect before the Server is destroyed.
        thread_.join();
        ::close(listener_);
    }

    int Port() const { return port_; }
    // Written by the server thread and read by main's stepper, both under sentMutex; entry k - 1
    // is the send time of the frame with EDAC k.
    std::vector<Clock::time_point> sent;  // of each latency frame
    std::mutex sentMutex;
    // main adds this to the window's byte count at pacing start to know when the window has caught
    // up.
    std::atomic<std::uint64_t> pacedBytes{0};
    std::atomic<bool> pacedDone{false};
    std::atomic<bool> latencyDone{false};

private:
    void Serve()
    {
        const int client = ::accept(listener_, nullptr, nullptr);
        for (int k = 1; k <= kLatencyFrames; ++k) {
            const Bytes frame = StatusFrame(k);
            {
                // The time is taken before send, so each latency includes the send call and the
                // loopback transfer.
                const std::lock_guard lock(sentMutex);
                sent.push_back(Clock::now());
            }
            ::send(client, frame.data(), frame.size(), MSG_NOSIGNAL);
            std::this_thread::sleep_for(kLatencyPeriod);
        }
        // main starts the throughput clock on this flag, so the half-second pause below falls
        // inside the measured span.
        latencyDone = true;
        std::this_thread::sleep_for(500ms);
        Bytes block;
        const Bytes pass = PassBlock();
        while (block.size() < kPacedBlock) {
            block.insert(block.end(), pass.begin(), pass.end());
        }
        const auto start = Clock::now();
        const auto total = static_cast<std::uint64_t>(kPacedBytesPerSecond * kPacedSeconds);
        while (pacedBytes < total) {
            // due is how many bytes should be out by now: 0.25 s into the stream it is 2,500,000.
            // A block goes out only while the count is behind, otherwise the loop sleeps a
            // millisecond.
            const double due =
                std::chrono::duration<double>(Clock::now() - start).count() * kPacedBytesPerSecond;
            if (static_cast<double>(pacedBytes) < due) {
                const ssize_t n = ::send(client, block.data(), block.size(), MSG_NOSIGNAL);
                // On a closed or failed connection the loop ends early, and pacedDone is still set
                // below.
                if (n <= 0) {
                    break;
                }
                // send may take fewer bytes than offered; only what it reports is counted.
                pacedBytes += static_cast<std::uint64_t>(n);
            } else {
                std::this_thread::sleep_for(1ms);
            }
        }
        pacedDone = true;
        // Silent until the window hangs up.
        char byte = 0;
        ::recv(client, &byte, 1, 0);
        ::close(client);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir scratch;
    // Settings point into the temporary folder, which QTemporaryDir removes when main returns; the
    // live recordings go there too.
    corvane::bench::UseScratchSettings(scratch);
    corvane::TelemetryStore store;
    corvane::Form1 form(store);
    form.findChild<QAction*>("WriteTLMFile")->setChecked(false);
    form.show();
    // The server listens, and its thread waits in accept, only once the window is shown.
    Server server;

    // Indexed by record number 1 to 150; entry 0 stays unused and a default time point means not
    // yet shown.
    std::vector<Clock::time_point> shown(kLatencyFrames + 1);
    const auto* slider = form.findChild<QScrollBar*>("HScroll1");
    QObject::connect(slider, &QScrollBar::valueChanged, [&](int value) {
        // Every record up to the newest is on screen now (chart, counts, slider).
        const auto now = Clock::now();
        // Walks down from the slider value and stamps each earlier record not yet stamped, so a
        // jump from 3 to 7 stamps 4 to 7 with one time; it stops at the first stamped entry, and
        // values past 150 from the paced stream are clamped.
        for (int k = std::min(value, kLatencyFrames); k >= 1 && shown[k] == Clock::time_point{};
             --k) {
            shown[k] = now;
        }
    });
    corvane::LiveSessionController& live = form.Live();
    corvane::LiveSourceSpec source;
    source.Kind = corvane::LiveSourceKind::Tcp;
    source.Host = "127.0.0.1";
    source.Port = server.Port();
    live.Start({source, scratch.path(), {}});

    std::vector<double> resident;
    Clock::time_point pacedStart{};
    Clock::time_point pacedEnd{};
    std::uint64_t bytesAtPacedStart = 0;
    double idleCpuStart = 0;
    Clock::time_point idleStart{};
    QTimer sampler;
    sampler.setInterval(500);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        // Resident memory is sampled only once pacing has run over a second, so start-up does not
        // set the minimum.
        if (pacedStart != Clock::time_point{} && Clock::now() - pacedStart > 1s) {
            resident.push_back(ResidentMiB());
        }
    });
    sampler.start();
    QTimer stepper;
    stepper.setInterval(50);
    // Each 50 ms tick advances three stages in turn: start of pacing, end of pacing, end of idle.
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        if (pacedStart == Clock::time_point{} && server.latencyDone) {
            pacedStart = now;
            // The window's byte count now is the baseline; paced bytes are compared with what it
            // receives after this.
            bytesAtPacedStart = live.Status().Bytes;
        }
        const std::uint64_t total = bytesAtPacedStart + server.pacedBytes;
        // Pacing ends only when the server is done and the window has counted baseline plus every
        // byte the server reported; if the window never catches up, the idle stage is never
        // reached.
        if (pacedEnd == Clock::time_point{} && server.pacedDone && live.Status().Bytes >= total) {
            pacedEnd = now;
            // The idle measure runs with nothing else ticking.
            sampler.stop();
            // The stepper's next tick then comes about kIdleTime later, so during idle only the
            // window's own work uses CPU.
            stepper.setInterval(static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(kIdleTime).count()));
            idleCpuStart = CpuMs();
            idleStart = now;
            return;
        }
        if (idleStart != Clock::time_point{} && now - idleStart >= kIdleTime) {
            const double idleCpu = CpuMs() - idleCpuStart;
            // Stopping closes the connection, which lets the server thread's recv return so
            // ~Server can join when main ends.
            live.Stop();
            std::vector<double> latencies;
            {
                const std::lock_guard lock(server.sentMutex);
                // Only frames both sent and stamped give a latency, so shown= reports how many
                // did.
                for (int k = 1; k <= kLatencyFrames && k <= int(server.sent.size()); ++k) {
                    if (shown[k] != Clock::time_point{}) {
                        latencies.push_back(
                            std::chrono::duration<double, std::milli>(shown[k] - server.sent[k - 1])
                                .count());
                    }
                }
            }
            // The span runs from the tick that saw latencyDone to the tick that saw the window
            // caught up, so it includes the server's 500 ms pause and up to a 50 ms tick of lag at
            // each end.
            const double seconds = std::chrono::duration<double>(pacedEnd - pacedStart).count();
            std::printf(
                "latency_ms_median=%.1f latency_ms_p99=%.1f latency_ms_max=%.1f shown=%zu/%d "
                "throughput_MBps=%.2f paced_MB=%.1f rss_MiB_min=%.1f rss_MiB_max=%.1f "
                "idle_cpu_ms=%.1f idle_s=%lld\n",
                Percentile(latencies, 0.5), Percentile(latencies, 0.99), Percentile(latencies, 1.0),
                latencies.size(), kLatencyFrames,
                static_cast<double>(server.pacedBytes) / 1e6 / seconds,
                static_cast<double>(server.pacedBytes) / 1e6,
                resident.empty() ? 0 : *std::min_element(resident.begin(), resident.end()),
                resident.empty() ? 0 : *std::max_element(resident.begin(), resident.end()), idleCpu,
                static_cast<long long>(kIdleTime.count()));
            QApplication::quit();
        }
    });
    stepper.start();
    return QApplication::exec();
}
