/*
 * Keeps the program-wide look as module state: applyStyle sets the Qt style and palette, stores
 * the look's sheet in g_sheet and pushes it to every area that decorate registered, so areas made
 * before or after a switch end up with the same sheet. Areas are held by QPointer, so destroyed
 * ones are skipped and later pruned.
 */
#include "app/Styles.h"

#include "core/Resources.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <QStyle>
#include <QStyleFactory>

namespace {

const QString kRubyGraphite = QStringLiteral("Ruby Graphite");
const QString kWindows = QStringLiteral("Windows");
QString g_current;
QString g_sheet; // the current look's style sheet for the decorated areas
QList<QPointer<QWidget>> g_decorated;

void applySheet()
{
    for (const QPointer<QWidget> &w : g_decorated)
        if (w)
            w->setStyleSheet(g_sheet);
}

QPalette rubyGraphitePalette()
{
    const QColor graphite(0x2b, 0x2e, 0x33), dark(0x1d, 0x1f, 0x23), text(0xe6, 0xe7, 0xea),
        ruby(0xb0, 0x20, 0x3e), muted(0x70, 0x74, 0x7c);
    QPalette p;
    p.setColor(QPalette::Window, graphite);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, dark);
    p.setColor(QPalette::AlternateBase, QColor(0x24, 0x26, 0x2a));
    p.setColor(QPalette::ToolTipBase, dark);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, muted);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3e, 0x45));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(0xff, 0x6a, 0x86));
    p.setColor(QPalette::Highlight, ruby);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0xe8, 0x50, 0x6e));
    // Disabled text roles take the muted grey, so inactive controls fade on the dark background.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, muted);
    return p;
}

} // namespace

namespace Styles {

QStringList names() { return {kRubyGraphite, kWindows}; }

QString current() { return g_current; }

bool applyStyle(const QString &name)
{
    if (name == kRubyGraphite) {
        initResources();
        QFile sheet(QStringLiteral(":/styles/RubyGraphite.qss"));
        QStyle *base = QStyleFactory::create(QStringLiteral("Fusion"));
        if (!base || !sheet.open(QIODevice::ReadOnly)) {
            // The style never reached QApplication, so it is deleted here; nothing global has
            // changed yet, so the old look stays.
            delete base;
            return false;
        }
        QApplication::setStyle(base);
        QApplication::setPalette(rubyGraphitePalette());
        g_sheet = QString::fromUtf8(sheet.readAll());
    } else if (name == kWindows) {
        QStyle *style = QStyleFactory::create(kWindows);
        if (!style)
            return false;
        // Cleared before applySheet runs, so every decorated area loses the Ruby Graphite sheet.
        g_sheet.clear();
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    } else {
        return false;
    }
    // Set only on success, so current() names the last look actually applied.
    g_current = name;
    applySheet();
    return true;
}

void decorate(QWidget *area)
{
    // Drops the entries of destroyed areas, so repeated calls don't let the list grow; the
    // contains check keeps each area once.
    g_decorated.removeAll(nullptr);
    if (!g_decorated.contains(area))
        g_decorated << area;
    area->setStyleSheet(g_sheet);
}

QString styleSheet() { return g_sheet; }

} // namespace Styles
