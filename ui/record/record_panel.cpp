// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/record/record_panel.h"

#include <QButtonGroup>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>

#include "model/telemetry_store.h"
#include "output/number_format.h"
#include "runs/held_readings.h"
#include "runs/run_texts.h"
#include "ui/common/client_area.h"
#include "ui/common/cp1252_text.h"
#include "ui/common/elided_line_edit.h"
#include "ui/common/file_names.h"
#include "ui/common/limit_state_words.h"
#include "ui/common/shape.h"
#include "ui/common/timestamp_views.h"
#include "ui/common/window_controls.h"
#include "ui/common/window_style.h"

namespace corvane {
namespace {

// The panel's part of the top row, in twips: the timestamp box is wide
// enough for a timestamp with milliseconds and the address box for
// "PACSAT -> MBLCTL"; the hex-line box gives up what the window's slider
// and position need, and the address box gets what is left for the paths
// it may show.
constexpr int kTimestampLeft = 120;
constexpr int kTimestampWidth = 2715;
constexpr int kAddressLeft = 2910;
constexpr int kAddressWidth = 2265;
constexpr int kHexLineLeft = 5250;
constexpr int kHexLineWidth = 3420;
// The rows of the frames, in twips.
constexpr int kRowTop = 360;
// Each row sits this far below the one above; RowTop(k) gives row k's top.
constexpr int kRowPitch = 240;
constexpr int kLampWidth = 375;
constexpr int kLampHeight = 135;
constexpr int kCaptionHeight = 255;
// Naming the channels afresh clears only the first value boxes; the others
// keep their values until the next record shows, as they always have.
constexpr int kChannelsClearedOnNaming = 4;

constexpr const char* kNoTimestampText = "no timestamp";

// Row 0 starts at kRowTop; row 3 at 360 + 3 * 240 = 1080.
int RowTop(int k) { return kRowTop + kRowPitch * k; }

// The limit mark: a small square left of its value box, where the
// selected channel's highlight (the box's background) never reaches.
constexpr int kMarkLeft = 2415;
constexpr int kMarkSide = 90;
constexpr int kMarkTopInBox = 97;
// Marks start hidden; ShowLimitMark shows one and sets its Window colour, which autoFillBackground
// paints.
QFrame* MakeMark(QWidget* frame, const QString& name, int boxTop)
{
    auto* mark =
        MakeControl<QFrame>(frame, name, kMarkLeft, boxTop + kMarkTopInBox, kMarkSide, kMarkSide);
    mark->setAutoFillBackground(true);
    mark->hide();
    return mark;
}

// One status byte's lamps and their captions, from bit 7 down; the
// definition names them.
std::array<Shape*, kStatusLampCount> BuildLamps(QGroupBox* frame, const char* lampName,
                                                const char* captionName, int lampLeft,
                                                int captionLeft, int captionWidth)
{
    // The lamp sits in the middle of its caption's height.
    constexpr int kLampOffset = (kCaptionHeight - kLampHeight) / 2;
    std::array<Shape*, kStatusLampCount> lamps{};
    for (int k = 0; k < kStatusLampCount; ++k) {
        // Lamp and caption share row k; the lamp is moved down by kLampOffset, (255 - 135) / 2 =
        // 60, to centre it on the caption.
        lamps[k] = MakeControl<Shape>(frame, ArrayName(lampName, k), lampLeft,
                                      RowTop(k) + kLampOffset, kLampWidth, kLampHeight);
        // Captions are created empty; ShowLampCaptions fills them later, finding them by this
        // array name.
        MakeControl<QLabel>(frame, ArrayName(captionName, k), captionLeft, RowTop(k), captionWidth,
                            kCaptionHeight);
    }
    UseRegularFont(frame);
    return lamps;
}

// Lamp k shows bit 7 - k of the status byte: green in its good state.
void ShowLamps(const std::array<Shape*, kStatusLampCount>& lamps, int status,
               const std::array<StatusBitDefinition, kStatusLampCount>& bits)
{
    for (int k = 0; k < kStatusLampCount; ++k) {
        // 0x80 >> k selects bit 7 - k: lamp 0 tests 0x80, lamp 7 tests 0x01.
        const bool set = (status & (0x80 >> k)) != 0;
        // Good when the bit's state matches the definition's good state: a clear bit is good
        // exactly when Good is not Set.
        const bool good = set == (bits[static_cast<std::size_t>(k)].Good == GoodState::Set);
        lamps[k]->SetFillColour(QColor::fromRgb(good ? kLampOnColour : kLampOffColour));
    }
}

}  // namespace

RecordPanel::RecordPanel(QObject* parent) : QObject(parent) {}

void RecordPanel::BuildTopRowBoxes(QWidget* area)
{
    const QColor timestampText = QColor::fromRgb(kTimestampTextColour);
    Text3_0 = MakeButtonFaceBox(area, "Text3_0", kTimestampLeft, kTopRowTop, kTimestampWidth,
                                kTopRowHeight, timestampText);
    Text3_3 = MakeControl<ElidedLineEdit>(area, "Text3_3", kAddressLeft, kTopRowTop, kAddressWidth,
                                          kTopRowHeight);
    // The address box gets the button-face background and timestamp colour here, since it is built
    // with MakeControl rather than MakeButtonFaceBox.
    SetBoxColours(Text3_3, ButtonFace(area), timestampText);
    Text6 = MakeButtonFaceBox(area, "Text6", kHexLineLeft, kTopRowTop, kHexLineWidth, kTopRowHeight,
                              area->palette().color(QPalette::Text));
}

void RecordPanel::BuildFrames(QWidget* area)
{
    BuildTelemetryFrame(area);
    BuildStatusFrames(area);
}

void RecordPanel::BuildTelemetryFrame(QWidget* area)
{
    Frame2 = MakeFrame(area, "Frame2", "Telemetry", 120, 600, 3975, 2535);
    // The group makes the channel buttons exclusive and gives each its channel index as id, which
    // CheckedChannel returns and ChannelChosen carries.
    optionGroup_ = new QButtonGroup(this);
    for (int k = 0; k < kChannelCount; ++k) {
        Option1[k] =
            MakeControl<QRadioButton>(Frame2, ArrayName("Option1", k), 240, RowTop(k), 255, 255);
        optionGroup_->addButton(Option1[k], k);
        Label1[k] = MakeControl<QLabel>(Frame2, ArrayName("Label1", k), 480, RowTop(k), 1935, 255);
        Text1[k] = MakeBox(Frame2, ArrayName("Text1", k), 2520, RowTop(k), 735, 285, true);
        SetBoxColours(Text1[k], QColor::fromRgb(kUnselectedValueColour),
                      area->palette().color(QPalette::Text));
        Label2[k] = MakeControl<QLabel>(Frame2, ArrayName("Label2", k), 3360, RowTop(k), 375, 255);
    }
    // Every click is passed on, also on the checked channel: that charts it
    // afresh after a run that changed its samples.
    connect(optionGroup_, &QButtonGroup::idClicked, this, &RecordPanel::ChannelChosen);
    auto* edacCaption = MakeControl<QLabel>(Frame2, "Label5", 240, 2160, 1095, 255);
    edacCaption->setText("EDAC:");
    Text5 = MakeBox(Frame2, "Text5", 2520, 2160, 735, 285, true);
    for (int k = 0; k < kChannelCount; ++k) {
        limitMarks_[k] = MakeMark(Frame2, ArrayName("LimitMark", k), RowTop(k));
    }
    // The EDAC mark is placed on the EDAC box's row at 2160.
    edacMark_ = MakeMark(Frame2, "EdacLimitMark", 2160);
    UseRegularFont(Frame2);
}

void RecordPanel::BuildStatusFrames(QWidget* area)
{
    const StatusByteCaptions& status1 = CaptionsOfStatusByte(1);
    const StatusByteCaptions& status2 = CaptionsOfStatusByte(2);
    // The frame titles come from the status byte captions; the lamp captions come from the
    // definition below.
    QGroupBox* frame3 = MakeFrame(area, "Frame3", status1.Title, 4320, 600, 3375, 2535);
    Shape1 = BuildLamps(frame3, "Shape1", "Label3", 120, 960, 1935);
    QGroupBox* frame4 = MakeFrame(area, "Frame4", status2.Title, 7920, 600, 3375, 2535);
    Shape2 = BuildLamps(frame4, "Shape2", "Label4", 240, 1080, 1815);
    // Captions show the built-in definition until ShowChannelNames brings in a store's definition.
    ShowLampCaptions(BuiltInDefinition());
}

void RecordPanel::ShareExtraWidth(ClientArea& area) const
{
    constexpr double kThird = 1.0 / 3.0;
    // Of the window's extra width, the address box grows by a third; the hex-line box moves right
    // by that third and grows by another.
    area.Follow(Text3_3, {.GrowX = kThird});
    area.Follow(Text6, {.MoveX = kThird, .GrowX = kThird});
}

void RecordPanel::ShowLampCaptions(const SpacecraftDefinition& definition)
{
    // Kept for ShowLamps, which judges each lamp's good state against these bits.
    bits_ = definition.Bits;
    for (int byte = 1; byte <= kStatusByteCount; ++byte) {
        // Each byte's frame is reached through its first lamp's parent.
        QWidget* frame = byte == 1 ? Shape1[0]->parentWidget() : Shape2[0]->parentWidget();
        const char* captionName = byte == 1 ? "Label3" : "Label4";
        for (int k = 0; k < kStatusLampCount; ++k) {
            // The caption is looked up by the name BuildLamps gave it.
            auto* caption = frame->findChild<QLabel*>(ArrayName(captionName, k));
            caption->setText(FromCp1252(definition.Bit(byte, k).Label));
        }
    }
}

void RecordPanel::ShowChannelNames(const TelemetryStore& store)
{
    for (int k = 0; k < kChannelCount; ++k) {
        Label1[k]->setText(FromCp1252(store.Channels[k].Name));
        Label2[k]->setText(FromCp1252(store.Channels[k].Unit));
        // The accessible name is the label's text with surrounding spaces trimmed.
        Option1[k]->setAccessibleName(Label1[k]->text().trimmed());
    }
    // Also refreshes the lamp captions and the stored bit definitions for this store's definition.
    ShowLampCaptions(store.Definition);
    for (int k = 0; k < kChannelsClearedOnNaming; ++k) {
        Text1[k]->clear();
    }
}

void RecordPanel::ShowRecord(const TelemetryStore& store, int n)
{
    // Remembered so SetHoldLastValues can redraw the same record in the other mode.
    shownStore_ = &store;
    shownRecord_ = n;
    // n is clamped to the range 0 to kTableCapacity before it indexes the record table.
    const FrameRecord& r =
        store.Records[static_cast<std::size_t>(std::clamp(n, 0, kTableCapacity))];
    // In hold mode the boxes show what HeldReadingsAt gives for n, with readings from other
    // records coloured and given a tip; otherwise they show this record's own values with the
    // normal colour and no tip.
    if (holdLastValues_) {
        ShowHeldReadings(store, n);
    } else {
        // Read once for all the channel boxes, so values follow the locale's decimal separator.
        const char separator = LocaleDecimalSeparator();
        for (int k = 0; k < kChannelCount; ++k) {
            ShowBoxText(Text1[k], QString::fromStdString(FormatFixed2(r.Value[k], separator)),
                        nullptr, n);
        }
        ShowBoxText(Text5, QString::number(r.Edac), nullptr, n);
        ShowStatus(r.Status1, r.Status2);
        ShowOwnLimitMarks(store, r);
    }
    // Timestamp and hex line always come from record n itself, in either mode.
    const std::string_view timestamp = store.Text(r.Timestamp);
    // An empty timestamp shows "no timestamp" rather than a blank box.
    Text3_0->setText(timestamp.empty() ? QString(kNoTimestampText)
                                       : FromCp1252(RecordViewTimestamp(timestamp)));
    Text6->setText(QString::fromStdString(HexLineText(r)));
}

// A record carries one channel's sample or one status frame: only its own
// reading is marked.
void RecordPanel::ShowOwnLimitMarks(const TelemetryStore& store, const FrameRecord& record)
{
    // In a data record HexBytes[0] names the channel it carries: with HexBytes[0] equal to 3 only
    // channel 3's mark can show.
    const bool data = record.HexKind == HexLineKind::Data;
    for (int k = 0; k < kChannelCount; ++k) {
        const bool carried = data && record.HexBytes[0] == k;
        ShowLimitMark(
            limitMarks_[k],
            carried ? StateOf(store.Definition.Channels[k].Limit, record.Value[k]) : std::nullopt);
    }
    // The EDAC mark shows only for status frames.
    ShowLimitMark(edacMark_, record.HexKind == HexLineKind::Status
                                 ? StateOf(store.Definition.EdacLimit, record.Edac)
                                 : std::nullopt);
}

void RecordPanel::ShowLimitMark(QFrame* mark, std::optional<LimitState> state)
{
    // nullopt hides the mark and leaves its colour and tip as they were until it shows again.
    mark->setVisible(state.has_value());
    if (!state) {
        return;
    }
    QPalette palette = mark->palette();
    // Window is the role that autoFillBackground paints, so this sets the mark's colour.
    palette.setColor(QPalette::Window, QColor::fromRgb(LimitStateColour(*state)));
    mark->setPalette(palette);
    mark->setToolTip(LimitStatePhrase(*state));
}

void RecordPanel::SetHoldLastValues(bool hold)
{
    holdLastValues_ = hold;
    // Redraws at once in the new mode; with nothing shown, or record 0, the panel is left as it
    // is.
    if (shownStore_ != nullptr && shownRecord_ > 0) {
        ShowRecord(*shownStore_, shownRecord_);
    }
}

void RecordPanel::ShowStatus(int status1, int status2)
{
    // A negative byte means no status; both bytes must be present for the lamps to be lit, else
    // all go to the no-status colour.
    if (status1 >= 0 && status2 >= 0) {
        ShowLamps(Shape1, status1, bits_[0]);
        ShowLamps(Shape2, status2, bits_[1]);
    } else {
        ShowNoStatus();
    }
}

void RecordPanel::ShowHeldReadings(const TelemetryStore& store, int n)
{
    // Boxes with no held reading are emptied and their marks hidden.
    const HeldReadings held = HeldReadingsAt(store, n);
    const char separator = LocaleDecimalSeparator();
    for (int k = 0; k < kChannelCount; ++k) {
        const auto& sample = held.Samples[static_cast<std::size_t>(k)];
        ShowBoxText(
            Text1[k],
            sample ? QString::fromStdString(FormatFixed2(sample->Value, separator)) : QString(),
            sample ? &*sample : nullptr, n);
    }
    for (int k = 0; k < kChannelCount; ++k) {
        const auto& sample = held.Samples[k];
        ShowLimitMark(
            limitMarks_[k],
            sample ? StateOf(store.Definition.Channels[k].Limit, sample->Value) : std::nullopt);
    }
    const auto& status = held.Status;
    // EDAC mark, EDAC box and lamps all come from the held status frame; without one the lamps
    // show no status.
    ShowLimitMark(edacMark_,
                  status ? StateOf(store.Definition.EdacLimit, status->Edac) : std::nullopt);
    ShowBoxText(Text5, status ? QString::number(status->Edac) : QString(),
                status ? &*status : nullptr, n);
    if (status) {
        ShowStatus(status->Status1, status->Status2);
    } else {
        ShowNoStatus();
    }
}

void RecordPanel::ShowBoxText(QLineEdit* box, const QString& text, const HeldReading* reading,
                              int record)
{
    constexpr double kMillisecondsPerSecond = 1000.0;
    // A reading counts as earlier when it comes from a record other than the one shown; a null
    // reading, as in the non-holding view, never does.
    const bool earlier = reading != nullptr && reading->Record != record;
    box->setText(text);
    QPalette palette = box->palette();
    // Earlier values take the held colour; others take the parent's text colour, which also
    // restores a box that was held before.
    palette.setColor(QPalette::Text, earlier
                                         ? QColor::fromRgb(kHeldValueColour)
                                         : box->parentWidget()->palette().color(QPalette::Text));
    box->setPalette(palette);
    QString tip;
    if (earlier) {
        tip = QString("from record %1").arg(reading->Record);
        // The age is added only when known; an AgeMs of 2500 is divided to 2.5 seconds before
        // formatting with the locale's separator.
        if (reading->AgeMs) {
            tip += QString(", %1 s earlier")
                       .arg(QString::fromStdString(FormatFixed2(
                           static_cast<double>(*reading->AgeMs) / kMillisecondsPerSecond,
                           LocaleDecimalSeparator())));
        }
    }
    // Setting an empty tip removes any tip left from an earlier record.
    box->setToolTip(tip);
}

void RecordPanel::ShowNoRecord()
{
    // Forgetting the store stops SetHoldLastValues from redrawing a record no longer shown.
    shownStore_ = nullptr;
    shownRecord_ = 0;
    for (QLineEdit* box : Text1) {
        ShowBoxText(box, QString(), nullptr, 0);
    }
    ShowBoxText(Text5, QString(), nullptr, 0);
    for (QFrame* mark : limitMarks_) {
        ShowLimitMark(mark, std::nullopt);
    }
    ShowLimitMark(edacMark_, std::nullopt);
    ShowNoStatus();
    Text3_0->clear();
    Text6->clear();
}

void RecordPanel::ShowNoStatus()
{
    for (int k = 0; k < kStatusLampCount; ++k) {
        Shape1[k]->SetFillColour(QColor::fromRgb(kLampNoStatusColour));
        Shape2[k]->SetFillColour(QColor::fromRgb(kLampNoStatusColour));
    }
}

std::optional<int> RecordPanel::CheckedChannel() const
{
    // checkedId is -1 while no button is checked, which becomes nullopt.
    const int checked = optionGroup_->checkedId();
    return checked >= 0 ? std::optional<int>(checked) : std::nullopt;
}

void RecordPanel::SelectChannel(int channel)
{
    // Emits only when the check actually changes, unlike a click, which always passes on;
    // selecting the already checked channel charts nothing afresh.
    if (!Option1[channel]->isChecked()) {
        Option1[channel]->setChecked(true);
        emit ChannelChosen(channel);
    }
}

void RecordPanel::HighlightChannel(int channel)
{
    const QColor text = Frame2->palette().color(QPalette::Text);
    // Every box is reset to the unselected colour first, so the previous highlight goes.
    for (QLineEdit* box : Text1) {
        SetBoxColours(box, QColor::fromRgb(kUnselectedValueColour), text);
    }
    SetBoxColours(Text1[channel], QColor::fromRgb(kSelectedValueColour), text);
}

// The run's texts are status addresses (ASCII) or messages holding a
// file-system path, so they are read in the file system's encoding.
void RecordPanel::SetAddressText(std::string_view text)
{
    Text3_3->ShowText(
        QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size()))));
}

void RecordPanel::MarkStale(int channel, const std::optional<QDateTime>& since)
{
    QLabel* caption = Label1[static_cast<std::size_t>(channel)];
    QFont font = caption->font();
    // A stale caption is italic, in the placeholder colour, with a tip; nullopt restores the
    // normal font and colour and clears the tip.
    font.setItalic(since.has_value());
    caption->setFont(font);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText,
                     caption->parentWidget()->palette().color(since ? QPalette::PlaceholderText
                                                                    : QPalette::WindowText));
    caption->setPalette(palette);
    // The time is printed as given under the UTC label, so since must already be in UTC.
    caption->setToolTip(
        since ? QString("Stale: no sample since %1 UTC").arg(since->toString("yyyy-MM-dd HH:mm:ss"))
              : QString());
}

void RecordPanel::ShowCannotWrite(const std::string& path)
{
    const QString words = QString::fromLatin1(kCannotWriteText);
    // The fixed words come first, and their length is passed along with the joined text.
    Text3_3->ShowText(words + FromFileSystem(path), words.size());
}

}  // namespace corvane
