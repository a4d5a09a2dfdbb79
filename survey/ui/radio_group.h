#pragma once
// A titled group of radio buttons with an item index, as the panels use them.
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString &title, const QStringList &items, int index, QWidget *parent = nullptr)
        : QGroupBox(title, parent), group_(new QButtonGroup(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 2, 4, 2);
        layout->setSpacing(0);
        for (int i = 0; i < items.size(); ++i) {
            auto *b = new QRadioButton(items[i], this);
            group_->addButton(b, i);
            layout->addWidget(b);
        }
        SetItemIndex(index);
        connect(group_, &QButtonGroup::idClicked, this, &TRadioGroup::ItemIndexChanged);
    }

    int ItemIndex() const { return group_->checkedId(); }
    void SetItemIndex(int index)
    {
        if (QAbstractButton *b = group_->button(index))
            b->setChecked(true);
    }
    // The group never shrinks below its items' full texts (a layout would
    // otherwise cut them: the radio buttons give no minimum of their own).
    QSize minimumSizeHint() const override { return sizeHint(); }

    int Count() const { return int(group_->buttons().size()); }
    QString Item(int i) const { return group_->button(i) ? group_->button(i)->text() : QString(); }

signals:
    void ItemIndexChanged(int index);

private:
    QButtonGroup *group_;
};
