/*
 * Builds and fills one clip row. The constructor lays out the thumbnail, three lines of labels,
 * the default-format check, the transition choice and a hidden progress bar. setFileData copies a
 * clip's name, source details, trimmed length, check and transition into those controls. Clicks,
 * the check and the transition choice write into the row's clip and then run the list's closures.
 * Each closure is copied before the call, so it may replace or clear the row's closures while it
 * runs. resetForReload undoes the closures, hidden controls and progress that an earlier use left
 * behind.
 */
#include "JoinnerCell.h"

#include "ControlFont.h"
#include "ControlsLog.h"
#include "Dispatch.h"
#include "HelpClass.h"
#include "LabelField.h"
#include "MOQButton.h"
#include "MOQImageView.h"
#include "NSProgressView.h"
#include "PictureSize.h"
#include "ResourceBundle.h"
#include "SimpleData.h"
#include "ViewFrame.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <QPointer>

#include <algorithm>

namespace {

constexpr double LabelHeight = 12;

QFont rowFont() {
    return ControlFont::system(11);
}

} // namespace

JoinnerCell::JoinnerCell(const ViewRect& frame, QWidget* parent) : QWidget(parent) {
    ViewFrame::setFrame(this, frame);
    const double h = frame.height;
    const double w = width();

    _thumbImageView = new MOQImageView(ViewRect{5, h - 53, 76, 48}, this);
    // A click or the wheel on the picture is the row's.
    _thumbImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    _scrLabel = makeLabel({82, h - 17, w / 2 - 85, LabelHeight}, QString());
    // Each further line of text lies 17 points lower in y than the one before (h - 17, h - 34, h -
    // 51), and the labels along a line go left to right, 5 points apart.
    const double sourceY = h - 17 - 17;
    _sourceLabel = makeLabel({82, sourceY, 50, LabelHeight}, ResourceBundle::localizedStringForKey("SourceLabelTitle"));
    _sourceDurationLabel = makeLabel({82 + 50 + 5, sourceY, 70, LabelHeight}, QStringLiteral("00:00:00"));
    // frameX = 82 + 50 + 5 + 70 + 5 = 212, so the frame-size label starts at 212 and the file-size
    // label at 212 + 66 + 5 = 283.
    const double frameX = 82 + 50 + 5 + 70 + 5;
    _sourceFrameLabel = makeLabel({frameX, sourceY, 66, LabelHeight}, QStringLiteral("0000x0000"));
    _sourceSizeLabel = makeLabel({frameX + 66 + 5, sourceY, 70, LabelHeight}, QStringLiteral("0.00MB"));
    const double cuttedY = sourceY - 17;
    const QString cutted = ResourceBundle::localizedStringForKey("CuttedLabelTitle");
    _cuttedLabel = makeLabel({82, cuttedY, 50, LabelHeight}, cutted);
    _cuttedTimeLabel = makeLabel({82 + 50 + 5, cuttedY, 70, LabelHeight}, cutted);

    // The check is placed 240 points from the right edge, and the transition label and choice are
    // placed relative to it. All three follow the width the row had when it was built.
    const ViewRect check{w - 240, h - 35, 240, 20};
    _defaultoutputformat = new MOQButton(check, this);
    _defaultoutputformat->setFont(rowFont());
    _defaultoutputformat->setBordered(false);
    _defaultoutputformat->setNormalImage(ResourceBundle::imageWithfileName("Join/CheckBox_NoCheck.bmp"));
    _defaultoutputformat->setSelectedImage(ResourceBundle::imageWithfileName("Join/CheckBox_Checked.bmp"));
    _defaultoutputformat->setContentTitle(QStringLiteral("  ") +
                                          ResourceBundle::localizedStringForKey("default_formatBtnTitle"));
    _defaultoutputformat->setContentColor(Qt::black);
    _defaultoutputformat->setSelected(false);
    _defaultoutputformat->setMouseDownAction([this](MOQButton*) { toggleDefaultFormat(); });

    _effectLabel = makeLabel({check.x, check.y - 17, 100, LabelHeight},
                             ResourceBundle::localizedStringForKey("Transition_EffectLabelTitle"));
    _effectBtn = new QComboBox(this);
    _effectBtn->setFont(rowFont());
    // The items are added in the Transition order (none, left, top, fade), so an item's index is
    // the value kept in a clip's transitionEffect.
    for (const char* key : {"NORMALItemTitle", "LEFTItemTitle", "TOPItemTitle", "FADEOUTItemTitle"})
        _effectBtn->addItem(ResourceBundle::localizedStringForKey(QString::fromLatin1(key)));
    _effectBtn->setCurrentIndex(0);
    ViewFrame::setFrame(_effectBtn, {check.x + 100, check.y - 23, 132, 22});
    // activated fires only for a choice the user makes, so the setCurrentIndex in setFileData
    // neither writes the clip nor runs the closure.
    connect(_effectBtn, &QComboBox::activated, this, [this] { transitionAction(); });
    _effectBtn->installEventFilter(this);

    _progress = new NSProgressView(ViewRect{w - 220, (h - 10) / 2, 200, 10}, this);
    _progress->setHidden(true);

    // At construction there is no clip and no closure, so this only selects the first item and
    // gives it as the tooltip.
    transitionAction();
}

JoinnerCell::~JoinnerCell() = default;

LabelField* JoinnerCell::makeLabel(const ViewRect& frame, const QString& text) {
    auto* label = new LabelField(this);
    label->setFont(rowFont());
    label->setTextColor(Qt::black);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(text);
    // The line is drawn from the top of the frame; a frame shorter than the font's line would cut off what hangs
    // below the baseline (the underscores of file names, g, p, y). It grows downwards, into the gap to the next row,
    // so the text stays where the layout puts it.
    ViewRect fitted = frame;
    // Example: a 12-point frame with a 14-point font line becomes 14 high and its y drops by 2,
    // which keeps its edge at frame.y + 12.
    fitted.height = std::max(frame.height, double(QFontMetrics(label->font()).height()));
    fitted.y = frame.y + frame.height - fitted.height;
    ViewFrame::setFrame(label, fitted);
    return label;
}

void JoinnerCell::setEnabele(bool enabele) {
    _enabele = enabele;
    _defaultoutputformat->setEnabled(enabele);
    _effectBtn->setEnabled(enabele);
}

QString JoinnerCell::sizeText(float megabytes) {
    const double mb = megabytes;
    // Units are tried from MB down. Exactly 1.0 MB gives "1.0MB", and 0.001 MB is 1.024 KB, so it
    // gives "1.0KB".
    if (mb >= 1)
        return QString::asprintf("%.1lfMB", mb);
    if (mb * 1024 >= 1)
        return QString::asprintf("%.1lfKB", mb * 1024);
    return QString::asprintf("%.1lfB", mb * 1024 * 1024);
}

float JoinnerCell::trimmedSeconds(const SimpleData& clip) {
    // With no source data the duration is 0. The range is then not clamped, and an inverted trim
    // gives 0.
    const float duration = clip.sourceData() ? clip.sourceData()->duration() : 0.0f;
    float start = float(clip.cutTimeRange_start()) / 1000000.0f;
    float stop = float(clip.cutTimeRange_stop()) / 1000000.0f;
    // The job cuts within the file: an end typed past it ends at the file's end. An end at or before the start is a
    // range that holds nothing (not a negative length).
    if (duration > 0) {
        // Example: a 60 s file with a range from 50 s to 90 s gets stop 60 and a length of 10, or
        // 50 when inverted. A start of 70 becomes 60, which gives a length of 0.
        start = std::clamp(start, 0.0f, duration);
        stop = std::min(stop, duration);
    }
    const float range = std::max(0.0f, stop - start);
    if (!clip.isTrimFanxuan())
        return range;
    return std::max(0.0f, duration - range);
}

void JoinnerCell::setFileData(const std::shared_ptr<SimpleData>& data) {
    _fileData = data;
    // A null clip only redraws; the labels, thumbnail and controls keep what they last showed.
    if (!data) {
        update();
        return;
    }
    const std::shared_ptr<FileData> source = data->sourceData();
    _scrLabel->setText(QFileInfo(data->path()).fileName());
    _thumbImageView->setImage(data->thumbImage());
    // Without source data the duration, frame and size labels keep their earlier text.
    if (source) {
        _sourceDurationLabel->setText(HelpClass::returnTimeToStr(source->duration()));
        _sourceFrameLabel->setText(PictureSize::uprightText(source->width(), source->height(), source->angle()));
        _sourceSizeLabel->setText(sizeText(source->fileSize()));
    }
    _cuttedTimeLabel->setText(HelpClass::returnTimeToStr(trimmedSeconds(*data)));
    _defaultoutputformat->setSelected(data->defaultFormat());
    _selected = data->selected();
    _effectBtn->setCurrentIndex(data->transitionEffect());
    // The max keeps itemText from being asked for index -1 when no item is current.
    _effectBtn->setToolTip(_effectBtn->itemText(std::max(0, _effectBtn->currentIndex())));
    // A clip without a picture (no source, or a zero width or height) gets no check and no
    // transition choice. resetForReload shows them again when the row is kept.
    if (!source || source->width() == 0 || source->height() == 0) {
        _defaultoutputformat->setHidden(true);
        _effectLabel->setHidden(true);
        _effectBtn->setHidden(true);
    }
    update();
}

void JoinnerCell::resetForReload() {
    // Cleared so that a kept row reports nothing to the list until reloadData gives it closures
    // again.
    _MouseDownBlock = nullptr;
    _SelectedBlock = nullptr;
    _SelecteddefaultFormatoutputBlock = nullptr;
    _SelectedTransitionEffectBlock = nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{_defaultoutputformat, _effectLabel, _effectBtn})
        w->setHidden(false);
    _progress->setProgress(0);
    _progress->setHidden(true);
}

void JoinnerCell::setSelected(bool selected) {
    _selected = selected;
    if (_SelectedBlock) {
        // Copied first: the closure can lead to a reload that clears this row's closures, which
        // would otherwise destroy the function while it is still running.
        const Block block = _SelectedBlock;
        block(this);
    }
    update();
}

void JoinnerCell::toggleDefaultFormat() {
    // One main-queue turn after the click; the row may be gone by then (a reload drops the rows of removed clips).
    QPointer<JoinnerCell> self(this);
    Dispatch::main([self] {
        if (!self)
            return;
        // The flip is taken from what the button shows when this turn runs, not from what it
        // showed at the click.
        const bool checked = !self->_defaultoutputformat->selected();
        self->_defaultoutputformat->setSelected(checked);
        if (self->_fileData)
            self->_fileData->setDefaultFormat(checked);
        if (self->_SelecteddefaultFormatoutputBlock) {
            const Block block = self->_SelecteddefaultFormatoutputBlock;
            block(self.data());
        }
    });
}

void JoinnerCell::transitionAction() {
    // An index of -1 (no item current) becomes item 0 and is selected, so this path never stores
    // -1 in the clip.
    const int i = std::max(0, _effectBtn->currentIndex());
    _effectBtn->setCurrentIndex(i);
    _effectBtn->setToolTip(_effectBtn->itemText(i));
    if (_fileData)
        _fileData->setTransitionEffect(i);
    if (_SelectedTransitionEffectBlock) {
        const Block block = _SelectedTransitionEffectBlock;
        block(this);
    }
}

bool JoinnerCell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _effectBtn && event->type() == QEvent::Wheel) {
        // Handed to the row, which passes it up to the list.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void JoinnerCell::mousePressEvent(QMouseEvent* event) {
    // Nothing happens for a button other than the left, for a disabled row, or for a click on the
    // row that is already selected.
    if (event->button() != Qt::LeftButton || !_enabele || _selected)
        return;
    if (_MouseDownBlock) {
        const Block block = _MouseDownBlock;
        block(this);
    }
    update();
}

void JoinnerCell::mouseReleaseEvent(QMouseEvent*) {
    update();
}

void JoinnerCell::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The colors stay invalid until the list sets them, and nothing is filled while they are. A
    // set image is stretched over the whole row, drawn above the fill.
    const QColor& fill = _selected ? _sBackGroundColor : _nBackGroundColor;
    const QImage& image = _selected ? _sBackGroundImage : _nBackGroundImage;
    if (fill.isValid())
        painter.fillRect(event->rect(), fill);
    if (!image.isNull())
        painter.drawImage(QRectF(rect()), image);
}
