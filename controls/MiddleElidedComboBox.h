#pragma once

#include <QComboBox>

// A pop-up button whose closed box shows a title too long for it with its middle left out ("Track 2: AAC, mo…,
// English"), so both its start and its end are read; pointing at it shows the whole title, and the open list is
// wide enough for its longest title.
class MiddleElidedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit MiddleElidedComboBox(QWidget* parent = nullptr);

    // The text the closed box shows for the current item at its present width.
    QString shownText() const;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
