// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for the window tests: KISS logs built frame by frame, and a main
// window in a scratch directory of its own, opened on a chosen log.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/telemetry_store.h"
#include "ui/form1.h"

QT_BEGIN_NAMESPACE
class QAction;
QT_END_NAMESPACE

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

    // Runs "Open" with the dialog answering `path` (empty: cancelled).
    void Open(const QString& path);
    // Drags these paths over the chart and drops them; false when the
    // chart refuses the drag.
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

// The window's action named `name`; the test stops when there is none.
QAction* ChartAction(Form1& form, const QString& name);

// The scratch folder every window test gives Qt's settings store (as
// XDG_CONFIG_HOME), set before the test's first line runs; it goes when the
// test program ends.
QString SettingsHome();

}  // namespace corvane::test
