#pragma once
#include <QFrame>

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

    explicit TItemFrame_f(QWidget *parent = nullptr);

    TListRecord *ListRecord() const { return FListRecord; }
    // Shows the record's title and its thumbnail, decoded at the picture's
    // size; a missing or unreadable picture shows a placeholder.
    void SetListRecord(TListRecord *record);
    bool hasPicture() const { return m_hasPicture; }

    TDefParams *DefParams() const { return FDefParams; }
    void SetDefParams(TDefParams *params) { FDefParams = params; }

    QPushButton *BtDownload = nullptr;
    QCheckBox *chDownload = nullptr;
    QPushButton *BtDelete = nullptr;
    QLabel *Image1 = nullptr;
    QGroupBox *GroupTitle = nullptr;
    QLabel *LbTitle = nullptr;
    QLabel *FrameStatus = nullptr;

private:
    TDefParams *FDefParams = nullptr;
    TListRecord *FListRecord = nullptr;
    bool m_hasPicture = false;
};
