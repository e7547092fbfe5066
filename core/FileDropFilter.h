#pragma once
#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;

// Takes files dropped onto the widgets it watches: accepts a drag that
// carries file URLs and hands the local paths over in drop order.
class FileDropFilter : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QStringList &paths)>;
    FileDropFilter(Handler onDrop, QObject *parent);

    // Local paths of the URLs in `mime`, in their order.
    static QStringList droppedPaths(const QMimeData *mime);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Handler m_onDrop;
};
