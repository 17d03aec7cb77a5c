// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/live/connect_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <memory>

#include "io/serial_source.h"
#include "ui/common/user_settings.h"

namespace corvane {
namespace {

// Port shown when no earlier entry is saved.
constexpr int kDefaultKissPort = 8001;
// Reconnect times range from 0 to one day. 0 shows as "Never".
constexpr int kLongestSilenceSeconds = 24 * 60 * 60;

// kind_'s items, pages_'s pages and the saved "connect/kind" value all use these indexes. All
// three orders must match.
enum Kind { kKindTcp, kKindSerial, kKindFile };

// The row is created without a parent. It takes one when the form adds it.
QWidget* WithButton(QLineEdit* box, QPushButton* button)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // Zero margins line the box and its button up with the other fields of the form.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    layout->addWidget(button);
    return row;
}

}  // namespace

ConnectDialog::ConnectDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("ConnectDialog");
    setWindowTitle("Connect");
    // The fields must exist before LoadLastEntries writes the saved values into them.
    BuildFields();
    LoadLastEntries();
}

void ConnectDialog::BuildFields()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    kind_ = new QComboBox(this);
    kind_->setObjectName("SourceKind");
    kind_->addItems({"KISS TCP server", "Serial port", "Log being written"});
    top->addRow("Source:", kind_);
    layout->addLayout(top);

    pages_ = new QStackedWidget(this);
    pages_->addWidget(BuildTcpPage());
    pages_->addWidget(BuildSerialPage());
    pages_->addWidget(BuildFilePage());
    layout->addWidget(pages_);
    // The source kind's index picks the page with the same index.
    connect(kind_, &QComboBox::currentIndexChanged, pages_, &QStackedWidget::setCurrentIndex);

    auto* bottom = new QFormLayout;
    folder_ = new QLineEdit(this);
    folder_->setObjectName("RecordFolder");
    auto* browse = new QPushButton("Browse...", this);
    connect(browse, &QPushButton::clicked, this, &ConnectDialog::ChooseFolder);
    bottom->addRow("Recording folder:", WithButton(folder_, browse));
    reconnectAfter_ = new QSpinBox(this);
    reconnectAfter_->setObjectName("ReconnectAfter");
    reconnectAfter_->setRange(0, kLongestSilenceSeconds);
    reconnectAfter_->setSuffix(" s");
    // The minimum, 0, shows as "Never". Connection then leaves the reconnect time unset.
    reconnectAfter_->setSpecialValueText("Never");
    reconnectAfter_->setToolTip(
        "A TCP server or serial port that sends no byte for this long is dropped and reached "
        "again.");
    bottom->addRow("Reconnect after silence:", reconnectAfter_);
    layout->addLayout(bottom);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("Connect");
    // Routed to the overriding accept, which checks the entries before the dialog can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &ConnectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ConnectDialog::reject);
    layout->addWidget(buttons);
}

QWidget* ConnectDialog::BuildTcpPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    host_ = new QLineEdit(page);
    host_->setObjectName("Host");
    port_ = new QSpinBox(page);
    port_->setObjectName("Port");
    port_->setRange(1, kLargestTcpPort);
    form->addRow("Host:", host_);
    form->addRow("Port:", port_);
    return page;
}

QWidget* ConnectDialog::BuildSerialPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    device_ = new QLineEdit(page);
    device_->setObjectName("Device");
    device_->setPlaceholderText("/dev/ttyUSB0");
    baud_ = new QComboBox(page);
    baud_->setObjectName("BaudRate");
    // Each baud item carries its rate as data. LoadLastEntries finds the saved rate by that data.
    for (const int rate : SupportedBaudRates()) {
        baud_->addItem(QString::number(rate), rate);
    }
    init_ = new QLineEdit(page);
    init_->setObjectName("InitText");
    init_->setPlaceholderText("KISS ON\\rRESTART\\r");
    kissExit_ = new QCheckBox("Send KISS exit (C0 FF C0) on close", page);
    kissExit_->setObjectName("KissExit");
    form->addRow("Device:", device_);
    form->addRow("Baud rate:", baud_);
    form->addRow("Init text:", init_);
    form->addRow(kissExit_);
    return page;
}

QWidget* ConnectDialog::BuildFilePage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    file_ = new QLineEdit(page);
    file_->setObjectName("FollowedLog");
    auto* browse = new QPushButton("Browse...", page);
    connect(browse, &QPushButton::clicked, this, &ConnectDialog::ChooseFile);
    form->addRow("Log:", WithButton(file_, browse));
    form->addRow(new QLabel("Decoded in place: its files go beside it.", page));
    return page;
}

void ConnectDialog::LoadLastEntries()
{
    const std::unique_ptr<QSettings> settings = OpenUserSettings();
    host_->setText(settings->value("connect/tcp/host", "127.0.0.1").toString());
    port_->setValue(settings->value("connect/tcp/port", kDefaultKissPort).toInt());
    device_->setText(settings->value("connect/serial/device").toString());
    // If the saved rate is no longer in the list, findData gives -1 and the default rate is
    // chosen.
    const int baud = baud_->findData(settings->value("connect/serial/baud", kDefaultBaudRate));
    baud_->setCurrentIndex(baud >= 0 ? baud : baud_->findData(kDefaultBaudRate));
    init_->setText(settings->value("connect/serial/init").toString());
    kissExit_->setChecked(settings->value("connect/serial/kissExit", false).toBool());
    file_->setText(settings->value("connect/follow/file").toString());
    folder_->setText(settings->value("connect/recordFolder", QDir::currentPath()).toString());
    reconnectAfter_->setValue(settings->value("connect/reconnectAfter", 0).toInt());
    // The kind is set last. Its change signal switches the stack to the matching page.
    kind_->setCurrentIndex(settings->value("connect/kind", kKindTcp).toInt());
}

void ConnectDialog::SaveEntries() const
{
    const std::unique_ptr<QSettings> settings = OpenUserSettings();
    // Only the chosen kind's fields are saved. The other kinds keep their earlier saved values.
    settings->setValue("connect/kind", kind_->currentIndex());
    switch (kind_->currentIndex()) {
        case kKindTcp:
            settings->setValue("connect/tcp/host", host_->text());
            settings->setValue("connect/tcp/port", port_->value());
            break;
        case kKindSerial:
            settings->setValue("connect/serial/device", device_->text());
            settings->setValue("connect/serial/baud", baud_->currentData());
            settings->setValue("connect/serial/init", init_->text());
            settings->setValue("connect/serial/kissExit", kissExit_->isChecked());
            break;
        default: settings->setValue("connect/follow/file", file_->text()); break;
    }
    settings->setValue("connect/recordFolder", folder_->text());
    settings->setValue("connect/reconnectAfter", reconnectAfter_->value());
}

std::optional<LiveConnection> ConnectDialog::Connection(QString& error) const
{
    LiveConnection connection;
    connection.RecordFolder = folder_->text();
    // At 0 ("Never"), ReconnectAfterSeconds stays unset.
    if (reconnectAfter_->value() > 0) {
        connection.ReconnectAfterSeconds = reconnectAfter_->value();
    }
    switch (kind_->currentIndex()) {
        case kKindTcp: {
            // The host is trimmed, so a host of blanks counts as empty.
            const QString host = host_->text().trimmed();
            if (host.isEmpty()) {
                error = "Enter the host of the KISS TCP server.";
                return std::nullopt;
            }
            connection.Source.Kind = LiveSourceKind::Tcp;
            // encodeName gives the text in the local file-name encoding.
            connection.Source.Host = QFile::encodeName(host).toStdString();
            connection.Source.Port = port_->value();
            break;
        }
        case kKindSerial: {
            if (device_->text().isEmpty()) {
                error = "Enter the serial device.";
                return std::nullopt;
            }
            // UnescapeInitText returns nothing when the text holds an escape it does not take. The
            // error then lists kInitTextEscapes.
            auto init = UnescapeInitText(init_->text().toStdString());
            if (!init) {
                error = QString("The init text takes %1 as escapes.")
                            .arg(QString::fromLatin1(kInitTextEscapes.data(),
                                                     qsizetype(kInitTextEscapes.size())));
                return std::nullopt;
            }
            connection.Source.Kind = LiveSourceKind::Serial;
            connection.Source.Device = QFile::encodeName(device_->text()).toStdString();
            connection.Source.BaudRate = baud_->currentData().toInt();
            connection.Source.InitBytes = std::move(*init);
            connection.Source.KissExitOnClose = kissExit_->isChecked();
            break;
        }
        default:
            if (file_->text().isEmpty()) {
                error = "Choose the log to follow.";
                return std::nullopt;
            }
            connection.Source.Kind = LiveSourceKind::Follow;
            connection.Source.Path = QFile::encodeName(file_->text()).toStdString();
            break;
    }
    return connection;
}

void ConnectDialog::accept()
{
    QString error;
    // On bad entries the warning shows and the dialog stays open, with nothing saved.
    if (!Connection(error)) {
        QMessageBox::warning(this, windowTitle(), error);
        return;
    }
    // Entries are saved only once they make a connection.
    SaveEntries();
    QDialog::accept();
}

void ConnectDialog::ChooseFile()
{
    const QString path = QFileDialog::getOpenFileName(this, "Log being written", file_->text(),
                                                      "KISS logs (*.kss);;All files (*)");
    if (!path.isEmpty()) {
        file_->setText(path);
    }
}

void ConnectDialog::ChooseFolder()
{
    const QString path =
        QFileDialog::getExistingDirectory(this, "Recording folder", folder_->text());
    if (!path.isEmpty()) {
        folder_->setText(path);
    }
}

std::optional<LiveConnection> ChooseConnection(QWidget* parent)
{
    ConnectDialog dialog(parent);
    // Cancel and closing the dialog both return nothing.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    QString error;
    // accept closes the dialog as accepted only after Connection succeeded on these same entries.
    // This call therefore builds the same connection, and the error stays unused.
    return dialog.Connection(error);
}

}  // namespace corvane
