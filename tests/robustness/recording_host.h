// A decode host that stands in for the window and remembers what the run
// told it, so a test can check the pointer, the address box and the refresh.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "decode/decode_host.h"

namespace corvane::testing {

class RecordingHost final : public DecodeHost {
public:
    explicit RecordingHost(bool writeTlm = true, std::string callSign = "QX7ZB")
        : writeTlm_(writeTlm), callSign_(std::move(callSign))
    {
    }

    void SetBusy(bool on) override { busy = on; }
    void SetAddressText(std::string_view text) override { address = text; }
    void ProcessPendingEvents() override
    {
        ++eventCalls;
        if (onEvents) {
            onEvents();
        }
    }
    bool IsTlmChecked() const override { return writeTlm_; }
    std::string CallSign() const override { return callSign_; }
    // The window's refresh turns the pointer back to normal, as here.
    void EndOfRunRefresh() override
    {
        ++refreshes;
        busy = false;
    }

    bool busy = false;
    std::string address;
    long eventCalls = 0;
    int refreshes = 0;
    std::function<void()> onEvents;  // what the user does while the run yields

private:
    bool writeTlm_;
    std::string callSign_;
};

}  // namespace corvane::testing
