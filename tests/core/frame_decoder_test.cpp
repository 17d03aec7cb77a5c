// SPDX-License-Identifier: GPL-3.0-or-later
// The frame decoder: timestamp, data and status frames, the addresses and
// SSIDs that make a status frame, the record-numbering rule at the end of a
// log, and the stale bytes a short frame sees.
#include <gtest/gtest.h>

#include <string>

#include "decode/frame_decoder.h"
#include "model/spacecraft_definition.h"
#include "tests/core/test_support.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::DataFrame;
using testing::KissFrame;
using testing::StatusFields;
using testing::StatusFrame;
using testing::TimestampFrame;

// Fixture that decodes into one store kept for the whole test, so a second Decode call runs
// against what the first one left behind.
class FrameDecoderTest : public ::testing::Test {
protected:
    RunResult Decode(const Bytes& log)
    {
        // The host is replaced before each run, so events, refreshes and addressHistory describe
        // only the latest Decode, while the store is deliberately not replaced.
        host = testing::RecordingHost{/*writeTlm=*/false};
        return testing::DecodeBytes(*store, host, dir, log, "log.kss");
    }

    // Tests number records from 1, matching RecordCount, so Record(1) is the first record a run
    // opens.
    const FrameRecord& Record(int r) const { return store->Records[static_cast<std::size_t>(r)]; }

    testing::ScratchDir dir;
    std::unique_ptr<TelemetryStore> store = testing::NewStore();
    testing::RecordingHost host{/*writeTlm=*/false};
};

// The byte is shifted right by the given count, so bit 0 is lost: 0x9A and 0x9B both give 0x4D,
// 'M'; 0xFF shifted by 1 gives 0x7F and by 2 gives 0x3F.
TEST(AddressCharTest, ShiftsRightAndDropsBitZero)
{
    EXPECT_EQ(AddressChar(0x9A, 1), 'M');
    EXPECT_EQ(AddressChar(0x9B, 1), 'M');
    EXPECT_EQ(AddressChar(0x40, 1), ' ');
    EXPECT_EQ(AddressChar(0xFF, 1), '\x7F');
    EXPECT_EQ(AddressChar(0xFF, 2), '\x3F');
}

// Values below 0x10 keep a leading zero and letters come out uppercase.
TEST(Hex2Test, AlwaysTwoUppercaseDigits)
{
    EXPECT_EQ(Hex2(0x00), "00");
    EXPECT_EQ(Hex2(0x0A), "0A");
    EXPECT_EQ(Hex2(0x0F), "0F");
    EXPECT_EQ(Hex2(0xC0), "C0");
    EXPECT_EQ(Hex2(0xFF), "FF");
}

// Samples are numbered from 1 per channel, so the first sample of channel 3 lands in
// SampleTable[3][1], and the record's channel 3 value is that same calibrated number.
TEST_F(FrameDecoderTest, DataFrameAddsOneSampleAndOneRecord)
{
    Decode(DataFrame(3, 0x80));
    EXPECT_EQ(store->RecordCount, 1);
    EXPECT_EQ(store->SampleCount[3], 1);
    EXPECT_NEAR(store->SampleTable[3][1], 1.8567496, 1e-12);
    EXPECT_EQ(Record(1).Value[3], store->SampleTable[3][1]);
    EXPECT_EQ(HexLineText(Record(1)), "03 80              [data frame channel #3]");
    // A data frame sets only its own channel and hex line.
    EXPECT_EQ(Record(1).Edac, 0);
    EXPECT_EQ(StatusText(Record(1).Status1), "");
    EXPECT_EQ(StatusText(Record(1).Status2), "");
    // Every channel other than 3 must keep a zero value and no samples.
    for (int c = 0; c < kChannelCount; ++c) {
        if (c != 3) {
            EXPECT_EQ(Record(1).Value[c], 0.0) << "channel " << c;
            EXPECT_EQ(store->SampleCount[c], 0) << "channel " << c;
        }
    }
    EXPECT_EQ(store->StatusFrameCount, 0);
    // The run empties the box; no frame fills it.
    EXPECT_EQ(host.addressHistory, std::vector<std::string>{""});
}

// Channels 0 to 6 each get one frame with raw 200; the frames with channel bytes 7, 0xFF and 0xC0
// open no record, which is why RecordCount stays at 7.
TEST_F(FrameDecoderTest, EveryChannelBelowSevenIsStoredAndChannelSevenUpIgnored)
{
    Bytes log;
    for (int c = 0; c < kChannelCount; ++c) {
        log = Concat({log, DataFrame(c, 200)});
    }
    log = Concat({log, DataFrame(7, 0x10), DataFrame(0xFF, 0x10), DataFrame(0xC0, 0x10)});
    Decode(log);
    EXPECT_EQ(store->RecordCount, 7);
    for (int c = 0; c < kChannelCount; ++c) {
        EXPECT_EQ(store->SampleCount[c], 1) << "channel " << c;
        EXPECT_EQ(store->SampleTable[c][1], CalibrateSample(c, 200)) << "channel " << c;
        // Each data frame opens its own record, so channel c's frame is record c + 1.
        EXPECT_EQ(Record(c + 1).Value[c], CalibrateSample(c, 200)) << "channel " << c;
    }
    // Together with the loop above, this pins channel 0's calibration of raw 200 to 0.0.
    EXPECT_EQ(store->SampleTable[0][1], 0.0);
    EXPECT_EQ(HexLineText(Record(7)), "06 C8              [data frame channel #6]");
}

// A data frame needs exactly command 0x00, a channel byte and a value byte; each rejected frame
// still counts as one host event, giving 3.
TEST_F(FrameDecoderTest, OnlyThreeContentBytesWithCommandZeroMakeADataFrame)
{
    Decode(Concat({KissFrame({0x00, 0x03}),              // one byte after the command byte
                   KissFrame({0x00, 0x03, 0x80, 0x81}),  // one byte too many
                   KissFrame({0x01, 0x03, 0x80})}));     // another command byte
    EXPECT_EQ(store->RecordCount, 0);
    EXPECT_EQ(store->SampleCount[3], 0);
    EXPECT_EQ(host.events, 3);
}

// The reference status frame carries 21 content bytes between its FENDs: the command byte, two
// seven-byte addresses, control 0x03, PID 0xF0, and then EDAC 0x01 0x2C and the status bytes 0x81
// and 0x05.
TEST_F(FrameDecoderTest, StatusFrameFromTheReferenceStream)
{
    const Bytes stream = {0xC0, 0x00, 0x9A, 0x84, 0x98, 0x86, 0xA8, 0x98, 0x60, 0xA0, 0x82, 0x86,
                          0xA6, 0x82, 0xA8, 0x61, 0x03, 0xF0, 0x01, 0x2C, 0x81, 0x05, 0xC0};
    Decode(stream);
    // FramePos is the content length plus one, 21 + 1 = 22, which is the position the terminating
    // FEND is written to.
    EXPECT_EQ(testing::ReaderOf(*store).FramePos(), 22);
    EXPECT_EQ(store->StatusFrameCount, 1);
    EXPECT_EQ(store->RecordCount, 1);
    // The EDAC is 0x01 * 256 + 0x2C = 300, and the status bytes print in decimal as 129 and 5.
    EXPECT_EQ(Record(1).Edac, 300);
    EXPECT_EQ(StatusText(Record(1).Status1), "129");
    EXPECT_EQ(StatusText(Record(1).Status2), "5");
    EXPECT_EQ(HexLineText(Record(1)), "01 2C 81 05      [status frame]");
    // A status frame leaves every channel value at zero.
    EXPECT_EQ(Record(1).Value, (std::array<double, kChannelCount>{}));
    // The box shows the source first and then the destination.
    EXPECT_EQ(host.address, "PACSAT -> MBLCTL");
    // The helper builds the same bytes.
    EXPECT_EQ(StatusFrame(), stream);
}

// 0xFF 0xFF reads as 65535, so the EDAC is taken as an unsigned 16-bit value.
TEST_F(FrameDecoderTest, EdacIsSixteenBitsHighByteFirst)
{
    Decode(StatusFrame({.edac = 0xFFFF, .status1 = 0, .status2 = 255}));
    EXPECT_EQ(Record(1).Edac, 65535);
    EXPECT_EQ(StatusText(Record(1).Status1), "0");
    EXPECT_EQ(StatusText(Record(1).Status2), "255");
    EXPECT_EQ(HexLineText(Record(1)), "FF FF 00 FF      [status frame]");
}

// One address variation: a test name, the StatusFrame fields it overrides, and whether the decoder
// should still count the frame as a status frame.
struct AddressCase {
    const char* name;
    StatusFields fields;
    bool isStatus;
};

class StatusAddressTest : public ::testing::TestWithParam<AddressCase> {};

// Each case builds its own store and host. Only the default addresses with both SSIDs zero may
// count as a status frame, open a record and fill the address box.
TEST_P(StatusAddressTest, OnlyPacsatToMblctlWithSsidZeroIsAStatusFrame)
{
    testing::ScratchDir dir;
    auto store = testing::NewStore();
    testing::RecordingHost host{/*writeTlm=*/false};
    testing::DecodeBytes(*store, host, dir, StatusFrame(GetParam().fields), "log.kss");
    EXPECT_EQ(store->StatusFrameCount, GetParam().isStatus ? 1 : 0);
    EXPECT_EQ(store->RecordCount, GetParam().isStatus ? 1 : 0);
    EXPECT_EQ(host.address, GetParam().isStatus ? "PACSAT -> MBLCTL" : "");
}

// The name generator labels each instance with its case name, so a failure shows which variation
// it was.
INSTANTIATE_TEST_SUITE_P(
    Addresses, StatusAddressTest,
    ::testing::Values(AddressCase{"Plain", {}, true},
                      AddressCase{"SourceSsid1", {.sourceSsid = 1}, false},
                      AddressCase{"SourceSsid15", {.sourceSsid = 15}, false},
                      AddressCase{"DestinationSsid3", {.destinationSsid = 3}, false},
                      AddressCase{"LowerCaseSource", {.source = "pacsat"}, false},
                      AddressCase{"ShortSource", {.source = "PACSA"}, false},
                      AddressCase{
                          "SwappedAddresses", {.destination = "PACSAT", .source = "MBLCTL"}, false},
                      AddressCase{"OtherDestination", {.destination = "QST"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// StatusContent indexes the content after the opening FEND: 0 is the command byte, 7 is the
// destination SSID byte and 14 is the source SSID byte, with address characters in between.
TEST_F(FrameDecoderTest, SsidByteBitsSevenAndZeroAndAddressBitZeroAreIgnored)
{
    Bytes content = testing::StatusContent();
    content[7] = 0xE1;   // destination SSID byte: bits 7 and 0 set, SSID 0
    content[14] = 0x80;  // source SSID byte: bit 7 set, SSID 0
    content[1] |= 0x01;  // bit 0 of an address character is dropped
    Decode(KissFrame(content));
    EXPECT_EQ(store->StatusFrameCount, 1);
}

// The text runs from after the first 0xF0 to the frame's end, keeping later 0xF0 and high bytes;
// the 'x' in front is dropped, and the following data frame's sample 1 gets the same text.
TEST_F(FrameDecoderTest, TimestampTextIsWhatFollowsTheFirstF0)
{
    Decode(Concat({KissFrame({0x09, 'x', 0xF0, 'a', 0xF0, 'b', 0xB0}), DataFrame(1, 10)}));
    EXPECT_EQ(store->TimeFrameCount, 1);
    EXPECT_EQ(testing::TimestampOf(*store, 1),
              "a\xF0"
              "b\xB0");
    EXPECT_EQ(testing::SampleTimestampOf(*store, 1),
              "a\xF0"
              "b\xB0");
}

// With no 0xF0 the text is stored with a "Time " prefix, so both frames come out in the same "Time
// ..." form; the two data frames open the only two records.
TEST_F(FrameDecoderTest, TimestampFrameWithoutF0ReadsTheDateItStartsWith)
{
    Decode(Concat({TimestampFrame("Time 2008-03-28 10:00:00 UTC"), DataFrame(1, 10),
                   KissFrame(testing::BytesOf("\x09"
                                              "2018-12-11 17:05:31.370 UTC")),
                   DataFrame(1, 11)}));
    EXPECT_EQ(store->TimeFrameCount, 2);
    EXPECT_EQ(store->RecordCount, 2);
    EXPECT_EQ(testing::TimestampOf(*store, 1), "Time 2008-03-28 10:00:00 UTC");
    EXPECT_EQ(testing::TimestampOf(*store, 2), "Time 2018-12-11 17:05:31.370 UTC");
}

TEST_F(FrameDecoderTest, LaterFramesCarryTheLatestTimestamp)
{
    Decode(Concat({DataFrame(1, 1), TimestampFrame("A"), StatusFrame(), DataFrame(1, 2),
                   TimestampFrame("B"), DataFrame(2, 3)}));
    EXPECT_EQ(store->TimeFrameCount, 2);
    EXPECT_EQ(store->RecordCount, 4);  // timestamp frames open no record
    // Record 1 precedes any timestamp frame, so its text is empty.
    EXPECT_EQ(testing::TimestampOf(*store, 1), "");
    EXPECT_EQ(testing::TimestampOf(*store, 2), "A");
    EXPECT_EQ(testing::TimestampOf(*store, 3), "A");
    EXPECT_EQ(testing::TimestampOf(*store, 4), "B");
    // Sample timestamps are shared by all channels: sample 1 of channel 2
    // overwrote the entry that sample 1 of channel 1 wrote.
    EXPECT_EQ(testing::SampleTimestampOf(*store, 1), "B");
    // Channel 1's second sample came from DataFrame(1, 2), which was decoded while "A" was
    // current.
    EXPECT_EQ(testing::SampleTimestampOf(*store, 2), "A");
}

TEST_F(FrameDecoderTest, TimestampFrameGoesOnToTheAddressStep)
{
    // A 0x09 frame whose addresses are MBLCTL and PACSAT is also a status
    // frame; its timestamp is the four bytes after the 0xF0.
    Bytes content = testing::StatusContent();
    // Changing only the command byte to 0x09 makes the reference status content a timestamp frame
    // as well.
    content[0] = 0x09;
    Decode(KissFrame(content));
    EXPECT_EQ(store->TimeFrameCount, 1);
    EXPECT_EQ(store->StatusFrameCount, 1);
    EXPECT_EQ(testing::TimestampOf(*store, 1), "\x01\x2C\x81\x05");
}

TEST_F(FrameDecoderTest, CutOffTimestampWithAStaleF0AtItsEndHasAnEmptyText)
{
    // The cut-off frame's terminator position still holds the 0xF0 of the
    // frame before it; the text after it is empty, not negative in length.
    Decode(Concat({KissFrame({0x09, 0x41, 0xF0, 'x'}), Bytes{0xC0, 0x09, 0x41}}));
    // The cut-off frame holds two bytes, so FramePos is 3, and it is still counted as a timestamp
    // frame, for a total of 2.
    EXPECT_EQ(testing::ReaderOf(*store).FramePos(), 3);
    EXPECT_EQ(store->TimeFrameCount, 2);
}

// The trailing frame has no closing FEND. Decoded at the log's end it opens no record, so it
// overwrites record 1's channel 2 value and hex line while the status frame's EDAC stays 300.
TEST_F(FrameDecoderTest, CutOffDataFrameWritesIntoThePreviousRecord)
{
    const auto result = Decode(Concat({StatusFrame(), Bytes{0xC0, 0x00, 0x02, 0x40}}));
    EXPECT_TRUE(result.IsComplete());
    EXPECT_EQ(store->RecordCount, 1);
    EXPECT_EQ(store->SampleCount[2], 1);
    EXPECT_EQ(store->StatusFrameCount, 1);
    EXPECT_EQ(Record(1).Edac, 300);
    EXPECT_EQ(Record(1).Value[2], CalibrateSample(2, 0x40));
    EXPECT_EQ(HexLineText(Record(1)), "02 40              [data frame channel #2]");
    EXPECT_EQ(host.refreshes, 1);
}

// The status frame missing its closing FEND fills record 1, which the data frame opened, instead
// of opening record 2, so that record holds both the channel 4 value and EDAC 7.
TEST_F(FrameDecoderTest, CutOffStatusFrameWritesIntoThePreviousRecord)
{
    Bytes cut = StatusFrame({.edac = 7});
    cut.pop_back();
    Decode(Concat({TimestampFrame("T1"), DataFrame(4, 100), cut}));
    EXPECT_EQ(store->RecordCount, 1);
    EXPECT_EQ(store->StatusFrameCount, 1);
    EXPECT_EQ(Record(1).Edac, 7);
    EXPECT_EQ(Record(1).Value[4], CalibrateSample(4, 100));
    EXPECT_EQ(HexLineText(Record(1)), "00 07 81 05      [status frame]");
    EXPECT_EQ(testing::TimestampOf(*store, 1), "T1");
}

// The 0x00 before the first FEND is skipped. With no earlier record, the cut-off frame opens
// record 1 rather than writing into a record that does not exist.
TEST_F(FrameDecoderTest, FirstCountingFrameCutOffOpensRecordOne)
{
    Decode(Bytes{0x00, 0xC0, 0x00, 0x02, 0x40});
    EXPECT_EQ(store->RecordCount, 1);
    EXPECT_EQ(store->SampleCount[2], 1);
    EXPECT_EQ(Record(1).Value[2], CalibrateSample(2, 0x40));
}

// Empty frames leave the status frame's bytes in the buffer, so each one decodes again as a status
// frame with EDAC 42 and opens a new record: 1 + 2 = 3.
TEST_F(FrameDecoderTest, EmptyFrameAfterAStatusFrameCountsAgain)
{
    Decode(Concat({StatusFrame({.edac = 42}), Bytes{0xC0, 0xC0}, Bytes{0xC0, 0xC0}}));
    EXPECT_EQ(store->StatusFrameCount, 3);
    EXPECT_EQ(store->RecordCount, 3);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(Record(r).Edac, 42) << "record " << r;
        EXPECT_EQ(HexLineText(Record(r)), "00 2A 81 05      [status frame]") << "record " << r;
    }
}

TEST_F(FrameDecoderTest, OneByteFrameAfterAStatusFrameOverwritesTheAddress)
{
    // Its terminator lands on position 2, the first destination character.
    Decode(Concat({StatusFrame(), KissFrame({0x00})}));
    EXPECT_EQ(store->StatusFrameCount, 1);
    // The overwritten destination character stops the second frame from counting as a status
    // frame.
    EXPECT_EQ(store->RecordCount, 1);
}

TEST_F(FrameDecoderTest, TwoByteFrameCutOffReadsTheRestOfAnEarlierStatusFrame)
{
    // Not a data frame (FramePos 3): decoded as an address frame whose
    // positions 3..21 still hold the status frame's bytes.
    Decode(Concat({StatusFrame({.edac = 9}), Bytes{0xC0, 0x00, 0x9A}}));
    // The second status count comes from the stale bytes, and by the end-of-log rule the cut-off
    // frame adds no record.
    EXPECT_EQ(store->StatusFrameCount, 2);
    EXPECT_EQ(store->RecordCount, 1);
}

// The second run resets the counts but not the frame buffer, so its empty frame re-reads the first
// run's status bytes and opens a record with EDAC 11.
TEST_F(FrameDecoderTest, FrameBufferCarriesOverIntoTheNextRun)
{
    Decode(StatusFrame({.edac = 11}));
    Decode(Bytes{0xC0, 0xC0});
    EXPECT_EQ(store->StatusFrameCount, 1);
    EXPECT_EQ(store->RecordCount, 1);
    EXPECT_EQ(Record(1).Edac, 11);
}

// The first run fills counts, timestamps, values and hex lines, and all of them must be gone after
// the second run.
TEST_F(FrameDecoderTest, SecondRunStartsAfresh)
{
    Decode(Concat({TimestampFrame("first"), StatusFrame(), DataFrame(1, 50), DataFrame(2, 60),
                   DataFrame(2, 61)}));
    ASSERT_EQ(store->RecordCount, 4);
    Decode(Concat({DataFrame(3, 70)}));
    EXPECT_EQ(store->RecordCount, 1);
    EXPECT_EQ(store->StatusFrameCount, 0);
    EXPECT_EQ(store->TimeFrameCount, 0);
    // Only channel 3 has a sample in the second run.
    EXPECT_EQ(store->SampleCount, (std::array<std::int16_t, kChannelCount>{0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(testing::TimestampOf(*store, 1), "");
    EXPECT_EQ(Record(1).Value[1], 0.0);
    EXPECT_EQ(Record(2).Value[2], 0.0);
    EXPECT_EQ(Record(1).Edac, 0);
    EXPECT_EQ(HexLineText(Record(2)), "");
}

// The three events are the data frame, the status frame and the empty frame; the "KISS ON" and
// "noise" bytes outside frames add none.
TEST_F(FrameDecoderTest, WindowYieldsOncePerFrameNotPerSkippedByte)
{
    const auto result =
        Decode(Concat({testing::BytesOf("KISS ON\r\n"), DataFrame(1, 1), testing::BytesOf("noise"),
                       StatusFrame(), Bytes{0xC0, 0xC0}}));
    EXPECT_TRUE(result.IsComplete());
    EXPECT_EQ(host.events, 3);
    EXPECT_EQ(host.refreshes, 1);
}

TEST_F(FrameDecoderTest, AddressBoxIsSetOnlyByStatusFrames)
{
    Decode(Concat({DataFrame(1, 1), TimestampFrame("x")}));
    // The first run only empties the box, because data and timestamp frames never set it.
    EXPECT_EQ(host.addressHistory, std::vector<std::string>{""});
    Decode(Concat({StatusFrame(), StatusFrame()}));
    ASSERT_FALSE(host.addressHistory.empty());
    EXPECT_EQ(host.address, "PACSAT -> MBLCTL");
}

}  // namespace
}  // namespace corvane
