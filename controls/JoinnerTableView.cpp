/*
 * Shows a SimpleDataList as a stack of JoinnerCell rows in a scroll area whose scroll bars are
 * hidden; the event filter scrolls it for the wheel and the touchpad. setItems only stores the
 * list and resets the selection. reloadData reuses or builds one row per clip, positions the rows
 * and sets their closures. A row's click is handed to _selection, which is given this list as its
 * rows, and each row's change of state comes back through rowSelectionChanged. That method records
 * the selected clip and may report it. defaultFormatChanged keeps the default-format checks
 * exclusive, and the export bar is shown on the selected row.
 */
#include "JoinnerTableView.h"

#include "Dispatch.h"
#include "JoinnerCell.h"
#include "LabelField.h"
#include "MOQButton.h"
#include "MOQImageView.h"
#include "NSProgressView.h"
#include "SimpleData.h"
#include "ViewFrame.h"

#include <QComboBox>
#include <QHash>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>

#include <cmath>

namespace {

// A row's pitch is its height plus this gap.
constexpr float RowGap = 3;

bool hasPicture(const std::shared_ptr<SimpleData>& item) {
    // A clip with source data of positive width and height. Only such rows have their transition
    // choice shown or hidden here by position.
    return item && item->sourceData() && item->sourceData()->width() > 0 && item->sourceData()->height() > 0;
}

void showTransition(JoinnerCell* cell, bool shown) {
    cell->effectLabel()->setVisible(shown);
    cell->effectBtn()->setVisible(shown);
}

} // namespace

JoinnerTableView::JoinnerTableView(const ViewRect& frame, QWidget* parent) : QWidget(parent) {
    ViewFrame::setFrame(this, frame);
    // The destructor hands the rows back as null before the list goes.
    _selection.setRows(this);
    _itemScrollview = new QScrollArea(this);
    _itemScrollview->setFrameShape(QFrame::NoFrame);
    _itemScrollview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _itemScrollview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not resizable, so the document keeps the height that layOutDocument gives it, which is what
    // it scrolls over.
    _itemScrollview->setWidgetResizable(false);
    QPalette grey = _itemScrollview->palette();
    grey.setColor(QPalette::Window, QColor(134, 140, 147));
    _itemScrollview->setPalette(grey);
    _itemScrollview->setAutoFillBackground(true);
    _itemScrollview->viewport()->setPalette(grey);
    _itemScrollview->viewport()->setAutoFillBackground(true);
    ViewFrame::setFrame(_itemScrollview, {0, 0, frame.width, frame.height});
    _scrollContentView = new MOQImageView();
    _scrollContentView->resize(int(frame.width), 0);
    _itemScrollview->setWidget(_scrollContentView);
    // The document (an image view) keeps mouse events from its parents, so the wheel is taken where it arrives.
    _scrollContentView->installEventFilter(this);
    _itemScrollview->viewport()->installEventFilter(this);
}

JoinnerTableView::~JoinnerTableView() {
    _selection.setRows(nullptr);
}

void JoinnerTableView::resizeEvent(QResizeEvent*) {
    ViewFrame::setFrame(_itemScrollview, ViewFrame::bounds(this));
    // The document follows the list's width, not its height.
    _scrollContentView->resize(width(), _scrollContentView->height());
}

bool JoinnerTableView::eventFilter(QObject* watched, QEvent* event) {
    if ((watched != _scrollContentView && watched != _itemScrollview->viewport()) || event->type() != QEvent::Wheel)
        return QWidget::eventFilter(watched, event);
    const auto* wheel = static_cast<QWheelEvent*>(event);
    // A touchpad gives pixels; a wheel's notch (120) moves one row.
    const double pitch = double(_rowHeight + RowGap);
    const double step =
        !wheel->pixelDelta().isNull() ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 120.0 * pitch;
    QScrollBar* bar = _itemScrollview->verticalScrollBar();
    bar->setValue(bar->value() - int(std::lround(step)));
    return true;
}

void JoinnerTableView::setItems(const std::shared_ptr<SimpleDataList>& items) {
    _items = items;
    _selection.resetForItems();
    // The rows are not rebuilt here and show the old list until reloadData runs. A null or empty
    // list leaves no selected clip.
    _selectedItem = items && !items->isEmpty() ? items->first() : nullptr;
}

void JoinnerTableView::setEnabele(bool enabele) {
    _enabele = enabele;
    for (JoinnerCell* cell : _cells)
        cell->setEnabele(enabele);
}

void JoinnerTableView::layOutDocument(double documentHeight) {
    _scrollContentView->resize(width(), int(std::lround(documentHeight)));
}

JoinnerCell* JoinnerTableView::takeRow(QHash<const SimpleData*, QList<JoinnerCell*>>& rows, const SimpleData* item,
                                       const ViewRect& frame) {
    auto kept = rows.find(item);
    if (kept != rows.end() && !kept->isEmpty()) {
        JoinnerCell* cell = kept->takeFirst();
        ViewFrame::setFrame(cell, frame);
        cell->resetForReload();
        return cell;
    }
    return new JoinnerCell(frame, _scrollContentView);
}

void JoinnerTableView::reloadData() {
    // Done first, so rows kept from a disabled state come back enabled, like new ones.
    setEnabele(true);
    const int count = _items ? int(_items->size()) : 0;
    const float pitch = _rowHeight + RowGap;
    // At least the viewport's height. Example: a 300-point view with two 60-point rows gives a 300
    // document, with row 0 at y 237 and row 1 at 174. Ten rows give 630, with row 0 at 567.
    const double documentHeight = std::max<double>(_itemScrollview->height(), pitch * float(count));
    layOutDocument(documentHeight);
    // A row whose clip is still listed is kept and shown afresh (building a row is most of a reload's work); the
    // rows of clips that went are dropped. A row that is still running a closure (a reload from inside a click) is
    // deleted once it has returned. A row of another size than the rows now (the list or the row height changed)
    // is dropped too: its controls are laid out for its own size.
    QHash<const SimpleData*, QList<JoinnerCell*>> reusable;
    for (JoinnerCell* cell : std::as_const(_cells))
        if (cell->width() == width() && cell->height() == int(std::lround(_rowHeight)))
            reusable[cell->fileData().get()].append(cell);
    _cells.clear();

    for (int i = 0; i < count; ++i) {
        const std::shared_ptr<SimpleData>& item = _items->at(i);
        JoinnerCell* cell =
            takeRow(reusable, item.get(), ViewRect{0, documentHeight - (i + 1) * pitch, double(width()), _rowHeight});
        cell->setNBackGroundColor(QColor(237, 237, 237));
        cell->setIndex(i);
        cell->setSBackGroundColor(QColor(90, 216, 238));
        cell->setFileData(item);
        // The last clip has no next clip to pass into, so its choice is hidden. A row without a
        // picture keeps the hiding that setFileData gave it.
        if (hasPicture(item))
            showTransition(cell, i != count - 1);
        _cells.append(cell);
        cell->show();
    }
    const QSet<const QWidget*> shown(_cells.cbegin(), _cells.cend());
    // Any direct child of the document that is not a row of this reload is removed, including kept
    // rows that found no clip.
    for (QWidget* child : _scrollContentView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (shown.contains(child))
            continue;
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }

    QPointer<JoinnerTableView> self(this);
    for (int i = 0; i < count; ++i) {
        JoinnerCell* cell = _cells[i];
        // The click goes to the selection rather than selecting the row itself; the index set
        // above tells the selection which row it was.
        cell->setMouseDownBlock([this](JoinnerCell* row) { _selection.click(int(row->index())); });
        cell->setSelectedBlock([this](JoinnerCell* row) { rowSelectionChanged(row); });
        if (_selectDefaultOutputFormatBlock) {
            cell->setSelecteddefaultFormatoutputBlock([self](JoinnerCell* row) {
                const long long index = row->index();
                // Deferred a further main-queue turn and guarded by a QPointer, because the list
                // may be gone by then. The index is taken when the row reports.
                Dispatch::main([self, index] {
                    if (self)
                        self->defaultFormatChanged(index);
                });
            });
        } else {
            // Without the list's closure the check is hidden on every row, so no clip's default
            // format can be changed here.
            cell->defaultoutputformat()->setHidden(true);
        }
        if (_selectTranstionEffectBlock) {
            cell->setSelectedTransitionEffectBlock([this, i](JoinnerCell* row) {
                // The row has already written its kind into its own clip. This copies the kind to
                // the list's i-th item and reports the row's index and kind. A row without a clip
                // reports kind 0.
                const long long kind = row->fileData() ? row->fileData()->transitionEffect() : 0;
                if (_items && i < _items->size() && _items->at(i))
                    _items->at(i)->setTransitionEffect(int(kind));
                if (_selectTranstionEffectBlock) {
                    const TransitionBlock block = _selectTranstionEffectBlock;
                    block(row->index(), kind);
                }
            });
        } else {
            // Without the list's closure no row shows a transition choice, whatever its position.
            showTransition(cell, false);
        }
    }
    // This comes after the closures are set, so any row it selects already has its SelectedBlock.
    _selection.applySelection();
    layOutDocument(documentHeight);
    update();
}

void JoinnerTableView::setRowSelected(int row, bool selected) {
    // Not bounds-checked: row must index the rows of the last reload. setSelected runs the row's
    // SelectedBlock, which leads back to rowSelectionChanged.
    _cells[row]->setSelected(selected);
}

void JoinnerTableView::rowSelectionChanged(JoinnerCell* row) {
    const ClipListSelection::Outcome outcome = _selection.rowSelectionChanged(int(row->index()), row->selected());
    // A deselection changes nothing here; _selectedItem keeps the clip that was last selected.
    if (!outcome.selected)
        return;
    _selectedItem = row->fileData();
    if (outcome.report && _selectItemBlock) {
        const ItemBlock block = _selectItemBlock;
        block(row->fileData());
    }
}

void JoinnerTableView::defaultFormatChanged(long long row) {
    if (!_items)
        return;
    // Every row but the reporting one has its list item's check cleared and its shown check
    // matched, so at most that clip keeps the default format. Rows are matched by index, and an
    // index outside the list or one naming a null item is skipped.
    for (JoinnerCell* cell : _cells) {
        if (cell->index() == row)
            continue;
        const long long position = cell->index();
        if (position < 0 || position >= _items->size() || !_items->at(position))
            continue;
        const std::shared_ptr<SimpleData>& item = _items->at(position);
        item->setDefaultFormat(false);
        if (cell->fileData())
            cell->fileData()->setDefaultFormat(item->defaultFormat());
        cell->defaultoutputformat()->setSelected(cell->fileData() ? cell->fileData()->defaultFormat() : false);
    }
    // The reporting clip's own state, checked or unchecked, was set by the row before it reported;
    // here it is only passed on.
    if (_selectDefaultOutputFormatBlock && row >= 0 && row < _items->size()) {
        const ItemBlock block = _selectDefaultOutputFormatBlock;
        block(_items->at(row));
    }
}

void JoinnerTableView::showProgress(long long row) {
    if (row < 0 || row >= _cells.size() || !_selection.selectForProgress(int(row)))
        return;
    _cells[row]->progress()->setHidden(false);
    // Selecting runs the row's SelectedBlock, so the clip is recorded through rowSelectionChanged.
    _cells[row]->setSelected(true);
}

void JoinnerTableView::hiddenProgress(long long row) {
    if (row < 0 || row >= _cells.size())
        return;
    _cells[row]->progress()->setHidden(true);
}

void JoinnerTableView::setExportProgress(float progress) {
    const long long row = _selection.selectedRow();
    // A selected row that names no row has no bar to show.
    if (row < 0 || row >= _cells.size())
        return;
    NSProgressView* bar = _cells[row]->progress();
    // exportBarValue decides: a value shows the bar at that value, and no value hides the bar.
    if (const std::optional<float> shown = ClipListSelection::exportBarValue(progress)) {
        bar->setProgress(*shown);
        bar->setHidden(false);
    } else {
        bar->setHidden(true);
    }
}
