// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/record/go_to_record_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

namespace corvane {

GoToRecordDialog::GoToRecordDialog(int current, int recordCount, QWidget* parent)
    : QDialog(parent), recordNumber_(new QSpinBox(this))
{
    setObjectName("GoToRecord");
    setWindowTitle("Go to Record");
    // The dialog deletes itself on close because it is shown without blocking and no caller holds
    // it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    recordNumber_->setObjectName("RecordNumber");
    // With no records the range is 1 to 1, so the spin box always holds a number within it.
    recordNumber_->setRange(1, std::max(1, recordCount));
    // QSpinBox clamps a current value outside the range to the nearer end.
    recordNumber_->setValue(current);
    recordNumber_->selectAll();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // RecordChosen is emitted only on accept, with the spin box value; Cancel emits nothing.
    connect(this, &QDialog::accepted, this, [this] { emit RecordChosen(recordNumber_->value()); });
    auto* layout = new QFormLayout(this);
    layout->addRow(QString("Record (1 to %1):").arg(recordCount), recordNumber_);
    layout->addRow(buttons);
}

}  // namespace corvane
