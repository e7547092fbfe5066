#include "core/ConversionList.h"

#include <utility>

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
    return const_cast<ConversionItem *>(std::as_const(*this).item(name));
}

void ConversionList::change(const QString &name, const std::function<void(ConversionItem &)> &apply)
{
    if (ConversionItem *i = find(name)) {
        apply(*i);
        emit itemChanged(name);
    }
}

void ConversionList::setState(const QString &name, ConversionItem::State state)
{
    change(name, [&](ConversionItem &i) { i.state = state; });
}

void ConversionList::setConvertedPath(const QString &name, const QString &path)
{
    change(name, [&](ConversionItem &i) { i.ConvertedPath = path; });
}

void ConversionList::setCommandTemplate(const QString &name, const QString &commandTemplate)
{
    change(name, [&](ConversionItem &i) { i.CommandTemplate = commandTemplate; });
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
    change(name, [&](ConversionItem &i) {
        i.logText = text;
        i.logHint = hint;
        i.failureLine.clear();
        ++i.logRevision;
    });
}

void ConversionList::showFailure(const QString &name, const QString &tail, const QString &line)
{
    change(name, [&](ConversionItem &i) {
        i.logText = tail;
        i.failureLine = line;
        ++i.logRevision;
    });
}

void ConversionList::setButtonsLocked(const QString &name, bool locked)
{
    if (ConversionItem *i = find(name)) {
        i->buttonsLocked = locked;
        emit buttonsLockedChanged(name, locked);
    }
}
