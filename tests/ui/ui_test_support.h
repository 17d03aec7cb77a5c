// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for the window tests: KISS logs built frame by frame, a main
// window in a scratch directory of its own, opened on a chosen log, and a
// probe that finds the window's controls by their object names.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/telemetry_store.h"
#include "ui/window/form1.h"

QT_BEGIN_NAMESPACE
class QAction;
class QColor;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QScrollBar;
QT_END_NAMESPACE

namespace corvane {
class ChannelChart;
class RecentLogMenu;
class Shape;
}  // namespace corvane

namespace corvane::test {

// A KISS receive log, escaped as a TNC writes it.
class KissLog {
public:
    // "Time 2008-03-28 12:34:56 UTC" style logger timestamp frame.
    KissLog& Timestamp(std::string_view text);
    // A boot-loader status frame from PACSAT to MBLCTL.
    KissLog& Status(int edac, std::uint8_t status1, std::uint8_t status2);
    KissLog& Data(std::uint8_t channel, std::uint8_t raw);
    // A frame of `length` content bytes that are not FEND.
    KissLog& LongFrame(int length);
    KissLog& Raw(std::string_view bytes);

    const std::string& Bytes() const { return bytes_; }
    // Writes the log into `directory` and returns its path.
    QString WriteTo(const QString& directory, const QString& name) const;

private:
    KissLog& Frame(const std::string& content);

    std::string bytes_;
};

// A short pass: timestamp, status frame, data frame for
// channel 2 with raw value 100.
KissLog ShortPassLog();

// What a new window finds in Qt's settings store: nothing (every test
// starts from a centred window and no recent logs), or what the windows
// before it left there.
enum class UserSettings { Fresh, Kept };

// A main window started in a fresh scratch directory (its settings file
// lives there), with the file dialog replaced by a chosen path.
class WindowFixture {
public:
    explicit WindowFixture(UserSettings settings = UserSettings::Fresh);
    ~WindowFixture();

    Form1& Window() { return *form_; }
    const QWidget* Area() const { return form_->centralWidget(); }
    TelemetryStore& Store() { return *store_; }
    QString Dir() const { return scratch_.path(); }
    QString Write(const KissLog& log, const QString& name = "pass.kss") const;

    // Runs "Open" with the dialog answering `path` (empty: cancelled), and
    // returns once the run has ended.
    void Open(const QString& path);
    // Drags these paths over the chart and drops them, and returns once the
    // run has ended; false when the chart refuses the drag.
    bool Drop(const QStringList& paths);
    bool DropText(const QString& text);

private:
    QTemporaryDir scratch_;
    QString previousDir_;
    std::unique_ptr<TelemetryStore> store_;
    std::unique_ptr<Form1> form_;
    QString chosen_;
};

QByteArray ReadFile(const QString& path);

// Opens `path` by "Open", the dialog answering it (in place of any other
// answer the window was given), as the benchmarks and the screenshot tool
// drive the real window; returns the run's result once it has ended.
const RunResult& OpenByMenu(Form1& form, const QString& path);

// Handles the window's events until its file run has ended: the run is fed
// from the event loop, as are the actions a test queues "during" it. A run
// that is still going after a minute stops the test.
void WaitForRunEnd(const Form1& form);

// The window's action named `name`; the test stops when there is none.
QAction* ChartAction(Form1& form, const QString& name);

// The main window's controls as a test reaches them: found by the object
// names the window gives them, so a test does not depend on where in the
// window a control lives. A control that is not there stops the test.
class WindowProbe {
public:
    explicit WindowProbe(const QWidget& window) : window_(&window) {}

    // The record shown.
    QLineEdit* Value(int channel) const;  // the channel's value box
    QLabel* ChannelName(int channel) const;
    QLabel* Unit(int channel) const;
    QLineEdit* Edac() const;
    QLabel* EdacCaption() const;
    QLineEdit* Timestamp() const;
    // The status addresses, or what went wrong.
    QLineEdit* Address() const;
    QLineEdit* HexLine() const;
    // "#n / count" beside the slider.
    QLineEdit* Position() const;
    QString ValueText(int channel) const;
    QString EdacText() const;
    QString TimestampText() const;
    QString AddressText() const;
    QString HexLineText() const;
    QString PositionText() const;

    // The status lamps: `byte` is 1 or 2, `lamp` 0 to 7.
    Shape* Lamp(int byte, int lamp) const;
    std::array<Shape*, kStatusLampCount> Lamps(int byte) const;
    QColor LampColour(int byte, int lamp) const;
    QLabel* LampCaption(int byte, int lamp) const;

    // The record slider.
    QScrollBar* Slider() const;
    int SliderValue() const;
    int SliderMaximum() const;
    bool SliderEnabled() const;
    void MoveSlider(int value) const;

    // The channel option buttons beside the values.
    QRadioButton* Option(int channel) const;
    ChannelChart* Chart() const;
    // "Frame1" (the chart's) to "Frame4"; the rules are 1 and 2.
    QGroupBox* Frame(int n) const;
    QFrame* Rule(int n) const;

    // The call-sign box and the box with the log's name.
    QLineEdit* CallSign() const;
    QLineEdit* LogName() const;
    QLabel* StatusLine() const;
    QString StatusText() const;

    QMenu* Menu(const QString& name) const;
    QAction* Action(const QString& name) const;
    RecentLogMenu* RecentLogs() const;

    // Any control, menu or action of the window by its object name.
    template <typename T>
    T* Find(const QString& name) const
    {
        return Found(window_->findChild<T*>(name), name);
    }

private:
    // A control of the window's client area: the windows the main window
    // owns (About) have controls of the same names.
    template <typename T>
    T* InArea(const QString& name) const
    {
        return Found(Area()->findChild<T*>(name), name);
    }
    template <typename T>
    static T* Found(T* control, const QString& name)
    {
        if (control == nullptr) {
            Missing(name);
        }
        return control;
    }
    const QWidget* Area() const;
    [[noreturn]] static void Missing(const QString& name);

    const QWidget* window_;
};

// The scratch folder every window test gives Qt's settings store (as
// XDG_CONFIG_HOME), and the pass archive and spools (XDG_DATA_HOME and
// XDG_STATE_HOME below it), set before the test's first line runs; it goes
// when the test program ends.
QString SettingsHome();

// Writes `text` to `path` (a definition, a script); returns the path.
QString WriteText(const QString& path, const QByteArray& text);

}  // namespace corvane::test
