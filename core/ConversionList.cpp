/*
 * Keeps the items in a QList in the order they were added, with a hash from each name to its
 * position, so lookups by name need no walk. Most setters go through change, which edits the item
 * and emits itemChanged only when the name is listed; unknown names are ignored.
 * setCommandTemplate and setCommandTemplateOfAll share m_templateOfAll and m_templatedCount, so a
 * repeated call with the same template checks only the items added since. A removal shifts every
 * later item down, so the hash is rewritten from that position on.
 */
#include "core/ConversionList.h"

#include <utility>

void ConversionList::add(const QString &name, const QString &source, const QString &commandTemplate)
{
    ConversionItem item;
    item.name = name;
    item.SourcePath = source;
    item.CommandTemplate = commandTemplate;
    // The position is taken before the append: with three items listed, the new one gets 3.
    m_index.insert(name, m_items.size());
    m_items << item;
    emit itemAdded(name);
}

void ConversionList::remove(const QString &name)
{
    const auto at = m_index.constFind(name);
    if (at == m_index.constEnd())
        return;
    const qsizetype i = *at;
    m_index.erase(at);
    m_items.removeAt(i);
    // Only a removal inside the templated prefix shortens it: with a prefix of 4, removing item 1
    // leaves 3, and removing item 6 leaves 4.
    if (i < m_templatedCount)
        --m_templatedCount;
    reindexFrom(i);
    emit itemRemoved(name);
}

void ConversionList::clear()
{
    m_templatedCount = 0;
    // Taken from the end, so no positions shift and no reindexing is needed.
    while (!m_items.isEmpty()) {
        const QString name = m_items.takeLast().name;
        m_index.remove(name);
        emit itemRemoved(name);
    }
}

void ConversionList::reindexFrom(qsizetype first)
{
    for (qsizetype i = first; i < m_items.size(); ++i)
        m_index[m_items[i].name] = i;
}

const ConversionItem *ConversionList::item(const QString &name) const
{
    const qsizetype i = m_index.value(name, -1);
    return i < 0 ? nullptr : &m_items[i];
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
    // Once one item gets another template, the list no longer holds a common one, and the next
    // call to setCommandTemplateOfAll walks every item.
    if (m_templateOfAll && commandTemplate != *m_templateOfAll)
        m_templateOfAll.reset();
    change(name, [&](ConversionItem &i) { i.CommandTemplate = commandTemplate; });
}

void ConversionList::setCommandTemplateOfAll(const QString &commandTemplate)
{
    // The items added since a call that gave the same template are the
    // only ones that may lack it.
    const qsizetype from = m_templateOfAll == commandTemplate ? m_templatedCount : 0;
    // With the same template, a prefix of 3 and 5 items, only items 3 and 4 are checked. Names are
    // collected first and looked up again, because a slot of itemChanged may change the list.
    QStringList names;
    for (qsizetype i = from; i < m_items.size(); ++i)
        names << m_items[i].name;
    m_templateOfAll = commandTemplate;
    m_templatedCount = m_items.size();
    for (const QString &name : std::as_const(names)) {
        ConversionItem *i = find(name);
        // Items that already hold the template are not announced.
        if (i && i->CommandTemplate != commandTemplate) {
            i->CommandTemplate = commandTemplate;
            emit itemChanged(name);
        }
    }
}

void ConversionList::showChunk(const QString &name, const QString &text, const QString &hint)
{
    change(name, [&](ConversionItem &i) {
        i.logText = text;
        i.logHint = hint;
        // A new chunk clears the failure line of an earlier failed run.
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
