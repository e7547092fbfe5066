// The downloader window's downloads: one video from its frame, or every
// marked video.
#include "downloader/TConversionTypes.h"
#include "downloader/TDefParams.h"
#include "downloader/TItemFrame_f.h"
#include "downloader/TListProcessor.h"
#include "downloader/TMain_f.h"
#include "common/JobRegistry.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {
constexpr int kLogNotice = 10;
}

QCoro::Task<> TMain_f::handleRecord(TListRecord *record, TItemFrame_f *frame)
{
    // The caller's ContentsHold keeps engine, record and types alive; the
    // frame is read only here, before the run (a close may free it later).
    // A closed window converts and hands over nothing more; a deleted one
    // took its engine and the record along.
    QPointer<TMain_f> self(this);
    QObject *status = frame ? static_cast<QObject *>(frame->FrameStatus) : nullptr;
    co_await m_engine->SetOneMediaItem(record, status);
    if (!self || m_closed || !m_engine)
        co_return;
    co_await m_engine->ConvertMediaFile(record, nullptr);
    if (!self || m_closed)
        co_return;
    // The download's path for every type: the main window lists it only
    // when it is there, so a download that an AVI conversion replaced is not
    // listed, and one whose conversion failed is.
    Converted(record->DownloadedLocalFilePath);
}

QCoro::Task<> TMain_f::DownloadItem(QObject *sender)
{
    QPointer<TMain_f> self(this);
    if (!m_engine || m_closed)
        co_return;
    ContentsHold hold(this);
    try {
        TItemFrame_f *frame = frameOf(sender);
        TListRecord *record = frame ? frame->ListRecord() : nullptr;
        if (!record)
            co_return;
        applySelectedType(record);
        if (qobject_cast<QPushButton *>(sender)) {
            // A download is one job to the program's close: a stop starts no
            // server after it.
            QObject downloadJob;
            bool stopAsked = false;
            const JobRegistration registration(&downloadJob, [&stopAsked] { stopAsked = true; });
            co_await handleRecord(record, frame);
            if (!self || stopAsked || m_closed)
                co_return;
            if (cbRestarIfDownloaded->isChecked())
                co_await restartDlna(false);
        } else if (auto *box = qobject_cast<QCheckBox *>(sender)) {
            record->DownlodItem = box->isChecked();
        }
    } catch (const std::exception &e) {
        if (self)
            reportFailure(sender ? sender->metaObject()->className() : "TItemFrame_f", e);
    }
}

QCoro::Task<> TMain_f::Button2Click()
{
    QPointer<TMain_f> self(this);
    if (!m_engine || m_closed)
        co_return;
    ContentsHold hold(this);
    // The batch is one job to the program's close: a stop ends it before its
    // next download, and the close waits for it.
    QObject batchJob;
    bool stopAsked = false;
    const JobRegistration registration(&batchJob, [&stopAsked] { stopAsked = true; });
    try {
        setPanel(1, QStringLiteral("0"));
        setPanel(3, QStringLiteral("0"));
        // The batch works on the records present now; a listing meanwhile
        // adds records for a later batch.
        QList<TListRecord *> marked;
        for (int i = 0; i < m_engine->AVCollectorItemsCount(); ++i) {
            TListRecord *record = m_engine->AVCollectorGetItem(i);
            if (record->DownlodItem && !record->DeletedItem) {
                marked << record;
                setPanel(1, QString::number(marked.size()));
            }
        }
        int handled = 0;
        for (TListRecord *record : std::as_const(marked)) {
            if (stopAsked || m_closed)
                co_return;
            auto *frame = qobject_cast<TItemFrame_f *>(record->ParentAVObj.data());
            co_await handleRecord(record, frame);
            if (!self || m_closed)
                co_return;
            ++handled;
            mmLog->appendPlainText(QStringLiteral("Converted ") + QString::number(handled)
                                   + QStringLiteral(" element"));
            setPanel(3, QString::number(handled));
        }
        if (stopAsked || m_closed)
            co_return;
        if (handled == 0)
            LogProcEvent(QStringLiteral("Please, mark one or more elements (with checkbox)"), kLogNotice);
        if (cbRestarIfDownloaded->isChecked())
            co_await restartDlna(false);
    } catch (const std::exception &e) {
        if (self)
            reportFailure("QPushButton", e);
    }
}
