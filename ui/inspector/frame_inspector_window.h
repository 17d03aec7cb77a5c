// SPDX-License-Identifier: GPL-3.0-or-later
// The frame inspector: a table of every frame of the last run (or of a live
// session) with what the decoder did with it, a line counting the frames
// per fact and per reason, filters by verdict and call sign, and below the
// table the selected frame's dump.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

QT_BEGIN_NAMESPACE
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
QT_END_NAMESPACE

namespace corvane {

struct TelemetryStore;
class FrameIndex;
class FrameTableModel;
class FrameDumpView;

class FrameInspectorWindow : public QWidget {
    Q_OBJECT
public:
    FrameInspectorWindow(const FrameIndex& index, const TelemetryStore& store,
                         QWidget* parent = nullptr);

    // The store the index's timestamp texts and records are in.
    void SetStore(const TelemetryStore& store);
    // The frames are read back from `path` (a file-system path).
    void SetLog(const std::string& path);
    // The index was reset or filled anew.
    void Reload();
    // Frames were appended to the index.
    void FramesAppended();
    // Selects and shows frame `frame` (from 0) when a row shows it.
    void SelectFrame(std::size_t frame);

    FrameTableModel* Model() const { return model_; }

signals:
    // A status or data frame was double-clicked: its record, from 1.
    void RecordActivated(int record);

private:
    void BuildFilters();
    void ApplyFilter();
    void ShowCounts();
    void ShowPageText();
    void TurnPage(int direction);
    void ShowSelectedFrame();
    void OnDoubleClick(const QModelIndex& index);

    const FrameIndex& index_;
    FrameTableModel* model_;
    QLabel* counts_;
    QComboBox* verdictFilter_;
    QLineEdit* callSignFilter_;
    QTableView* table_;
    QLabel* shownCount_;  // "n of N frames shown"
    QLabel* pageText_;
    QPushButton* previousPage_;
    QPushButton* nextPage_;
    FrameDumpView* dump_;
};

}  // namespace corvane
