/*
 * Builds the add button, the hint panel and the four list buttons into the given panel, and keeps
 * the shared clip list and its table view in step when rows are removed or moved. Every button
 * press is sent on to the main queue through onMain, and it is dropped if the panel has gone by
 * then. Adding runs the open panel, then ClipIntake::probe. _pendingAdds counts the probes still
 * running, and isAdding() reads it. Remove and Clear only call the window's closures. Moving a row
 * swaps it in the shared list and selects the row where it landed.
 */
#include "ClipListPanel.h"

#include "ClipIntake.h"
#include "ControlFont.h"
#include "Dispatch.h"
#include "InputFilePanel.h"
#include "MOQButton.h"
#include "MOQImageView.h"
#include "MakeLabel.h"
#include "ResourceBundle.h"
#include "ShellLog.h"
#include "ViewFrame.h"
#include "Workspace.h"

#include <QLabel>
#include <QPointer>
#include <QUrl>

namespace {

QString localized(const QString& key) {
    return ResourceBundle::localizedStringForKey(key);
}

// Resource names are plain ASCII paths, so Latin-1 is enough to turn them into a QString.
QImage image(const char* name) {
    return ResourceBundle::imageWithfileName(QString::fromLatin1(name));
}

// A press re-dispatched to the main queue, for as long as the panel lives.
std::function<void(MOQButton*)> onMain(ClipListPanel* panel, std::function<void(ClipListPanel&)> work) {
    // The weak pointer is checked when the queued work runs, not at the press, so a panel
    // destroyed in between gets no call.
    QPointer<ClipListPanel> self(panel);
    return [self, work = std::move(work)](MOQButton*) {
        Dispatch::main([self, work] {
            if (self)
                work(*self);
        });
    };
}

} // namespace

// For example, key "Tip" with count 3 gives heading "Tip" and tips "Tip1", "Tip2", "Tip3". A count
// of 0 or less gives a heading and no tips.
ClipListPanel::Hint ClipListPanel::Hint::numbered(const QString& key, int count) {
    Hint hint;
    hint.headingKey = key;
    for (int i = 1; i <= count; ++i)
        hint.tipKeys << key + QString::number(i);
    return hint;
}

ClipListPanel::ClipListPanel(std::shared_ptr<SimpleDataList> fileList, QWidget* panel, const Hint& hint,
                             QObject* parent)
    : QObject(parent), _fileList(std::move(fileList)) {
    // The hint view and the table share one frame. showHint decides which of them is seen.
    _contentNofileTishiView = new MOQImageView(ViewRect{10, 50, 600, 410}, panel);
    _fileListTableView = new JoinnerTableView(ViewRect{10, 50, 600, 410}, panel);
    // buildHint must run after the hint view exists, because it parents its icon and labels on
    // that view.
    buildAddButton(panel);
    buildHint(hint);
    buildListButtons(panel);
}

ClipListPanel::~ClipListPanel() = default;

void ClipListPanel::buildAddButton(QWidget* panel) {
    _addfileBtn = new MOQButton(ViewRect{10, 10, 120, 30}, panel);
    _addfileBtn->setBackGroundColor(QColor(90, 216, 238));
    // Our button pictures are light: a white title would hardly be read on them.
    _addfileBtn->setContentColor(QColor(20, 110, 160));
    _addfileBtn->setNormalBackgroundImage(image("About/btnAddFile_Normal.bmp"));
    _addfileBtn->setOnBackgroundImage(image("About/btnAddFile_On.bmp"));
    _addfileBtn->setDownBackgroundImage(image("About/btnAddFile_Down.bmp"));
    _addfileBtn->setDisAbleBackgroundImage(image("About/btnAddFile_Disable.bmp"));
    _addfileBtn->setContentTitle(localized(QStringLiteral("AddFileBtnTitle")));
    _addfileBtn->setFont(ControlFont::system(13));
    _addfileBtn->setCornerRadius(3);
    _addfileBtn->setBorderWidth(0);
    _addfileBtn->setBordered(false);
    _addfileBtn->setMouseDownAction(onMain(this, [](ClipListPanel& p) { p.addFileAction(); }));
}

void ClipListPanel::buildHint(const Hint& hint) {
    _contentNofileTishiView->setBordColor(QColor(214, 212, 212));
    _contentNofileTishiView->setCornerRadius(5);
    _contentNofileTishiView->setBorderWidth(2);
    QWidget* view = _contentNofileTishiView;
    // These are children of the hint view, so their frames are measured from its corner, not from
    // the panel's.
    _emailIconView = new MOQButton(ViewRect{30, 30, 32, 32}, view);
    _emailIconView->setNormalImage(image("Join/imgEmail.png"));
    _emailIconView->setBordered(false);
    _emailIconView->setToolTip(localized(QStringLiteral("emailTooltip")));
    _emailIconView->setMouseDownAction(onMain(this, [](ClipListPanel& p) { p.emailAction(); }));
    _email_addressLabel = makeLabel(view, {70, 36, 500, 20}, localized(QStringLiteral("email_address")), 13);
    _gettingstatedlabel = makeLabel(view, {30, 330, 540, 40}, localized(hint.headingKey), 22);
    for (int i = 0; i < hint.tipKeys.size(); ++i) {
        // Tips are stacked upwards from y 270, one pitch apart. With the default pitch of 50, tips
        // 1, 2 and 3 sit at 270, 220 and 170, and the heading sits above them at 330.
        QLabel* label = makeLabel(view, {30, 270 - i * hint.tipPitch, 540, hint.tipHeight},
                                  QStringLiteral("%1.").arg(i + 1) + localized(hint.tipKeys[i]), 16);
        label->setWordWrap(true);
        _descLabels.push_back(label);
    }
}

void ClipListPanel::buildListButtons(QWidget* panel) {
    // The buttons are 74 wide and start 82 apart (150, 232, 314, 396), which leaves an 8-point gap
    // between them. Each press logs its word first, then queues the action.
    auto button = [&](double x, const char* key, const char* word, void (ClipListPanel::*action)()) {
        auto* b = new MOQButton(ViewRect{x, 11, 74, 28}, panel);
        b->setCornerRadius(4);
        b->setBordered(false);
        b->setBordColor(QColor(188, 189, 189));
        b->setBorderWidth(1);
        b->setBackGroundColor(QColor(231, 231, 231));
        b->setContentColor(Qt::black);
        b->setFont(ControlFont::system(13));
        b->setContentTitle(localized(QString::fromLatin1(key)));
        // The member pointer is bound here and only called once the queued work runs, on the live
        // panel.
        auto dispatch = onMain(this, [action](ClipListPanel& p) { (p.*action)(); });
        b->setMouseDownAction([word, dispatch](MOQButton* pressed) {
            qCInfo(lcShell).noquote() << word;
            dispatch(pressed);
        });
        return b;
    };
    _removeBtn = button(150, "RemoveBtnTitle", "selectRemove", &ClipListPanel::removeRequested);
    _clearBtn = button(232, "ClearBtnTitle", "selectClear", &ClipListPanel::clearRequested);
    _upBtn = button(314, "UpBtnTitle", "selectUp", &ClipListPanel::upAction);
    _downBtn = button(396, "DownBtnTitle", "selectDown", &ClipListPanel::downAction);
}

void ClipListPanel::removeRequested() {
    // A closure that was never set makes the press do nothing.
    if (removePressed)
        removePressed();
}

void ClipListPanel::clearRequested() {
    if (clearPressed)
        clearPressed();
}

// ---- Adding ----

void ClipListPanel::addFileAction() {
    // A cancelled open panel returns no paths: then nothing is logged and nothing is probed.
    const QStringList paths = InputFilePanel::run(_fileListTableView->window());
    if (paths.isEmpty())
        return;
    qCInfo(lcShell).noquote() << QStringLiteral("urls:%1").arg(paths.join(QLatin1Char(',')));
    addFiles(paths);
}

void ClipListPanel::addFiles(const QStringList& paths) {
    // The counter goes up before the probe starts and only comes down in the done callback.
    // isAdding() therefore stays true until every file of this batch has been handled.
    ++_pendingAdds;
    QPointer<ClipListPanel> self(this);
    ClipIntake::probe(
        paths, this,
        [self](const std::shared_ptr<SimpleData>& clip) {
            // Each usable clip goes out alone, as a one-item added list with an empty rejected
            // list.
            if (self && self->probed)
                self->probed({clip}, {});
        },
        [self](const QStringList& rejected) {
            if (!self)
                return;
            // The decrement happens even when probed is unset. Rejected names are only passed on
            // when there are some, so probed never runs with both lists empty.
            --self->_pendingAdds;
            if (!rejected.isEmpty() && self->probed)
                self->probed({}, rejected);
        });
}

// ---- Removing and moving ----

bool ClipListPanel::removeSelected() {
    const qint64 row = _fileListTableView->selectedRow();
    // A negative row means nothing is selected. The upper bound also guards against a selection
    // left over from an earlier, longer list.
    if (row < 0 || row >= _fileList->size())
        return false;
    _fileList->removeAt(row);
    // The view is handed the list again before reloading, so it re-reads the shortened list.
    _fileListTableView->setItems(_fileList);
    _fileListTableView->reloadData();
    return true;
}

void ClipListPanel::removeAll() {
    _fileList->clear();
    _fileListTableView->setItems(_fileList);
    _fileListTableView->reloadData();
}

void ClipListPanel::selectRowAfterMove(qint64 row) {
    _fileListTableView->setSelectedRow(row);
    // This turns off the view's select-item report, so selecting the moved row does not run the
    // window's select block again.
    _fileListTableView->setDisabelSelectBlock(true);
    _fileListTableView->reloadData();
}

void ClipListPanel::upAction() {
    const qint64 row = _fileListTableView->selectedRow();
    // The first row cannot go up. For example, with 3 clips, row 2 swaps with row 1 and row 1 ends
    // up selected, while row 0 does nothing.
    if (row <= 0 || row >= _fileList->size())
        return;
    _fileList->swapItemsAt(row, row - 1);
    selectRowAfterMove(row - 1);
}

void ClipListPanel::downAction() {
    const qint64 row = _fileListTableView->selectedRow();
    // The last row cannot go down. With an empty list, size() - 1 is -1, so every row fails this
    // test.
    if (row < 0 || row >= _fileList->size() - 1)
        return;
    _fileList->swapItemsAt(row, row + 1);
    selectRowAfterMove(row + 1);
}

void ClipListPanel::emailAction() {
    qCInfo(lcShell) << "email Selected";
    const QString address = localized(QStringLiteral("email_address"));
    QString url = QStringLiteral("mailto:%1?Subject=%2&body=%3").arg(address, QStringLiteral(" "), QStringLiteral(" "));
    // Every space is encoded, including the one-space subject and body and any space in the
    // address. The result looks like "mailto:<address>?Subject=%20&body=%20".
    url.replace(QLatin1Char(' '), QStringLiteral("%20"));
    Workspace::openURL(QUrl(url));
}

// ---- The two states and the lock ----

void ClipListPanel::showHint(bool hint) {
    // The add button and the hint's frame view are left as they are, so they stay in both states.
    // Only these widgets change visibility, and the list widgets always take the opposite value.
    for (QWidget* w : std::initializer_list<QWidget*>{_emailIconView, _email_addressLabel, _gettingstatedlabel})
        w->setVisible(hint);
    for (QLabel* label : _descLabels)
        label->setVisible(hint);
    for (QWidget* w : std::initializer_list<QWidget*>{_fileListTableView, _removeBtn, _clearBtn, _upBtn, _downBtn})
        w->setVisible(!hint);
}

void ClipListPanel::setListEnabled(bool enabled) {
    // The add button is left out, so files can still be added while the list is locked.
    _fileListTableView->setEnabele(enabled);
    for (MOQButton* b : {_removeBtn, _clearBtn, _upBtn, _downBtn})
        b->setEnabled(enabled);
}
