// Downloads one video page through the downloader's engine and converts it as
// type "60" (XviD AVI), then prints as one JSON line the wall time of both
// steps and the two programs' argument lists, so that the script can run the
// very same commands directly (ffmpeg writing the staged name beside the
// result, as the engine's run does).
// Usage: bench_download_convert_driver <page address> <file name> <folder>
#include "common/OutputFiles.h"
#include "downloader/DownloadNames.h"
#include "downloader/TConversionTypes.h"
#include "downloader/TDefParams.h"
#include "downloader/TListProcessor.h"
#include "platform/ToolLookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <qcoro/qcorotask.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 4) {
        QTextStream(stderr) << "usage: bench_download_convert_driver <page address> <file name> <folder>\n";
        return 2;
    }
    const QString folder = QDir(a[3]).absolutePath() + u'/';
    QDir().mkpath(folder + QStringLiteral("out"));
    TDefParams params(folder + QStringLiteral("data"), folder + QStringLiteral("docs"));
    params.SetOutPutDir(folder + QStringLiteral("out"));
    TConversionTypes types;
    TListProcessor engine;
    engine.SetDefParams(&params);
    bool failed = false;
    engine.LocLogEvent = [&failed](const QString &text, int) {
        if (text.startsWith(QLatin1String("ERROR")))
            failed = true, QTextStream(stderr) << text << '\n';
    };
    TListRecord record;
    record.webpage_url = a[1];
    record.DownloadedLocalFileName = a[2];
    for (TConversionTypeRec *t : types.ConversionTypeItems())
        if (t->id == u"60")
            record.ConversionType = t;

    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(engine.SetOneMediaItem(&record, nullptr));
    QCoro::waitFor(engine.ConvertMediaFile(&record, nullptr));
    const double wall = double(clock.nsecsElapsed()) / 1e9;

    const QString download = record.DownloadedLocalFilePath;
    const QString output = params.OutPutAudioVideoDir() + record.DownloadedLocalFileName + QStringLiteral("_new.avi");
    const std::optional<ConversionRecipe> recipe = conversionRecipe(QStringLiteral("60"));
    QJsonObject rec;
    rec[QStringLiteral("wall")] = wall;
    rec[QStringLiteral("ok")] = !failed && QFileInfo(output).size() > 0 && !QFileInfo::exists(download);
    rec[QStringLiteral("download")] = download;
    rec[QStringLiteral("output")] = output;
    rec[QStringLiteral("ytdlp")] = QJsonArray::fromStringList(QStringList(findTool(QStringLiteral("yt-dlp")))
                                                              + downloadArguments(download, record.webpage_url));
    rec[QStringLiteral("ffmpeg")] = QJsonArray::fromStringList(
        QStringList(findTool(QStringLiteral("ffmpeg")))
        + conversionRunArguments(download, *recipe, temporaryOutputPath(output)));
    QTextStream(stdout) << QJsonDocument(rec).toJson(QJsonDocument::Compact) << '\n';
    return 0;
}
