// The conversion tab: preset and value lists, command templates.
#include "app/TFrmVelantrix_f.h"

#include "common/Application.h"
#include "common/DialogService.h"
#include "common/RadioGroup.h"
#include "core/CommandTemplate.h"
#include "core/ConversionCommands.h"
#include "core/Presets.h"
#include "core/TFrKezelorekordF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSlider>
#include <QToolButton>

namespace {

// Appends the rows of `rows` that `list` does not hold yet, so row 0 texts
// made with the layout are not added twice.
void appendMissingRows(QComboBox *list, const QStringList &rows)
{
    for (int i = int(list->count()); i < rows.size(); ++i)
        list->addItem(rows[i]);
}

// The chosen row and its text; a list left without a row (a stored row
// beyond its end) counts as row 0.
ListChoice choiceOf(const QComboBox *list)
{
    const int row = list->currentIndex() < 0 ? 0 : list->currentIndex();
    return ListChoice{row, list->itemText(row)};
}

// Each setting of this tab rebuilds the templates first and then stores the
// value its control holds after the rebuild, under the control's own key.
// The value itself is stored by the window's binding table.
void rebuildAndStoreRow(TFrmVelantrix_f &w, const QComboBox *)
{
    w.BuildCommandTemplates();
}

void rebuildAndStoreText(TFrmVelantrix_f &w, const QLineEdit *)
{
    w.BuildCommandTemplates();
}

} // namespace

void TFrmVelantrix_f::setupPresetHandlers()
{
    // Lists react to the user's choice only: a row chosen by the program (the
    // restore) runs no handler and writes nothing back.
    auto onUserChoice = [this](QComboBox *list, void (TFrmVelantrix_f::*handler)(), const char *where) {
        connect(list, &QComboBox::activated, this,
                [this, handler, where] { guarded(where, [&] { (this->*handler)(); }); });
    };
    onUserChoice(CmbVideoBeallitas, &TFrmVelantrix_f::CmbVideoBeallitasChange, "CmbVideoBeallitasChange");
    onUserChoice(CbFps, &TFrmVelantrix_f::CbFpsChange, "CbFpsChange");
    onUserChoice(vbr, &TFrmVelantrix_f::vbrChange, "vbrChange");
    onUserChoice(CbSampler, &TFrmVelantrix_f::CbSamplerChange, "CbSamplerChange");
    onUserChoice(ComboBoxRotate, &TFrmVelantrix_f::ComboBoxRotateChange, "ComboBoxRotateChange");
    onUserChoice(bitrate, &TFrmVelantrix_f::bitrateChange, "bitrateChange");
    onUserChoice(sample, &TFrmVelantrix_f::sampleChange, "sampleChange");
    onUserChoice(CmbBastBoost, &TFrmVelantrix_f::CmbBastBoostChange, "CmbBastBoostChange");
    onUserChoice(CbDaeabol, &TFrmVelantrix_f::CbDaeabolChange, "CbDaeabolChange");
    // A check mark or a text set by the program runs its handler too.
    connect(CheckBoxCutting, &QCheckBox::toggled, this,
            [this] { guarded("CheckBoxCuttingClick", [this] { CheckBoxCuttingClick(); }); });
    connect(EditStartCut, &QLineEdit::textChanged, this,
            [this] { guarded("EditStartCutChange", [this] { EditStartCutChange(); }); });
    connect(EditEndCut, &QLineEdit::textChanged, this,
            [this] { guarded("EditEndCutChange", [this] { EditEndCutChange(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { guarded("SpeedButton2Click", [this] { SpeedButton2Click(); }); });
}

void TFrmVelantrix_f::FillPresetLists()
{
    // Preset and rotation rows carry their records as row data, for as long
    // as the window lives.
    if (CmbVideoBeallitas->count() == 0)
        CmbVideoBeallitas->addItem(Presets::kNoPresetRow);
    if (CmbVideoBeallitas->count() == 1)
        for (const PresetRow &p : Presets::presetRows(onlyAudioText()))
            CmbVideoBeallitas->addItem(p.label, QVariant::fromValue(p.codecs));
    if (ComboBoxRotate->count() == 0)
        ComboBoxRotate->addItem(Presets::kNoRotationRow);
    if (ComboBoxRotate->count() == 1)
        for (const RotationRow &r : Presets::rotationRows())
            ComboBoxRotate->addItem(r.label, QVariant::fromValue(r.rotation));

    appendMissingRows(CbFps, Presets::frameRateRows());
    appendMissingRows(CbSampler, Presets::outputSizeRows());
    appendMissingRows(bitrate, Presets::audioBitrateRows());
    appendMissingRows(sample, Presets::sampleRateRows());
    appendMissingRows(CmbBastBoost, Presets::audioFilterRows());
    appendMissingRows(vbr, Presets::videoBitrateRows());
    appendMissingRows(CbDaeabol, Presets::maxSizeRows());
    vbr->setCurrentIndex(Presets::kDefaultVideoBitrateRow);
}

void TFrmVelantrix_f::BuildCommandTemplates()
{
    if (m_restoring || CmbVideoBeallitas->currentIndex() <= 0)
        return; // no preset chosen: every frame keeps its template

    TemplateInputs in;
    in.videoBitrate = choiceOf(vbr);
    in.frameRate = choiceOf(CbFps);
    in.audioBitrate = choiceOf(bitrate);
    in.sampleRate = choiceOf(sample);
    in.outputSize = choiceOf(CbSampler);
    in.maxSize = choiceOf(CbDaeabol);
    in.preset = CmbVideoBeallitas->currentData().value<TVideoAudioCodecs>();
    in.preset.AudioArgs = Presets::withAvailableAudioEncoder(in.preset.AudioArgs,
                                                             Presets::installedFfmpegHasEncoder);

    // Runs EditStartCutChange, which rebuilds once more with "0" and stores it.
    if (EditStartCut->text().isEmpty())
        EditStartCut->setText(QStringLiteral("0"));

    in.cutting = CheckBoxCutting->isChecked();
    in.audioFilterRow = choiceOf(CmbBastBoost).row;
    const QString commandTemplate = buildCommandTemplate(in);

    // Every rebuild also moves each volume bar to the last stored volume.
    // When the earlier frames hold that volume already, only the frames
    // listed since the last rebuild are set.
    const int volume = TFrKezelorekordF::storedVolume(settings());
    const qsizetype from = m_volumeOfAll == volume ? m_framesWithVolume : 0;
    m_settingVolumes = true;
    for (qsizetype i = from; i < m_frames.size(); ++i)
        if (TFrKezelorekordF *frame = m_frames[i])
            frame->setVolume(volume);
    m_settingVolumes = false;
    m_framesWithVolume = m_frames.size();
    m_volumeOfAll = volume;
    List->setCommandTemplateOfAll(commandTemplate);
}

void TFrmVelantrix_f::CmbVideoBeallitasChange()
{
    rebuildAndStoreRow(*this, CmbVideoBeallitas);
}

void TFrmVelantrix_f::CbFpsChange()
{
    rebuildAndStoreRow(*this, CbFps);
}

void TFrmVelantrix_f::vbrChange()
{
    rebuildAndStoreRow(*this, vbr);
}

void TFrmVelantrix_f::CbSamplerChange()
{
    // A transparent logo must fit into the chosen output size; the choice
    // stays either way.
    if (Logo->itemIndex() == 1 && !EdLogoPath->text().trimmed().isEmpty()) {
        if (!logoFitsOutputSize(CbSampler->currentText(), logoPictureSize()))
            dialogs().message(this, LangText(QStringLiteral("LogoKepMereteNagyobb")));
    }
    rebuildAndStoreRow(*this, CbSampler);
}

void TFrmVelantrix_f::ComboBoxRotateChange()
{
    rebuildAndStoreRow(*this, ComboBoxRotate);
}

void TFrmVelantrix_f::bitrateChange()
{
    rebuildAndStoreRow(*this, bitrate);
}

void TFrmVelantrix_f::sampleChange()
{
    rebuildAndStoreRow(*this, sample);
}

void TFrmVelantrix_f::CmbBastBoostChange()
{
    rebuildAndStoreRow(*this, CmbBastBoost);
}

void TFrmVelantrix_f::CbDaeabolChange()
{
    rebuildAndStoreRow(*this, CbDaeabol);
}

void TFrmVelantrix_f::CheckBoxCuttingClick()
{
    BuildCommandTemplates(); // the check mark is stored by the binding table
}

void TFrmVelantrix_f::EditStartCutChange()
{
    rebuildAndStoreText(*this, EditStartCut);
}

void TFrmVelantrix_f::EditEndCutChange()
{
    rebuildAndStoreText(*this, EditEndCut);
}

void TFrmVelantrix_f::SpeedButton2Click()
{
    dialogs().message(this, LangText(QStringLiteral("VideoCutHelpString")));
}
