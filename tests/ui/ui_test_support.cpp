// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

#include "ui/channel_chart.h"
#include "ui/user_settings.h"

namespace corvane::test {
namespace {

const QTemporaryDir& SettingsHomeDir()
{
    static const QTemporaryDir home;
    return home;
}

// Open Recent and the window placement of the tests never reach the user's
// settings store.
[[maybe_unused]] const bool kSettingsHomeSet =
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(SettingsHomeDir().path()));

constexpr char kFend = '\xC0';
constexpr char kFesc = '\xDB';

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

KissLog& KissLog::Frame(const std::string& content)
{
    bytes_ += kFend;
    bytes_ += Escape(content);
    bytes_ += kFend;
    return *this;
}

KissLog& KissLog::Timestamp(std::string_view text)
{
    return Frame(std::string("\x09\xF0", 2) + std::string(text));
}

KissLog& KissLog::Status(int edac, std::uint8_t status1, std::uint8_t status2)
{
    std::string content(1, '\0');
    content += Address("MBLCTL", 0x60) + Address("PACSAT", 0x61);
    content += {'\x03', '\xF0'};
    content += static_cast<char>(edac >> 8);
    content += static_cast<char>(edac & 0xFF);
    content += static_cast<char>(status1);
    content += static_cast<char>(status2);
    return Frame(content);
}

KissLog& KissLog::Data(std::uint8_t channel, std::uint8_t raw)
{
    return Frame({'\0', static_cast<char>(channel), static_cast<char>(raw)});
}

KissLog& KissLog::LongFrame(int length)
{
    return Frame(std::string(static_cast<std::size_t>(length), 'A'));
}

KissLog& KissLog::Raw(std::string_view bytes)
{
    bytes_ += bytes;
    return *this;
}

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
    log.Timestamp("Time 2008-03-28 12:34:56 UTC").Status(0x0102, 129, 0x7E).Data(2, 100);
    return log;
}

WindowFixture::WindowFixture(UserSettings settings) : previousDir_(QDir::currentPath())
{
    if (settings == UserSettings::Fresh) {
        OpenUserSettings()->clear();
    }
    QDir::setCurrent(scratch_.path());
    store_ = std::make_unique<TelemetryStore>();
    form_ = std::make_unique<Form1>(*store_);
    form_->SetLogFileChooser([this](QWidget*) { return chosen_; });
    form_->show();
}

WindowFixture::~WindowFixture()
{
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
    form_->MenuFileOpen->trigger();
}

namespace {

// Drops reach a widget through its window, as from the desktop: a drag
// enters over the chart, and only an accepted drag is dropped.
bool SendDrop(Form1& form, QMimeData& mime)
{
    QWindow* window = form.windowHandle();
    const QPoint centre = form.MSChart1->mapTo(&form, form.MSChart1->rect().center());
    QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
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
    return SendDrop(*form_, mime);
}

bool WindowFixture::DropText(const QString& text)
{
    QMimeData mime;
    mime.setText(text);
    return SendDrop(*form_, mime);
}

QString SettingsHome() { return SettingsHomeDir().path(); }

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QAction* ChartAction(Form1& form, const QString& name)
{
    auto* action = form.findChild<QAction*>(name);
    if (action == nullptr) {
        qFatal("no action %s", qPrintable(name));
    }
    return action;
}

}  // namespace corvane::test
