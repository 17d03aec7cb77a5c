// SPDX-License-Identifier: GPL-3.0-or-later
// RecordPanel: the main window's controls that show one record: the
// timestamp, address and hex-line boxes of the top row, the "Telemetry"
// frame with each channel's name, value and unit and the EDAC count, and
// the lamps of the two status bytes. The frame's option buttons choose the
// channel the chart follows; the address box also tells what went wrong.
//
// The controls live in the window's client area, under the names and at
// the places the window has always given them.
#pragma once

#include <QDateTime>
#include <QObject>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/limit_state.h"
#include "model/spacecraft_definition.h"
#include "ui/common/status_captions.h"

QT_BEGIN_NAMESPACE
class QFrame;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;
QT_END_NAMESPACE

namespace corvane {

class ClientArea;
struct HeldReading;
class ElidedLineEdit;
class Shape;
struct FrameRecord;
struct TelemetryStore;

// The row along the window's top, in twips: the panel's boxes, then the
// window's record slider and position.
inline constexpr int kTopRowTop = 120;
inline constexpr int kTopRowHeight = 285;

class RecordPanel : public QObject {
    Q_OBJECT
public:
    explicit RecordPanel(QObject* parent);

    // The controls are built into the client area in two steps, so that
    // the focus chain runs along the whole top row, the window's slider
    // and position included, before it enters the frames.
    void BuildTopRowBoxes(QWidget* area);
    void BuildFrames(QWidget* area);
    // The address and hex-line boxes take a third of the window's extra
    // width each; the window gives the last third to the record slider
    // right of them.
    void ShareExtraWidth(ClientArea& area) const;

    // The channels' names and units, and the lamps' captions and good
    // states, of the store's definition; the first values are cleared.
    void ShowChannelNames(const TelemetryStore& store);
    // Record `n` of the store, kept within its tables.
    void ShowRecord(const TelemetryStore& store, int n);
    // "View / Hold Last Values": each value box shows its channel's latest
    // sample at or before the record, the EDAC box and lamps the latest
    // status frame's, greyed where they come from an earlier record, with
    // that record and its age as the tool tip. Off: every box shows the
    // record's own values. The record shown last is shown again.
    void SetHoldLastValues(bool hold);
    // Blank boxes and grey lamps: nothing here is a reading.
    void ShowNoRecord();

    // The option buttons, for the chart's selection that watches them.
    const std::array<QRadioButton*, kChannelCount>& Options() const { return Option1; }
    // The channel whose option button is checked, if any.
    std::optional<int> CheckedChannel() const;
    // Checks the option button of `channel`; ChannelChosen follows only
    // when it was not checked already.
    void SelectChannel(int channel);
    // The value box of `channel` stands out from the others.
    void HighlightChannel(int channel);

    // The address box: words (status addresses, what went wrong), or that a
    // file could not be written, its path elided before the words are.
    void SetAddressText(std::string_view text);
    void ShowCannotWrite(const std::string& path);
    // A live session's channel has had no sample since `since`: its caption
    // turns grey and italic and says so in its tooltip; nullopt: fresh.
    void MarkStale(int channel, const std::optional<QDateTime>& since);

signals:
    // A click on an option button, also on the checked one, or a selection
    // by the program that changed it.
    void ChannelChosen(int channel);

private:
    void BuildTelemetryFrame(QWidget* area);
    void BuildStatusFrames(QWidget* area);
    void ShowNoStatus();
    void ShowLampCaptions(const SpacecraftDefinition& definition);
    void ShowOwnLimitMarks(const TelemetryStore& store, const FrameRecord& record);
    void ShowLimitMark(QFrame* mark, std::optional<LimitState> state);
    void ShowStatus(int status1, int status2);
    void ShowHeldReadings(const TelemetryStore& store, int n);
    // Shows `text` in `box`, greyed and explained when it was held from
    // `reading` of an earlier record.
    static void ShowBoxText(QLineEdit* box, const QString& text, const HeldReading* reading,
                            int record);

    // The controls, under the names the window has always given them.
    QLineEdit* Text3_0 = nullptr;
    ElidedLineEdit* Text3_3 = nullptr;
    QLineEdit* Text6 = nullptr;
    QGroupBox* Frame2 = nullptr;
    std::array<QRadioButton*, kChannelCount> Option1{};
    std::array<QLabel*, kChannelCount> Label1{};
    std::array<QLineEdit*, kChannelCount> Text1{};
    std::array<QLabel*, kChannelCount> Label2{};
    QLineEdit* Text5 = nullptr;
    // Beside each value box, the shown value's limit state; hidden where
    // the value has none or is not the record's.
    std::array<QFrame*, kChannelCount> limitMarks_{};
    QFrame* edacMark_ = nullptr;
    std::array<Shape*, kStatusLampCount> Shape1{};
    // Which state of each bit is good, by status byte and lamp.
    decltype(SpacecraftDefinition::Bits) bits_ = BuiltInDefinition().Bits;
    std::array<Shape*, kStatusLampCount> Shape2{};
    QButtonGroup* optionGroup_ = nullptr;
    bool holdLastValues_ = false;
    // The record shown last, to show it again when the view changes.
    const TelemetryStore* shownStore_ = nullptr;
    int shownRecord_ = 0;
};

}  // namespace corvane
