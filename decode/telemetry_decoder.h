// SPDX-License-Identifier: GPL-3.0-or-later
// The push decoder: bytes in, telemetry in the store, a verdict for every
// frame. Begin() starts a stream, Push() takes its bytes in blocks of any
// size, Finish() ends it. Any feeder can drive it: a log file, a TNC
// connection, a buffer in memory.
//
// A frame index, when one is attached, gets every frame's verdict first;
// then one observer sees it, and one progress callback, called after every
// frame, can cancel. The observer and the callback are plain function
// pointers, so a decoder without them pays a null check per frame and
// nothing more.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decode/frame_decoder.h"
#include "decode/frame_verdict.h"
#include "decode/kiss_frame_reader.h"
#include "decode/pass_restore.h"
#include "decode/resync_framer.h"
#include "model/telemetry_store.h"

namespace corvane {

// What becomes of a frame that needs more than 512 positions.
enum class TooLongFrame {
    EndsStream,  // a log with such a frame is no KISS log: decoding stops there
    IsDropped,   // a live stream goes on at the FEND after it
};

enum class PushStatus {
    Continue,   // every byte consumed
    TooLong,    // a frame overflowed and the policy ended the stream
    Cancelled,  // the progress callback asked to stop
    TableFull,  // with SetTableFullStops(true): a frame found a table full
};

class FrameIndex;

class TelemetryDecoder {
public:
    using FrameObserver = void (*)(void* context, const FrameVerdict& verdict);
    // `bytesDone`: stream offset after the frame. Returns false to stop.
    using ProgressCallback = bool (*)(void* context, std::uint64_t bytesDone);

    explicit TelemetryDecoder(TelemetryStore& store) : store_(store) {}

    void SetFrameObserver(FrameObserver observer, void* context)
    {
        observer_ = observer;
        observerContext_ = context;
    }
    // The index every frame is appended to, before the observer sees it;
    // nullptr for none.
    void SetFrameIndex(FrameIndex* index) { index_ = index; }
    void SetProgressCallback(ProgressCallback progress, void* context)
    {
        progress_ = progress;
        progressContext_ = context;
    }
    void SetTooLongFrame(TooLongFrame policy) { tooLong_ = policy; }
    // The definition the next Begin() decodes by: its calibrations, and
    // its names and units for the store's channel table.
    void SetDefinition(const SpacecraftDefinition& definition) { definition_ = definition; }
    const SpacecraftDefinition& Definition() const { return definition_; }
    // Gives the tables as they are the definition's names, units and
    // labels; only for a definition with the calibrations they were
    // decoded by.
    void Relabel() { WriteDefinition(); }
    // How Push() pairs FENDs into frames; Paired unless set. With Resync a
    // too-long frame is always dropped and a frame the stream leaves open at
    // Finish() is dropped too, as a live link's framing drops them.
    void SetFraming(Framing framing) { framing_ = framing; }
    // A live session starts fresh tables when one is full: with this set, a
    // frame that finds a table full is not reported, Push() returns
    // TableFull right after it, and the frame can be decoded again from its
    // opening FEND into emptied tables. Bytes after it in that block are not
    // consumed.
    void SetTableFullStops(bool stops) { tableFullStops_ = stops; }

    // A new stream into emptied tables: counters zeroed, no current
    // timestamp, the reader outside any frame. The frame buffer keeps its
    // bytes, as it does between the logs of one process.
    void Begin();
    // The current limit states go on from `states` (a stream split in
    // parts is one stream to its limits); call after Begin().
    void ContinueLimits(const std::array<LimitPersistence, kChannelCount + 1>& states)
    {
        state_.Limits = states;
    }
    // Empties the store's tables without starting a stream: a log that was
    // never decoded shows nothing of the one before.
    void ClearTables() { store_.ResetRun(); }
    // Fills the tables with an archived pass, as its decode left them.
    RestoreOutcome Restore(const ArchivedPass& pass) { return RestorePass(pass, store_); }
    // Decodes every frame the bytes complete.
    PushStatus Push(std::span<const std::uint8_t> bytes);
    // The stream has ended: a frame it cut off is decoded as such.
    PushStatus Finish();
    // Decodes a frame collected by a framer of the caller's: `content` (at
    // most 511 bytes) as if read from `offset` (its opening FEND) up to
    // `endOffset`. Returns Continue, Cancelled or TableFull.
    PushStatus PushFrame(std::span<const std::uint8_t> content, std::uint64_t offset,
                         std::uint64_t endOffset);
    // A live stream's new connection: the reader starts afresh, outside any
    // frame and with no escape pending. Tables, the current timestamp and
    // the frame buffer stay as they are.
    void StartConnection();

    const TelemetryStore& Store() const { return store_; }
    const KissFrameReader& Reader() const { return reader_; }
    // For driving the reader alone (its tests); decoding goes through Push().
    KissFrameReader& Reader() { return reader_; }
    const DecodeState& State() const { return state_; }
    // Frames ended so far in this stream (decoded or dropped as too long).
    std::uint64_t FrameCount() const { return frames_; }
    std::uint64_t TooLongCount() const { return tooLongFrames_; }
    // Bytes of the stream consumed so far.
    std::uint64_t StreamOffset() const;
    // What the framing met besides frames: empty, cut and too-long frames,
    // dropped and skipped bytes.
    FramingCounts FramingCounted() const;

private:
    void WriteDefinition();
    enum class FrameEnd { Continue, Cancelled, TableFull };
    FrameEnd FrameEnded(bool endOfStream);
    static PushStatus StatusOf(FrameEnd end);
    // The reader's sink for frames that end inside the stream; it keeps why
    // it stopped the reader, if it did.
    static bool FrameEndedInStream(void* decoder);
    // Where a frame stood in the stream and where its bytes are.
    struct FramePlace {
        std::uint64_t Offset = 0;
        bool EscapeAtStart = false;
        const std::uint8_t* Bytes = nullptr;  // the command byte
    };
    FramePlace ReaderPlace() const;
    PushStatus PushResync(std::span<const std::uint8_t> bytes);
    void TooLongFrameEnded(bool endOfStream, const FramePlace& place);
    void Observe(FrameVerdict& verdict, const FramePlace& place);
    bool ProgressAllows() const;

    TelemetryStore& store_;
    SpacecraftDefinition definition_ = BuiltInDefinition();
    KissFrameReader reader_;
    Framing framing_ = Framing::Paired;
    ResyncFramer framer_;
    DecodeState state_;
    FrameIndex* index_ = nullptr;
    FrameObserver observer_ = nullptr;
    void* observerContext_ = nullptr;
    ProgressCallback progress_ = nullptr;
    void* progressContext_ = nullptr;
    TooLongFrame tooLong_ = TooLongFrame::EndsStream;
    bool tableFullStops_ = false;
    FrameEnd stoppedBy_ = FrameEnd::Continue;
    std::uint64_t frames_ = 0;
    std::uint64_t tooLongFrames_ = 0;
};

}  // namespace corvane
