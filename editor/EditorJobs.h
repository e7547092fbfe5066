#pragma once
#include "editor/EditorRender.h"
#include "editor/SourceProbes.h"
#include "editor/TEditedElement.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class EncoderJob;
class MainHost;
class ProcessJob;
struct EncoderRun;

// The editor's long jobs: the render of the timeline and the making of
// picture videos. One job runs at a time; each tool run that makes a file
// is a staged output run (EncoderJob: the tool writes a hidden name, the
// file counts only when the run succeeded and is then put in place) whose
// output is reported chunk by chunk (the memo shows the latest chunk with
// the status line under it) while a program-wide step moves the progress
// bar. An interrupt, or the program's exit, ends the whole job: the running
// tool is stopped, nothing more runs, the work clips are deleted and
// nothing is handed over. A render never replaces an earlier file.
class EditorJobs : public QObject
{
    Q_OBJECT
public:
    using JobFactory = std::function<ProcessJob *(QObject *parent)>;

    explicit EditorJobs(MainHost &host, QObject *parent = nullptr);
    ~EditorJobs() override;

    // Makes the children of the tool runs (ffmpeg, convert) and of the
    // probes (ffprobe); tests install fakes.
    JobFactory jobFactory;
    JobFactory probeFactory;
    // Parent of the boxes a render shows.
    QPointer<QWidget> dialogParent;

    // Render state; lives as long as the editor, never stored.
    QString OutputPrefix;   // grows by "_" + RenderCount with every render
    int RenderCount = 0;    // renders started since the program started
    QString SoundTrackPath; // empty: no sound track
    QString ToolStatusLine; // the line shown under each chunk of tool output

    bool isBusy() const { return m_busy; }

    // What ffprobe told of the sources, kept while they stay as they were:
    // the editor has a source probed when it joins the sources or the
    // timeline, and a render reuses the answer.
    SourceProbes &sourceProbes() { return *m_probes; }

    // Renders `clips` (a copy taken at the start) in the passes that the
    // setup chooses; `readSetup` gives the setup's current values and is
    // read at the start of each pass. Returns true when every pass run
    // made its output. Refuses to start while another job runs, on an empty
    // timeline (silently) and with an unusable setup ("Please, first setup!").
    QCoro::Task<bool> render(QList<TEditedElement> clips, std::function<RenderSetup()> readSetup);

    // Turns each existing picture of `pictures` into a source video with a
    // silent sound track; each made video is reported by sourceVideoMade().
    QCoro::Task<> addImages(QStringList pictures);

    // Ends the running job (nothing when none runs).
    void interrupt();

    // The program-wide progress step: 1, 2, ..., 98, 0, 1, ... one step per
    // chunk of tool output, across all runs.
    static int toolProgressStep();

    // The memo lines of the picture job.
    static inline const QString kBeginImage = QStringLiteral("Begin image process");
    static inline const QString kCreateImage = QStringLiteral("Create image video");
    static inline const QString kImageCreated = QStringLiteral("Image video creted");
    static inline const QString kCreateBlank = QStringLiteral("Create blank audio track");
    static inline const QString kBlankCreated = QStringLiteral("Createed blank audio complett");
    static inline const QString kEndImage = QStringLiteral("End image process");
    static inline const QString kEndRendering =
        QStringLiteral("----------- END RENDERING ----------- ");

signals:
    void busyChanged(bool busy);
    // The memo's whole new text (latest chunk and the status line) and hint.
    void memoReplaced(const QString &text, const QString &hint);
    // A line to add at the end of the memo.
    void memoLineAdded(const QString &line);
    void progressChanged(int value);
    void statusLineChanged(const QString &line);
    // A picture video is ready to become a source row.
    void sourceVideoMade(const QString &path);

private:
    enum class PassEnd { Done, Failed, Interrupted, Gone };
    QCoro::Task<PassEnd> runPass(RenderPass pass, QList<TEditedElement> clips, RenderSetup setup,
                                 QString prefix);
    // One staged run of `program` whose arguments name temporaryOutputPath(output).
    QCoro::Task<EncoderRun> runStaged(QString program, QString toolName, QStringList args,
                                      QString output, QString workingDirectory);
    // The memo line for a file whose ffprobe answer passed the cap.
    void reportProbeTooLong(const QString &file);
    void stepProgress();
    void showChunk(const QString &chunk);
    void setStatusLine(const QString &line);
    void addMemoLine(const QString &line) { emit memoLineAdded(line); }
    void reportFailure(const EncoderRun &run);
    void setBusy(bool busy);

    MainHost &m_host;
    bool m_busy = false;
    bool m_interrupted = false;
    QPointer<EncoderJob> m_encoder; // the running tool run
    SourceProbes *m_probes = nullptr;
    QSet<QString> m_reportedTooLong; // per render: one memo line a source
};
