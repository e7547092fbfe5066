/*
 * Test helper that wraps a TListProcessor with its own TDefParams built from a made-up user's
 * folders and collects every log event in log. list runs GetEntryPoint to completion, and count
 * and find search the collected lines by prefix.
 */
#pragma once
#include "downloader/DownloaderTestSupport.h"
#include "downloader/TListProcessor.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotask.h>

// An engine with a log, its settings in a made-up user's folders; with a
// base address its watch pages are "<base>/v/<id>".
struct Engine
{
    UserFolders user;
    // Declared after user, so the folders exist when params() builds the settings.
    std::unique_ptr<TDefParams> params = user.params();
    TListProcessor engine;
    QStringList log;
    explicit Engine(const QString &base = QString())
    {
        engine.SetDefParams(params.get());
        if (!base.isEmpty())
            engine.WatchAddressPrefix = base + "/v/";
        engine.LocLogEvent = [this](const QString &text, int value) {
            // Every log event from the engine is expected to carry the value 10.
            EXPECT_EQ(value, 10);
            log << text;
        };
    }
    void list(const QString &address) { QCoro::waitFor(engine.GetEntryPoint(address)); }
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &l : log)
            n += l.startsWith(prefix);
        return n;
    }
    qsizetype find(const QString &prefix, qsizetype from = 0) const
    {
        for (qsizetype i = from; i < log.size(); ++i)
            if (log[i].startsWith(prefix))
                return i;
        // Returns -1 when no line from index from onward starts with the prefix.
        return -1;
    }
};
