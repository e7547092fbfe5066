#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One file of the conversion list.
struct ConversionItem
{
    enum class State { ToDo, Running, Done };

    QString name;            // unique within the list ("Frmppnl<n>")
    QString SourcePath;
    QString CommandTemplate; // the encoder template the presets built
    State state = State::ToDo;
    QString ConvertedPath;   // set when the item is taken for a run
    // The log: the latest chunk while running (with the whole chunk as its
    // hint); after a failed run its last lines, with the failure line below.
    QString logText;
    QString logHint;
    QString failureLine;
    int logRevision = 0; // counts the log's changes
    bool buttonsLocked = false; // its convert, remove and compare are off during a pass

    bool ItemFinished() const { return state == State::Done; }
};

// The conversion list: its items in the order they were added. Each change
// is announced, so a view can show it.
class ConversionList : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Adds an item to do at the end of the list.
    void add(const QString &name, const QString &source, const QString &commandTemplate = QString());
    void remove(const QString &name);
    void clear(); // last to first

    const QList<ConversionItem> &items() const { return m_items; }
    // The item by that name; nullptr when it is not (or no longer) listed.
    const ConversionItem *item(const QString &name) const;
    int size() const { return int(m_items.size()); }
    QStringList names() const;

    void setState(const QString &name, ConversionItem::State state);
    void setConvertedPath(const QString &name, const QString &path);
    void setCommandTemplate(const QString &name, const QString &commandTemplate);
    // Gives every item the template and announces the items it changed.
    // When the last call gave the same template and no item got another one
    // since, only the items added since are touched.
    void setCommandTemplateOfAll(const QString &commandTemplate);
    void showChunk(const QString &name, const QString &text, const QString &hint);
    void showFailure(const QString &name, const QString &tail, const QString &line);
    // Announced for each call, also when the item was locked already.
    void setButtonsLocked(const QString &name, bool locked);

signals:
    void itemAdded(const QString &name);
    void itemChanged(const QString &name);
    void itemRemoved(const QString &name);
    void buttonsLockedChanged(const QString &name, bool locked);

private:
    ConversionItem *find(const QString &name);
    void reindexFrom(qsizetype first);
    // Applies `apply` to the item by that name, if listed, and announces it.
    void change(const QString &name, const std::function<void(ConversionItem &)> &apply);

    QList<ConversionItem> m_items;
    QHash<QString, qsizetype> m_index; // name -> position in m_items
    // The template the last setCommandTemplateOfAll gave, unset once an item
    // was given another; the first m_templatedCount items hold it (those
    // added since come after them).
    std::optional<QString> m_templateOfAll;
    qsizetype m_templatedCount = 0;
};
