// SPDX-License-Identifier: GPL-3.0-or-later
// A decode host that stands in for the main window and remembers every call
// of the run, so a test can check the pointer, the address box, the event
// pumping and the refresh. Header-only: the fuzz targets use it too and link
// nothing of the tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runs/decode_run.h"
#include "runs/run_host.h"
#include "runs/run_texts.h"

namespace corvane::testing {

class RecordingHost final : public RunHost {
public:
    // Checked unless told otherwise: most runs under test should write the files.
    explicit RecordingHost(bool writeTlm = true, std::string callSign = "QX7ZB")
        : tlmAtStart(writeTlm), tlmAtEnd(writeTlm), callSign(std::move(callSign))
    {
    }

    void RunStarted() override
    {
        busy = true;
        ++busyOn;
    }
    // The address box as the window keeps it.
    void LogOpened() override { ShowAddress({}); }
    void StatusFramesSeen() override { ShowAddress(kStatusAddressText); }
    bool FrameDecoded(std::uint64_t /*bytesDone*/, std::uint64_t /*bytesTotal*/) override
    {
        ++events;
        if (onEvents) {
            onEvents();
        }
        return true;
    }
    // The run reads the mark once at its start and once at its end.
    bool WriteTlm() const override { return tlmReads++ == 0 ? tlmAtStart : tlmAtEnd; }
    bool IsTlmChecked() const { return WriteTlm(); }
    std::string CallSign() const override { return callSign; }
    // A decoded log refreshes the window, which also gives back the normal
    // pointer; any other end only gives back the pointer.
    void RunEnded(const RunResult& result) override
    {
        if (const std::string words = OutcomeText(result); !words.empty()) {
            ShowAddress(words);
        }
        busy = false;
        ++(result.LogDecoded ? refreshes : busyOff);
    }

    void CheckTlm(bool on) { tlmAtStart = tlmAtEnd = on; }

    // The check mark as read at the start and at the end of a run.
    bool tlmAtStart;
    bool tlmAtEnd;
    std::string callSign;

    std::string address;
    std::vector<std::string> addressHistory;
    bool busy = false;
    int busyOn = 0;
    int busyOff = 0;
    long events = 0;
    int refreshes = 0;
    mutable int tlmReads = 0;
    std::function<void()> onEvents;  // what the user does while the run yields

private:
    void ShowAddress(std::string_view text)
    {
        address = text;
        addressHistory.emplace_back(text);
    }
};

}  // namespace corvane::testing
