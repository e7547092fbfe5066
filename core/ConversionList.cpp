#include "core/ConversionList.h"

void ConversionList::add(const QString &name, const QString &source, const QString &commandTemplate)
{
    ConversionItem item;
    item.name = name;
    item.SourcePath = source;
    item.CommandTemplate = commandTemplate;
    m_items << item;
    emit itemAdded(name);
}

void ConversionList::remove(const QString &name)
{
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items[i].name == name) {
            m_items.removeAt(i);
            emit itemRemoved(name);
            return;
        }
}

void ConversionList::clear()
{
    while (!m_items.isEmpty()) {
        const QString name = m_items.takeLast().name;
        emit itemRemoved(name);
    }
}

const ConversionItem *ConversionList::item(const QString &name) const
{
    for (const ConversionItem &i : m_items)
        if (i.name == name)
            return &i;
    return nullptr;
}

QStringList ConversionList::names() const
{
    QStringList names;
    for (const ConversionItem &i : m_items)
        names << i.name;
    return names;
}

ConversionItem *ConversionList::find(const QString &name)
{
    for (ConversionItem &i : m_items)
        if (i.name == name)
            return &i;
    return nullptr;
}

void ConversionList::setState(const QString &name, ConversionItem::State state)
{
    if (ConversionItem *i = find(name)) {
        i->state = state;
        emit itemChanged(name);
    }
}

void ConversionList::setConvertedPath(const QString &name, const QString &path)
{
    if (ConversionItem *i = find(name)) {
        i->ConvertedPath = path;
        emit itemChanged(name);
    }
}

void ConversionList::setCommandTemplate(const QString &name, const QString &commandTemplate)
{
    if (ConversionItem *i = find(name)) {
        i->CommandTemplate = commandTemplate;
        emit itemChanged(name);
    }
}

void ConversionList::setCommandTemplateOfAll(const QString &commandTemplate)
{
    for (ConversionItem &i : m_items) {
        i.CommandTemplate = commandTemplate;
        emit itemChanged(i.name);
    }
}

void ConversionList::showChunk(const QString &name, const QString &text, const QString &hint)
{
    if (ConversionItem *i = find(name)) {
        i->logText = text;
        i->logHint = hint;
        i->failureLine.clear();
        ++i->logRevision;
        emit itemChanged(name);
    }
}

void ConversionList::showFailure(const QString &name, const QString &tail, const QString &line)
{
    if (ConversionItem *i = find(name)) {
        i->logText = tail;
        i->failureLine = line;
        ++i->logRevision;
        emit itemChanged(name);
    }
}

void ConversionList::setButtonsLocked(const QString &name, bool locked)
{
    if (ConversionItem *i = find(name)) {
        i->buttonsLocked = locked;
        emit buttonsLockedChanged(name, locked);
    }
}
