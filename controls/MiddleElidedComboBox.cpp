/*
 * Draws the closed combo box with its current text cut in the middle so it fits the edit field's
 * rectangle. The box's tooltip is kept equal to the whole current text, and each inserted item
 * gets its own text as its tooltip. Before the list opens, its minimum width is set from the
 * widest item title.
 */
#include "MiddleElidedComboBox.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

MiddleElidedComboBox::MiddleElidedComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString& text) { setToolTip(text); });
    // Each title in the open list says itself whole when pointed at, too.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        for (int i = first; i <= last; ++i)
            setItemData(i, itemText(i), Qt::ToolTipRole);
    });
}

QString MiddleElidedComboBox::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The edit field's width comes from the style for this box's present option, and a negative
    // width is clamped to 0 before eliding.
    return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, std::max(0, field.width()));
}

void MiddleElidedComboBox::showPopup() {
    // Every title whole in the open list, however narrow the closed box.
    int widest = 0;
    const QFontMetrics metrics = view()->fontMetrics();
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    // The widest title's advance, plus three average characters of margin, plus the scroll bar's
    // width: titles up to 200 px, a 7 px average and a 15 px bar give 236.
    view()->setMinimumWidth(widest + 3 * metrics.averageCharWidth() + view()->verticalScrollBar()->sizeHint().width());
    QComboBox::showPopup();
}

void MiddleElidedComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The frame and arrow are drawn from the untouched option first; only the label pass gets the
    // elided text.
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
