// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFileDialog>

#include "ui/window/form1.h"

namespace corvane {

QString ChooseLogFile(QWidget* parent)
{
    // "*.*" would hide files without an extension here, so "All Files" matches "*".
    static const QString kFilters = "Log Files (*.kss);;Text Files (*.txt);;All Files (*)";
    QString firstFilter = kFilters.section(";;", 0, 0);
    return QFileDialog::getOpenFileName(parent, "Open", QString(), kFilters, &firstFilter);
}

}  // namespace corvane
