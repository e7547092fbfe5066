#pragma once
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

// A titled group of radio buttons chosen by row number, like a radio group
// with an item index. clicked() fires when the chosen row changes, from the
// user or from the program.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit RadioGroup(const QString &objectName, int columns = 1, QWidget *parent = nullptr);

    void setItems(const QStringList &items);
    void setItemText(int row, const QString &text);
    QString itemText(int row) const;
    int count() const;

    int itemIndex() const;
    void setItemIndex(int row); // -1 clears the choice

    // Wide enough for the title as well as the buttons.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

private:
    QButtonGroup *m_group;
    int m_columns;
};

// The width a group box needs to show its title whole, in the look in use:
// the title's place as the look puts it (a style sheet may indent it beyond
// what the group allows for by itself), with the same room on its right.
int groupTitleWidth(const QGroupBox *group);
