#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

struct TConversionTypeRec;

// One listed video. Made by the listing engine with every text empty and
// every flag false; the window and the download fill in the rest.
class TListRecord
{
public:
    QPointer<QObject> ParentAVObj;            // the item frame that shows the record
    QString DownloadedLocalFilePath;          // full path of the download
    QString DownloadedLocalFileName;          // the file name yt-dlp gives the video
    TConversionTypeRec *ConversionType = nullptr; // chosen by the window; not owned
    QString ConversionCommand;
    int FileSize = 0;
    QString thumbnailLocalPath;               // the fetched thumbnail picture
    QString thumbnailFileName;                // last segment of the thumbnail address
    bool DeletedItem = false;                 // removed by the user
    bool DownlodItem = false;                 // marked for downloading
    bool ListedItem = false;                  // the window has made its frame
    QString id;
    QString format;
    QString duration;
    QString url;                              // media address of the best single format
    QString resolution;
    QString playlist;
    QString view_count;
    QString uploader_url;
    QString upload_date;
    QString title;
    QString thumbnail;                        // thumbnail address
    QString webpage_url;                      // watch-page address, built from the id
    QString ext;
    QString uploader;
    QString abr;
    // Download and conversion of the record (SetOneMediaItem, ConvertMediaFile).
    bool DownloadOk = false; // the latest download left its file there
    bool MediaBusy = false;  // a download or conversion of the record runs
};
