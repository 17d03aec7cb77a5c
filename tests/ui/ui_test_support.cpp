// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

#include "ui/chart/channel_chart.h"
#include "ui/common/shape.h"
#include "ui/common/user_settings.h"
#include "ui/window/recent_log_menu.h"

namespace corvane::test {
namespace {

// The directory is a function-local static, so it is created on the first call and removed when
// the test program exits; UseScratchHomes and SettingsHome both return this same path.
const QTemporaryDir& SettingsHomeDir()
{
    static const QTemporaryDir home;
    return home;
}

// Open Recent and the window placement of the tests never reach the user's
// settings store, nor the passes they decode the user's archive.
bool UseScratchHomes()
{
    const QString home = SettingsHomeDir().path();
    qunsetenv("CORVANE_ARCHIVE");
    // Each variable is set only if the one before it succeeded, and a false result means at least
    // one of the three homes was not redirected.
    return qputenv("XDG_CONFIG_HOME", QFile::encodeName(home)) &&
           qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/data")) &&
           qputenv("XDG_STATE_HOME", QFile::encodeName(home + "/state"));
}
// Namespace-scope initialisation runs before main, so the scratch homes are in place before any
// QApplication, fixture or window reads settings; the value itself is never read.
[[maybe_unused]] const bool kSettingsHomeSet = UseScratchHomes();

// These are the KISS frame delimiter and escape bytes.
constexpr char kFend = '\xC0';
constexpr char kFesc = '\xDB';

// KISS byte stuffing: a delimiter in the content becomes escape plus 0xDC, and an escape becomes
// escape plus 0xDD. For example, "A\xC0B" becomes "A\xDB\xDCB". Without this, a 0xC0 inside a
// frame would end it early.
std::string Escape(const std::string& content)
{
    std::string out;
    for (const char c : content) {
        if (c == kFend) {
            out += {kFesc, '\xDC'};
        } else if (c == kFesc) {
            out += {kFesc, '\xDD'};
        } else {
            out += c;
        }
    }
    return out;
}

// Each character of the call is shifted left one bit, so 'M' (0x4D) becomes 0x9A, and the SSID
// byte is appended unshifted. No padding is added, so the result is as long as the call plus one.
std::string Address(std::string_view call, std::uint8_t ssidByte)
{
    std::string bytes;
    for (const char c : call) {
        bytes += static_cast<char>(static_cast<std::uint8_t>(c) << 1);
    }
    bytes += static_cast<char>(ssidByte);
    return bytes;
}

}  // namespace

// Every frame gets its own leading and trailing delimiter, so two adjacent frames leave two 0xC0
// bytes between them. Returning *this lets calls chain, as in ShortPassLog.
KissLog& KissLog::Frame(const std::string& content)
{
    bytes_ += kFend;
    bytes_ += Escape(content);
    bytes_ += kFend;
    return *this;
}

KissLog& KissLog::Timestamp(std::string_view text)
{
    // The explicit length of 2 takes exactly the two prefix bytes. The text follows them with no
    // terminator.
    return Frame(std::string("\x09\xF0", 2) + std::string(text));
}

KissLog& KissLog::Status(int edac, std::uint8_t status1, std::uint8_t status2)
{
    // The content starts with a zero byte. Then come the destination MBLCTL and the source PACSAT,
    // two fixed bytes, and the EDAC and status bytes.
    std::string content(1, '\0');
    content += Address("MBLCTL", 0x60) + Address("PACSAT", 0x61);
    content += {'\x03', '\xF0'};
    // The EDAC is written high byte first, so 0x0102 gives 01 02; only its low 16 bits reach the
    // log.
    content += static_cast<char>(edac >> 8);
    content += static_cast<char>(edac & 0xFF);
    content += static_cast<char>(status1);
    content += static_cast<char>(status2);
    return Frame(content);
}

KissLog& KissLog::Data(std::uint8_t channel, std::uint8_t raw)
{
    // A data frame is three bytes: zero, channel, raw value. A channel or value of 0xC0 or 0xDB is
    // escaped by Frame.
    return Frame({'\0', static_cast<char>(channel), static_cast<char>(raw)});
}

KissLog& KissLog::LongFrame(int length)
{
    // The status bar test passes 600 so that the frame is longer than 512 positions.
    return Frame(std::string(static_cast<std::size_t>(length), 'A'));
}

KissLog& KissLog::Raw(std::string_view bytes)
{
    // The bytes are appended with no delimiters and no escaping, so malformed input can be built
    // deliberately.
    bytes_ += bytes;
    return *this;
}

// The path is returned whether or not the file could be opened. A failed write is not reported,
// unlike WriteText, which aborts.
QString KissLog::WriteTo(const QString& directory, const QString& name) const
{
    const QString path = QDir(directory).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes_.data(), static_cast<qint64>(bytes_.size()));
    }
    return path;
}

KissLog ShortPassLog()
{
    KissLog log;
    // This gives three frames: a timestamp, a status frame with EDAC 258, and a data frame for
    // channel 2 with value 100.
    log.Timestamp("Time 2008-03-28 12:34:56 UTC").Status(0x0102, 129, 0x7E).Data(2, 100);
    return log;
}

// The current directory is saved before switching into the scratch directory, so relative paths
// written by the window land there. Fresh settings are cleared before the window is built. The
// store is created first because the window holds a reference to it.
WindowFixture::WindowFixture(UserSettings settings) : previousDir_(QDir::currentPath())
{
    if (settings == UserSettings::Fresh) {
        OpenUserSettings()->clear();
    }
    QDir::setCurrent(scratch_.path());
    store_ = std::make_unique<TelemetryStore>();
    form_ = std::make_unique<Form1>(*store_);
    // The chooser reads chosen_ when it is called, not when it is installed, so Open only needs to
    // set the field first.
    form_->SetLogFileChooser([this](QWidget*) { return chosen_; });
    form_->show();
}

WindowFixture::~WindowFixture()
{
    // The window is destroyed first, while the scratch directory is still current and before the
    // store it refers to goes.
    form_.reset();
    QDir::setCurrent(previousDir_);
}

QString WindowFixture::Write(const KissLog& log, const QString& name) const
{
    return log.WriteTo(scratch_.path(), name);
}

void WindowFixture::Open(const QString& path)
{
    chosen_ = path;
    // The menu action asks the chooser for a path, and WaitForRunEnd then blocks until the
    // decoding run finishes.
    WindowProbe(*form_).Action("MenuFileOpen")->trigger();
    WaitForRunEnd(*form_);
}

namespace {

// Drops reach a widget through its window, as from the desktop: a drag
// enters over the chart, and only an accepted drag is dropped.
bool SendDrop(Form1& form, QMimeData& mime)
{
    QWindow* window = form.windowHandle();
    const ChannelChart* chart = WindowProbe(form).Chart();
    const QPoint centre = chart->mapTo(&form, chart->rect().center());
    QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The events go to the native window, which routes them to the widget under the point. The
    // point is in form coordinates, the same as the window's because the form is top-level.
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return true;
}

}  // namespace

bool WindowFixture::Drop(const QStringList& paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    mime.setUrls(urls);
    const bool accepted = SendDrop(*form_, mime);
    // This waits even when the drop was refused; with no run going it returns at once.
    WaitForRunEnd(*form_);
    return accepted;
}

bool WindowFixture::DropText(const QString& text)
{
    QMimeData mime;
    mime.setText(text);
    // No wait follows, because a text drop is not expected to start a run.
    return SendDrop(*form_, mime);
}

QString SettingsHome() { return SettingsHomeDir().path(); }

const RunResult& OpenByMenu(Form1& form, const QString& path)
{
    // The fixture's own chooser is replaced, so later Open calls on a WindowFixture window no
    // longer read chosen_.
    form.SetLogFileChooser([path](QWidget*) { return path; });
    WindowProbe(form).Action("MenuFileOpen")->trigger();
    WaitForRunEnd(form);
    return form.LastRunResult();
}

void WaitForRunEnd(const Form1& form)
{
    // Once the one-minute limit is reached, qFatal aborts the whole test program rather than
    // failing a single test.
    constexpr int kRunLimitMs = 60'000;
    const QDeadlineTimer deadline(kRunLimitMs);
    // Events are handled by hand, not in an event loop: "Exit" during a run
    // ends every event loop, and the run must still reach its end here.
    while (form.IsRunning()) {
        if (deadline.hasExpired()) {
            qFatal("the file run did not end within %d ms", kRunLimitMs);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened and an empty file both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QAction* ChartAction(Form1& form, const QString& name)
{
    // The search covers the whole window, menus included, not just the client area.
    auto* action = form.findChild<QAction*>(name);
    if (action == nullptr) {
        qFatal("no action %s", qPrintable(name));
    }
    return action;
}

namespace {

// For example, Indexed("Text1", 3) gives "Text1_3".
QString Indexed(const char* name, int index) { return QString("%1_%2").arg(name).arg(index); }

}  // namespace

void WindowProbe::Missing(const QString& name)
{
    qFatal("the window has no control %s", qPrintable(name));
}

const QWidget* WindowProbe::Area() const
{
    const auto* main = qobject_cast<const QMainWindow*>(window_);
    // Controls are looked up under the central widget when there is one, otherwise under the
    // window itself.
    return main != nullptr && main->centralWidget() != nullptr ? main->centralWidget() : window_;
}

QLineEdit* WindowProbe::Value(int channel) const
{
    return InArea<QLineEdit>(Indexed("Text1", channel));
}

QLabel* WindowProbe::ChannelName(int channel) const
{
    return InArea<QLabel>(Indexed("Label1", channel));
}

QLabel* WindowProbe::Unit(int channel) const { return InArea<QLabel>(Indexed("Label2", channel)); }
QLineEdit* WindowProbe::Edac() const { return InArea<QLineEdit>("Text5"); }
QLabel* WindowProbe::EdacCaption() const { return InArea<QLabel>("Label5"); }
QLineEdit* WindowProbe::Timestamp() const { return InArea<QLineEdit>("Text3_0"); }
QLineEdit* WindowProbe::Address() const { return InArea<QLineEdit>("Text3_3"); }
QLineEdit* WindowProbe::HexLine() const { return InArea<QLineEdit>("Text6"); }
QLineEdit* WindowProbe::Position() const { return InArea<QLineEdit>("Text2"); }
QString WindowProbe::ValueText(int channel) const { return Value(channel)->text(); }
QString WindowProbe::EdacText() const { return Edac()->text(); }
QString WindowProbe::TimestampText() const { return Timestamp()->text(); }
QString WindowProbe::AddressText() const { return Address()->text(); }
QString WindowProbe::HexLineText() const { return HexLine()->text(); }
QString WindowProbe::PositionText() const { return Position()->text(); }

Shape* WindowProbe::Lamp(int byte, int lamp) const
{
    // A byte of 1 selects Shape1 and any other value selects Shape2, so Lamp(2, 5) looks for
    // "Shape2_5".
    return InArea<Shape>(Indexed(byte == 1 ? "Shape1" : "Shape2", lamp));
}

std::array<Shape*, kStatusLampCount> WindowProbe::Lamps(int byte) const
{
    std::array<Shape*, kStatusLampCount> lamps{};
    for (int k = 0; k < kStatusLampCount; ++k) {
        lamps[static_cast<std::size_t>(k)] = Lamp(byte, k);
    }
    return lamps;
}

QColor WindowProbe::LampColour(int byte, int lamp) const { return Lamp(byte, lamp)->FillColour(); }

QLabel* WindowProbe::LampCaption(int byte, int lamp) const
{
    return InArea<QLabel>(Indexed(byte == 1 ? "Label3" : "Label4", lamp));
}

QScrollBar* WindowProbe::Slider() const { return InArea<QScrollBar>("HScroll1"); }
int WindowProbe::SliderValue() const { return Slider()->value(); }
int WindowProbe::SliderMaximum() const { return Slider()->maximum(); }
bool WindowProbe::SliderEnabled() const { return Slider()->isEnabled(); }
void WindowProbe::MoveSlider(int value) const { Slider()->setValue(value); }

QRadioButton* WindowProbe::Option(int channel) const
{
    return InArea<QRadioButton>(Indexed("Option1", channel));
}

ChannelChart* WindowProbe::Chart() const { return InArea<ChannelChart>("MSChart1"); }
QGroupBox* WindowProbe::Frame(int n) const { return InArea<QGroupBox>(QString("Frame%1").arg(n)); }
QFrame* WindowProbe::Rule(int n) const { return InArea<QFrame>(QString("Line%1").arg(n)); }
QLineEdit* WindowProbe::CallSign() const { return InArea<QLineEdit>("Text7"); }
QLineEdit* WindowProbe::LogName() const { return InArea<QLineEdit>("Text4"); }
// The status bar of a QMainWindow is not inside the central widget, so this searches the whole
// window instead of the area.
QLabel* WindowProbe::StatusLine() const { return Find<QLabel>("StatusLine"); }
QString WindowProbe::StatusText() const { return StatusLine()->text(); }
QMenu* WindowProbe::Menu(const QString& name) const { return Find<QMenu>(name); }
QAction* WindowProbe::Action(const QString& name) const { return Find<QAction>(name); }
RecentLogMenu* WindowProbe::RecentLogs() const { return Find<RecentLogMenu>("MenuFileRecent"); }

QString WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // A short write is treated like a failed open, and both abort the program.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

}  // namespace corvane::test
