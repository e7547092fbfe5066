#pragma once
#include <QFrame>

class QFont;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TDefParams;
class TListRecord;

// One listed video in the downloader window: thumbnail, title, progress
// line and its download button, mark box and delete button. The window
// binds the buttons; the frame only shows its record.
class TItemFrame_f : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 113;
    static constexpr int kPictureWidth = 142;
    static constexpr int kPictureHeight = 100;
    static constexpr int kRightPanelWidth = 79; // at least; wider when its captions need it

    explicit TItemFrame_f(QWidget *parent = nullptr);

    TListRecord *ListRecord() const { return FListRecord; }
    // Shows the record's title and its thumbnail, decoded at the picture's
    // size; a missing or unreadable picture shows a placeholder.
    void SetListRecord(TListRecord *record);
    bool hasPicture() const { return m_hasPicture; }

    // The title as it fits `width` x `maxLines` lines: unchanged when it
    // wraps at its blanks into that room; otherwise broken also inside
    // words, the last line cut with "…" (the frame's tooltip keeps it whole).
    static QString fitTitle(const QString &title, const QFont &font, int width, int maxLines);

    TDefParams *DefParams() const { return FDefParams; }
    void SetDefParams(TDefParams *params) { FDefParams = params; }

    QPushButton *BtDownload = nullptr;
    QCheckBox *chDownload = nullptr;
    QPushButton *BtDelete = nullptr;
    QLabel *Image1 = nullptr;
    QGroupBox *GroupTitle = nullptr;
    QLabel *LbTitle = nullptr;
    QLabel *FrameStatus = nullptr;

    // The frame's size is fixed: its height never depends on its width,
    // whatever its word-wrapped title says. (Asked otherwise, every layout
    // pass of the list measures every title.)
    bool hasHeightForWidth() const override { return false; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTitle();

    TDefParams *FDefParams = nullptr;
    TListRecord *FListRecord = nullptr;
    QString m_title; // the record's title, as SetListRecord found it
    bool m_hasPicture = false;
};
