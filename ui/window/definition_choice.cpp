// SPDX-License-Identifier: GPL-3.0-or-later
// Form1's spacecraft definition: "Settings / Spacecraft Definition...",
// "Built-in Definition" and "Reload Definition", the choice kept for the
// next start, and the definition in use named on the status bar's right.
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

#include "definition/definition_file.h"
#include "model/telemetry_store.h"
#include "ui/chart/chart_selection.h"
#include "ui/common/file_names.h"
#include "ui/common/user_settings.h"
#include "ui/record/record_panel.h"
#include "ui/window/form1.h"
#include "ui/window/status_line.h"

namespace corvane {
namespace {

constexpr const char* kDefinitionKey = "definition";
constexpr const char* kWhat = "A definition";

// The decoder gives each value and its limit state by the calibrations and
// limits; names, units and labels only word them.
bool SameDecoding(const SpacecraftDefinition& a, const SpacecraftDefinition& b)
{
    for (std::size_t c = 0; c < a.Channels.size(); ++c) {
        if (a.Channels[c].Poly != b.Channels[c].Poly ||
            a.Channels[c].Limit != b.Channels[c].Limit) {
            return false;
        }
    }
    return a.EdacLimit == b.EdacLimit;
}

QString ChooseDefinitionFile(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, "Spacecraft Definition", QString(),
                                        "Spacecraft definitions (*.yaml *.yml);;All Files (*)");
}

}  // namespace

void Form1::BuildDefinitionMenu()
{
    MnuSettings->addSeparator();
    QAction* choose = MnuSettings->addAction("Spacecraft &Definition...", this, [this] {
        const QString path = definitionChooser_ ? definitionChooser_(this) : QString();
        if (!path.isEmpty()) {
            UseDefinition(ToFileSystem(path), true);
        }
    });
    choose->setObjectName("MnuDefinition");
    QAction* builtIn =
        MnuSettings->addAction("&Built-in Definition", this, [this] { UseDefinition({}, true); });
    builtIn->setObjectName("MnuDefinitionBuiltIn");
    QAction* reload = MnuSettings->addAction("Re&load Definition", this,
                                             [this] { UseDefinition(definitionPath_, true); });
    reload->setObjectName("MnuReloadDefinition");
    definitionChooser_ = ChooseDefinitionFile;
    definitionFact_ = new QLabel;
    definitionFact_->setObjectName("DefinitionFact");
    statusLine_->AddFact(definitionFact_);
    ShowDefinitionFact();
}

void Form1::LoadKeptDefinition()
{
    const QString kept = OpenUserSettings()->value(kDefinitionKey).toString();
    if (!kept.isEmpty()) {
        UseDefinition(ToFileSystem(kept), false);
    }
}

bool Form1::UseDefinition(const std::string& path, bool remember)
{
    if (!MayStart(kWhat)) {
        return false;
    }
    SpacecraftDefinition definition = BuiltInDefinition();
    if (!path.empty()) {
        DefinitionLoad load = LoadDefinitionFile(path);
        if (load.Error) {
            statusLine_->Say(QString::fromStdString(ErrorText(*load.Error)) +
                             "; the definition in use stays");
            return false;
        }
        definition = std::move(*load.Definition);
    }
    definitionPath_ = path;
    if (remember) {
        OpenUserSettings()->setValue(kDefinitionKey, FromFileSystem(path));
    }
    ApplyDefinition(definition);
    return true;
}

// The shown tables keep their samples when only names changed; a new
// calibration or new limits decode the shown log again, so its limit
// states and events are the new limits'.
void Form1::ApplyDefinition(const SpacecraftDefinition& definition)
{
    const bool decodeAgain = !SameDecoding(definition, store_.Definition);
    decoder_.SetDefinition(definition);
    ShowDefinitionFact();
    if (decodeAgain && !viewLogName_.isEmpty() && !currentLog_.empty()) {
        OpenLog(FromFileSystem(currentLog_));
        return;
    }
    decoder_.Relabel();
    record_->ShowChannelNames(store_);
    chartSelection_->Rename();
    UpdateChartTitle();
    ShowStore(StoreRefresh::Grown);
}

void Form1::ShowDefinitionFact()
{
    const QString name = QString::fromStdString(decoder_.Definition().Name);
    definitionFact_->setText("Definition: " + name);
    definitionFact_->setToolTip(definitionPath_.empty() ? QString("built in")
                                                        : FromFileSystem(definitionPath_));
}

}  // namespace corvane
