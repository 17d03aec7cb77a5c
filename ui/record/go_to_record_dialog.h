// SPDX-License-Identifier: GPL-3.0-or-later
// GoToRecordDialog: asks for a record number between 1 and the record count
// and reports the chosen one; shown without blocking the caller.
#pragma once

#include <QDialog>

QT_BEGIN_NAMESPACE
class QSpinBox;
QT_END_NAMESPACE

namespace corvane {

class GoToRecordDialog : public QDialog {
    Q_OBJECT
public:
    GoToRecordDialog(int current, int recordCount, QWidget* parent = nullptr);

    QSpinBox* RecordNumber() const { return recordNumber_; }

signals:
    void RecordChosen(int n);

private:
    QSpinBox* recordNumber_;
};

}  // namespace corvane
