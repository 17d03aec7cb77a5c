// SPDX-License-Identifier: GPL-3.0-or-later
// "File" / "Connect...": the source of a live session (a KISS TCP server, a
// serial TNC, a log still being written), the recording folder and how long
// a link may stay silent before it is reached again. The dialog remembers
// the last entry of each kind in Qt's settings store.
#pragma once

#include <QDialog>
#include <optional>

#include "io/live_source_spec.h"

QT_BEGIN_NAMESPACE
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
QT_END_NAMESPACE

namespace corvane {

// A live session to start.
struct LiveConnection {
    LiveSourceSpec Source;
    QString RecordFolder;
    // Drop a silent link after this long and reach the source again.
    std::optional<double> ReconnectAfterSeconds;
    // Given on the command line: overrides the window's setting.
    std::optional<double> StaleAfterSeconds{};
};

class ConnectDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConnectDialog(QWidget* parent = nullptr);

    // The entry as a connection; nullopt (with `error` set) when a field is
    // not valid.
    std::optional<LiveConnection> Connection(QString& error) const;

    void accept() override;

private:
    void BuildFields();
    QWidget* BuildTcpPage();
    QWidget* BuildSerialPage();
    QWidget* BuildFilePage();
    void LoadLastEntries();
    void SaveEntries() const;
    void ChooseFile();
    void ChooseFolder();

    QComboBox* kind_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLineEdit* host_ = nullptr;
    QSpinBox* port_ = nullptr;
    QLineEdit* device_ = nullptr;
    QComboBox* baud_ = nullptr;
    QLineEdit* init_ = nullptr;
    QCheckBox* kissExit_ = nullptr;
    QLineEdit* file_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QSpinBox* reconnectAfter_ = nullptr;  // seconds; 0 is off
};

// Asks the operator for a connection; nullopt when the dialog is cancelled.
std::optional<LiveConnection> ChooseConnection(QWidget* parent);

}  // namespace corvane
